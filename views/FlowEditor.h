#pragma once
// The editing of the procedure flow behind the navigation tree: inserts, shortcuts, deletes,
// moves, the one-level undo, cut, copy and paste, drag moves and copies, and the splitting of
// a statement. Every command changes the model first and then tells its Tree, step by step,
// which items to insert or take out, so the tree changes only the items concerned. Questions
// and refusals go through the message services.
//
// The editor holds nothing but ids across commands (the pending cut). Every node that leaves
// the flow goes through one place (RemoveNode), which first lets the tree forget the shown
// view's unapplied edits of it and drops a pending cut inside it.
//
// Results: the node to select afterwards (null: keep the selection), or 0 / nonzero as the
// operations say.
#include "model/M05_ProcedureFlow.h"

#include <QString>

class CKSX;

class CFlowEditor {
public:
    // What the tree does for the editor.
    class Tree {
    public:
        virtual ~Tree() = default;
        // The node's item (with its subtree's) after the model placed it.
        virtual void ItemInserted(CM05_ProcedureFlow::Where where, CM0500_StyleItem* node, CM0500_StyleItem* parent,
                                  CM0500_StyleItem* reference) = 0;
        // The node's item (with its subtree's) goes; the node stays in the model for now.
        virtual void ItemRemoving(CM0500_StyleItem* node) = 0;
        // The node and its subtree are about to leave the flow (deleted or replaced).
        virtual void NodeLeaving(CM0500_StyleItem* node) = 0;
    };

    enum Command {
        kUndo = 57643, kCut = 57635, kCopy = 57634, kPaste = 57637, kShortcut = 32835, kDelete = 32836,
        kMoveUp = 32838, kMoveDown = 32839, kBranchBefore = 32840, kBranchAfter = 32841, kIfBefore = 32842,
        kIfAfter = 32843, kStyleBunBefore = 32844, kStyleBunAfter = 32845
    };
    // Where the caret or selection lies in a statement that is split.
    enum SplitAt { kCaretStart, kCaretMiddle, kCaretEnd, kSelStart, kSelMiddle, kSelEnd, kSelWhole };
    struct SplitPieces {
        QString whole, before, selected, after; // W, A, S, B
    };

    CFlowEditor(CKSX* document, Tree* tree);

    CKSX* Document() const { return m_pDocument; }
    CM05_ProcedureFlow* Flow() const;

    // Enabling of the tree's commands for a target node (null: none) and whether the flow-root
    // item is selected.
    bool IsCommandEnabled(int id, CM0500_StyleItem* target, bool rootSelected) const;
    static bool IsFlowCommand(int id);

    // 32840 to 32845: the new node, or null.
    CM0500_StyleItem* Insert(int id, CM0500_StyleItem* target, bool rootSelected);
    // 32835: the new shortcut, or null.
    CM0500_StyleItem* CreateShortcut(CM0500_StyleItem* target);
    // 32836: the node to select afterwards; null when the user said No.
    CM0500_StyleItem* Delete(CM0500_StyleItem* target);
    // 32838, 32839: true when moved.
    bool Move(CM0500_StyleItem* target, bool up);
    // 57643: 0 when undone; the caller rebuilds the flow part of the tree.
    int Undo();

    // 57635 and 57634 (the target may be the flow root for a copy).
    void Cut(CM0500_StyleItem* target);
    void Copy(CM0500_StyleItem* target);
    // 57637: the first pasted node, or null after the refusal's message.
    CM0500_StyleItem* Paste(CM0500_StyleItem* target);
    // A drop without Ctrl (a move; true when done) and with Ctrl (a copy through the clipboard;
    // the first pasted node, or null). The target is null over a fixed item or empty space.
    bool DropMove(CM0500_StyleItem* node, CM0500_StyleItem* target);
    CM0500_StyleItem* DropCopy(CM0500_StyleItem* node, CM0500_StyleItem* target);

    // Replaces statement N by the items of the variant around the pieces; N goes with its
    // shortcuts. 0, or 1 with nothing changed when N cannot be split.
    int SplitStyleBun(CM0501_StyleBun* node, bool branch, SplitAt at, const SplitPieces& pieces);

    // The operations under their own names.
    bool ConfirmDeleteStyleBun(CM0501_StyleBun& node);
    bool ConfirmDeleteBranch(CM0502_Branch& node);
    bool ConfirmDeleteIf(CM0503_If& node);
    static CM0500_StyleItem* GetNextSelection(CM0500_StyleItem* target);
    void DeleteStyleBunItem(CM0501_StyleBun* node);
    void DeleteBranchItem(CM0502_Branch* node);
    void DeleteIfItem(CM0503_If* node);
    int CopyFlowItem(CM0500_StyleItem* node);
    // Nonzero when refused or failed; the first pasted node in `first`.
    int PasteFlowItems(CM0500_StyleItem* target, CM0500_StyleItem** first = nullptr);
    static bool IsDescendant(const CM0500_StyleItem* node, const CM0500_StyleItem* other);
    // True when refused.
    bool MoveFlowItem(CM0500_StyleItem* node, CM0500_StyleItem* target);

    // The pending cut, or null when none is pending or its node left the flow.
    CM0500_StyleItem* PendingCut() const;
    void ForgetCut() { m_nCutId = 0; }

private:
    void Snapshot();
    void CommitAndMark();
    void Cleanup();
    bool Ask(int textId, int captionId, const QString& x = QString()) const;
    bool AskShortcuts(CM0500_StyleItem& subtree);
    void InsertItem(CM05_ProcedureFlow::Where where, CM0500_StyleItem* node, CM0500_StyleItem* parent,
                    CM0500_StyleItem* reference);
    void RemoveNode(CM0500_StyleItem* node);
    void DeleteSubtreeItem(CM0500_StyleItem* node);
    void DeleteByKind(CM0500_StyleItem* node);
    bool IsAlive(const CM0500_StyleItem* node) const;
    QString SplitName(const QString& base) const;

    CKSX* m_pDocument;
    Tree* m_pTree;
    int m_nCutId = 0;
};

#pragma once
// The form view contract: what the main window asks of the view it shows on the right.
//
// How a view plugs in
// - Each view class (CV13_FormView and its 17 siblings, one per step of the job) lives in its
//   own files views/V13_FormView.h/.cpp and derives from CFormViewBase (today most derive from
//   CFormViewStandIn, a placeholder). Keep the constructor
//       CVnn_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
//   and Q_OBJECT: the frame creates the view by class in FormViewFactory.cpp and shows it in a
//   scroll area. Nothing in MainFrm or the tree needs to change when a view is rewritten.
// - The context gives everything the view may touch: the document (replaced whole when another
//   file opens, so never keep pointers into it across a tree edit: keep ids), the settings, the
//   frame (null when a test builds the view alone; every hook of CMainFrame is safe to call) and,
//   for the statement, branch and condition views, the item id of the flow node shown
//   (CM05_ProcedureFlow::FindItem). The view reads its data in its constructor.
// - An editing view calls SetModified(true) from its user-edit signals (textEdited, activated,
//   clicked) and overrides:
//     CheckBeforeApply()  its checks; 0 when they pass, else nonzero after showing its message;
//     ApplyToModel()      copies its working copy into the document (the base then clears the
//                         flag, sets the document's modified flag and calls RefreshFromModel);
//     RefreshFromModel()  fills the controls again from the document;
//     AsksBeforeApply()   false for the views that never ask (sample creation, runs);
//   ApplyIfModified(ask) is the commit entry the frame calls before the view is left (ask 1,
//   from the tree) or the file is saved or closed (ask 0); 0 lets the frame go on, 1 keeps the
//   user on the view. Override it only for a view whose commit is not the generic one.
//   Its apply button calls Apply(); its revert button asks AskRevert(text id, caption id).
// - A grid view keeps its column widths across switches: SaveColumnWidths() stores them with
//   SaveGridWidths(grid, count) (the frame calls it before the view goes; a grid never shown
//   stores nothing), and the view's grid building calls RestoreGridWidths(grid) and, when that
//   returns false, sets defaults that follow the grid's real width (CGridCtrl::SetSharedWidths).
// - Commands (menus, toolbar, keys) reach the view while it is the active pane: override the
//   CCommandTarget functions for the ids it handles (copy, paste, insert ...). A view whose
//   commands' states follow a selection emits CommandsChanged() after every change of it, so the
//   frame's keys and toolbar act on what is selected at once.
// - Explanation views (no edits) keep the defaults: never modified, commit always 0.
#include "views/CommandTarget.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CGridCtrl;
class CKSX;
class CMainFrame;
class CZWTINI;

// The 18 view classes, in the order of the frame's live-view table.
enum class EFormView {
    V00, V10, V11, V12, V13, V20, V21, V22, V30, V31, V41, V50, V51, V52, V53, V60, V61, V62,
    Count
};

struct SFormViewContext {
    CKSX* document = nullptr;
    CZWTINI* ini = nullptr;
    CMainFrame* frame = nullptr;
    int nodeId = 0; // the flow node of the statement, branch and condition views
};

class CFormViewBase : public QWidget, public CCommandTarget {
    Q_OBJECT
public:
    CFormViewBase(EFormView kind, const SFormViewContext& context, QWidget* parent = nullptr);
    ~CFormViewBase() override;

    EFormView Kind() const { return m_eKind; }
    // "CV13_FormView" and so on.
    static QString ClassName(EFormView kind);
    QString ClassName() const { return ClassName(m_eKind); }
    // True for a placeholder that does not build its view yet.
    virtual bool IsStandIn() const { return false; }

    // The commit entry: 0 when the frame may leave the view, 1 when it must stay.
    virtual int ApplyIfModified(bool ask);
    bool IsModified() const { return m_bModified; }
    void SetModified(bool modified);
    // Checks and applies at once (the view's apply button); 0 when applied.
    int Apply();

    virtual void SaveColumnWidths() {}
    // The flow node a statement, branch or condition view shows (its item id); 0 for the others.
    virtual int FlowNodeId() const { return m_context.nodeId; }

    // Commands: by default a view handles none.
    bool HandlesCommand(int id) const override;
    void OnCommand(int id) override;

    // Grid widths of a view class, kept until the program ends; empty until first saved.
    static QList<int>& ColumnWidths(EFormView kind);

signals:
    void ModifiedChanged(bool modified);
    // What the view's commands would act on changed (a selection); the frame updates them.
    void CommandsChanged();

protected:
    virtual bool AsksBeforeApply() const { return true; }
    virtual int CheckBeforeApply() { return 0; }
    virtual void ApplyToModel() {}
    virtual void RefreshFromModel() {}
    // The shared revert question (Yes/No); true for Yes.
    bool AskRevert(int textId, int captionId);
    void SaveGridWidths(const CGridCtrl& grid, int count);
    // Applies the saved widths; false (nothing applied) while none were saved.
    bool RestoreGridWidths(CGridCtrl& grid) const;

    CKSX* Document() const { return m_context.document; }
    CZWTINI* Ini() const { return m_context.ini; }
    CMainFrame* Frame() const;
    int NodeId() const { return m_context.nodeId; }
    // The parent of boxes and dialogs the view opens: the main window, or the view itself.
    QWidget* DialogParent();

private:
    EFormView m_eKind;
    SFormViewContext m_context;
    QPointer<CMainFrame> m_pFrame;
    bool m_bModified = false;
};

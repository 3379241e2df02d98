#pragma once
// The navigation tree: the fixed steps of a job and, under "スタイル処理", the procedure flow
// (statements, branches, conditions). Items carry data, never pointers: a fixed item its code
// (kFixedRole), a flow item its node's item id (kNodeRole); every item its image index
// (kImageRole). Each flow node keeps its item (m_pTreeItem, set anew at every rebuild) and its
// expand state (1 collapsed, 2 expanded), which the style sheet saves.
//
// Selecting another item first asks the frame to apply the shown view's edits; when the view
// refuses, the remembered item is selected again (queued, after the click has been handled) and
// the view stays. While SelectionHandling() is 0 a selection change only updates the remembered
// item and the current node.
//
// The flow's editing commands run in a CFlowEditor; the tree changes only the items it reports.
// Dragging a flow item with the left button moves it, with Ctrl at the drop copies it. The drag
// is the tree's own: no item is selected by the press that starts it, and nothing from other
// widgets or programs can be dropped.
#include "views/CommandTarget.h"
#include "views/FlowEditor.h"

#include <QPointer>
#include <QTreeWidget>
#include <array>
#include <memory>

class CKSX;
class CMainFrame;
class CM05_ProcedureFlow;
class CM0500_StyleItem;
class CM0501_StyleBun;
class CM0502_Branch;
class CM0503_If;

class CTreeProcessView : public QTreeWidget, public CCommandTarget, private CFlowEditor::Tree {
    Q_OBJECT
public:
    enum FixedItem {
        kRoot, kFile, kInputFile, kSample, kAutoGenerate, kRecord, kExtract, kSort, kTextProcess,
        kNewFieldList, kTestAllField, kStyle, kExecution, kTestRun, kBatchRun, kFixedCount
    };
    static constexpr int kFixedRole = Qt::UserRole;     // FixedItem, or -1 for a flow item
    static constexpr int kNodeRole = Qt::UserRole + 1;  // the flow node's item id
    static constexpr int kImageRole = Qt::UserRole + 2; // the image index
    static constexpr int kImageCount = 26;

    explicit CTreeProcessView(CMainFrame* frame, QWidget* parent = nullptr);
    ~CTreeProcessView() override;

    // Fixed items, the image list and the flow of the bound document.
    void BuildTree();
    void BindDocument(CKSX* document);
    void ResetProcedureFlow(CKSX* document);
    // The bound document is about to be freed: its flow's items go and nothing of it stays bound.
    void ReleaseDocument();
    void RefillProcedureFlow();
    void InsertChildItems(CM0500_StyleItem* node);
    // The item of a node the caller has already put into the model, with its subtree; then the
    // parent's item is expanded or collapsed as the parent's state says. A null reference puts
    // it first (Before, First) or last (After).
    QTreeWidgetItem* InsertFlowItemBefore(CM0500_StyleItem* node, CM0500_StyleItem* parent,
                                          CM0500_StyleItem* reference);
    QTreeWidgetItem* InsertFlowItemAfter(CM0500_StyleItem* node, CM0500_StyleItem* parent,
                                         CM0500_StyleItem* reference);
    QTreeWidgetItem* InsertFlowItemFirst(CM0500_StyleItem* node, CM0500_StyleItem* parent);
    // The node of an item: the flow root for "スタイル処理", else the statement, branch or
    // condition whose item it is; null for anything else.
    CM0500_StyleItem* FindFlowItem(QTreeWidgetItem* item) const;
    void UpdateCurrentItem();

    QTreeWidgetItem* GetFixedItem(FixedItem which) const { return m_aFixed[which]; }
    // The fixed code of an item; -1 for a flow item or none.
    static int FixedCode(const QTreeWidgetItem* item);
    QTreeWidgetItem* GetRememberedItem() const { return m_pRemembered; }
    // The current nodes (at most one is set: the node of the remembered item).
    CM0501_StyleBun* GetCurrentStyleBun() const;
    CM0502_Branch* GetCurrentBranch() const;
    CM0503_If* GetCurrentIf() const;
    // The item id of whichever current node is set; 0 for none.
    int GetCurrentNodeId() const;

    // 1 normally; while 0, a selection change neither asks the view nor switches it.
    int m_bSelectionHandling = 1;

    // For views: the label and image of a node's item (and of every node sharing its
    // definition) after an edit; selecting a node by id after the current event.
    void RelabelNode(int nodeId);
    void RelabelDefinitionNodes(int nodeId);
    void SelectNodeQueued(int nodeId);
    void SelectFixedQueued(FixedItem which);
    static QString NodeLabel(const CM0500_StyleItem& node);
    static int NodeImage(const CM0500_StyleItem& node);
    static QIcon Image(int index);
    static QString FixedLabel(FixedItem which);

    CM05_ProcedureFlow* Flow() const { return m_pFlow; }
    CKSX* Document() const { return m_pDocument; }

    // The flow's editing commands.
    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;

    // The target node: the current statement, else branch, else condition; null for none.
    CM0500_StyleItem* GetTarget() const;
    // "スタイル処理" is the selected item.
    bool IsFlowRootSelected() const;
    CFlowEditor* Editor() const { return m_pEditor.get(); }
    // The statement view's split at its caret; 0 when done.
    int SplitStyleBun(CM0501_StyleBun* node, bool branch, CFlowEditor::SplitAt at, const CFlowEditor::SplitPieces& pieces);
    // The ancestor of an item directly below the root item.
    QTreeWidgetItem* GetTopLevelItem(QTreeWidgetItem* item) const;

    // The editing operations under their own names.
    bool ConfirmDeleteStyleBun(CM0501_StyleBun& node) { return m_pEditor->ConfirmDeleteStyleBun(node); }
    bool ConfirmDeleteBranch(CM0502_Branch& node) { return m_pEditor->ConfirmDeleteBranch(node); }
    bool ConfirmDeleteIf(CM0503_If& node) { return m_pEditor->ConfirmDeleteIf(node); }
    static CM0500_StyleItem* GetNextSelection(CM0500_StyleItem* target) { return CFlowEditor::GetNextSelection(target); }
    void DeleteStyleBunItem(CM0501_StyleBun* node) { m_pEditor->DeleteStyleBunItem(node); }
    void DeleteBranchItem(CM0502_Branch* node) { m_pEditor->DeleteBranchItem(node); }
    void DeleteIfItem(CM0503_If* node) { m_pEditor->DeleteIfItem(node); }
    int CopyFlowItem(CM0500_StyleItem* node) { return m_pEditor->CopyFlowItem(node); }
    int PasteFlowItems(CM0500_StyleItem* target) { return m_pEditor->PasteFlowItems(target); }
    static bool IsDescendant(const CM0500_StyleItem* node, const CM0500_StyleItem* other)
    {
        return CFlowEditor::IsDescendant(node, other);
    }
    bool MoveFlowItem(CM0500_StyleItem* node, CM0500_StyleItem* target) { return m_pEditor->MoveFlowItem(node, target); }

    // The drag in progress: its label (following the cursor) and the item under the cursor.
    bool IsDragging() const { return m_bDragging; }
    QWidget* DragImage() const { return m_pDragImage; }
    QTreeWidgetItem* DropHighlight() const { return itemFromIndex(m_dropIndex); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    void OnExpandChanged(QTreeWidgetItem* item, bool expanded);
    QTreeWidgetItem* NewFlowItem(CM0500_StyleItem* node);
    QTreeWidgetItem* InsertFlowItemAt(CM0500_StyleItem* node, CM0500_StyleItem* parent, int index);
    void ApplyTreeState(CM0500_StyleItem* node);
    CM0500_StyleItem* RegisteredNodeOf(const QTreeWidgetItem* item) const;
    void SetLabel(QTreeWidgetItem* item, const CM0500_StyleItem& node);
    // CFlowEditor::Tree
    void ItemInserted(CM05_ProcedureFlow::Where where, CM0500_StyleItem* node, CM0500_StyleItem* parent,
                      CM0500_StyleItem* reference) override;
    void ItemRemoving(CM0500_StyleItem* node) override;
    void NodeLeaving(CM0500_StyleItem* node) override;
    void ForgetItems(CM0500_StyleItem* node);
    // Selects the node's item as a click does; the view is switched even when the item became
    // current while items were taken out.
    void SelectAfterEdit(CM0500_StyleItem* node);
    // The same with the selection-handling flag at 0: the shown view stays.
    void SelectQuietly(CM0500_StyleItem* node);
    void StartDrag();
    void EndDrag();
    void Drop(const QPoint& position, bool copy);

    void ForgetFlowItems();

    QPointer<CMainFrame> m_pFrame;
    CKSX* m_pDocument = nullptr;
    CM05_ProcedureFlow* m_pFlow = nullptr;
    std::array<QTreeWidgetItem*, kFixedCount> m_aFixed{};
    QTreeWidgetItem* m_pRemembered = nullptr;
    int m_nCurStyleBun = 0;
    int m_nCurBranch = 0;
    int m_nCurIf = 0;
    std::unique_ptr<CFlowEditor> m_pEditor;
    // The press that may start a drag (the item is selected at the release when it does not).
    QPointer<QWidget> m_pDragImage;
    QPersistentModelIndex m_pressIndex;
    QPoint m_pressPos;
    bool m_bDragging = false;
    int m_nDragNode = 0;
    QPersistentModelIndex m_dropIndex;
};

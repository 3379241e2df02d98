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
#include "views/CommandTarget.h"

#include <QPointer>
#include <QTreeWidget>
#include <array>

class CKSX;
class CMainFrame;
class CM05_ProcedureFlow;
class CM0500_StyleItem;
class CM0501_StyleBun;
class CM0502_Branch;
class CM0503_If;

class CTreeProcessView : public QTreeWidget, public CCommandTarget {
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

    // The tree handles no command yet; the editing commands of the flow come with their own
    // handlers.
    bool HandlesCommand(int id) const override;
    void OnCommand(int id) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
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

    QPointer<CMainFrame> m_pFrame;
    CKSX* m_pDocument = nullptr;
    CM05_ProcedureFlow* m_pFlow = nullptr;
    std::array<QTreeWidgetItem*, kFixedCount> m_aFixed{};
    QTreeWidgetItem* m_pRemembered = nullptr;
    int m_nCurStyleBun = 0;
    int m_nCurBranch = 0;
    int m_nCurIf = 0;
};

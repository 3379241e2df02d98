/*
 * Fills the process tree from a flow built directly in the model, without a main frame, and checks
 * both directions of the link between them. Each flow node holds its tree item, and the tree finds
 * the node for an item. The one test runs as a sequence on the same tree: fill, labels and images,
 * expand state, selection, relabel, insert and refill. Later steps depend on the selection and the
 * names that earlier ones left.
 */
#include "model/KSX.h"
#include "model/M05_ProcedureFlow.h"
#include "tests/model/ModelTestApp.h"
#include "views/TreeProcessView.h"

#include <gtest/gtest.h>

namespace {
// The link is set when the tree is filled and is null before that, so neither helper may be used
// on a node that has no item yet.
QTreeWidgetItem* ItemOf(CM0500_StyleItem* node) { return static_cast<QTreeWidgetItem*>(node->m_pTreeItem); }
int ImageOf(CM0500_StyleItem* node) { return ItemOf(node)->data(0, CTreeProcessView::kImageRole).toInt(); }
} // namespace

TEST(TreeProcessView, FixedItemsThenTheFlowWithLabelsAndImages)
{
    CModelTestApp app;
    CKSX doc;
    doc.Init();
    CM05_ProcedureFlow* flow = doc.m_pProcedureFlow.get();
    CM0501_StyleBun* untitled = flow->InsertStyleBun(flow, CM05_ProcedureFlow::kAfter);
    CM0501_StyleBun* named = flow->InsertStyleBun(flow, CM05_ProcedureFlow::kAfter);
    named->m_strName = QStringLiteral("見出し");
    CM0501_StyleBun* shortcut = flow->CreateStyleBunShortcut(flow, *named, nullptr);
    CM0503_If* condition = flow->InsertIf(flow, CM05_ProcedureFlow::kAfter);
    CM0503_If* conditionShortcut = flow->CreateIfShortcut(flow, *condition, nullptr);
    CM0502_Branch* branch = flow->InsertBranch(flow, CM05_ProcedureFlow::kAfter);
    CM0502_Branch* commented = flow->InsertBranch(flow, CM05_ProcedureFlow::kAfter);
    commented->m_strComment = QStringLiteral("価格");
    CM0503_If* underBranch = branch->GetChildren().front()->AsIf();
    underBranch->m_strName = QStringLiteral("高額");
    CM0503_If* shortcutUnderBranch = flow->CreateIfShortcut(branch, *underBranch, nullptr);
    // Set before the tree is filled, so the fill has to read the state from the node.
    branch->m_nTreeItemState = CM0500_StyleItem::kCollapsed;

    CTreeProcessView tree(nullptr);
    tree.ResetProcedureFlow(&doc);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("KSX(ケルバラン形式スタイルシート)"));
    QStringList top;
    for (int i = 0; i < root->childCount(); ++i)
        top.append(root->child(i)->text(0));
    EXPECT_EQ(top, (QStringList{"ファイル", "レコード", "列データ加工", "スタイル処理", "実行"}));
    EXPECT_EQ(tree.GetFixedItem(CTreeProcessView::kBatchRun)->parent(), tree.GetFixedItem(CTreeProcessView::kExecution));
    EXPECT_EQ(tree.GetFixedItem(CTreeProcessView::kTestAllField)->data(0, CTreeProcessView::kImageRole).toInt(), 18);

    // An unnamed statement reads "無題" and an unnamed condition "無条件"; a branch adds its comment in
    // parentheses. Shortcuts have images of their own, and so do conditions directly under a
    // branch: 20 and 22 in the flow, 21 and 23 in a branch.
    const struct {
        CM0500_StyleItem* node;
        const char16_t* label;
        int image;
    } table[] = {
        {untitled, u"無題", 24},   {named, u"見出し", 24}, {shortcut, u"見出し", 25},
        {condition, u"無条件", 20}, {conditionShortcut, u"無条件", 22},
        {branch, u"分岐", 19},     {commented, u"分岐(価格)", 19},
        {underBranch, u"高額", 21}, {shortcutUnderBranch, u"高額", 23},
    };
    for (const auto& row : table) {
        ASSERT_NE(ItemOf(row.node), nullptr);
        EXPECT_EQ(ItemOf(row.node)->text(0), QString::fromUtf16(row.label));
        EXPECT_EQ(ImageOf(row.node), row.image) << QString::fromUtf16(row.label).toStdString();
        EXPECT_EQ(tree.FindFlowItem(ItemOf(row.node)), row.node);
    }
    // The style item stands for the flow itself, while other fixed items such as the sort have no
    // node.
    EXPECT_EQ(tree.FindFlowItem(tree.GetFixedItem(CTreeProcessView::kStyle)), flow);
    EXPECT_EQ(tree.FindFlowItem(tree.GetFixedItem(CTreeProcessView::kSort)), nullptr);
    // The stored state: collapsed; the user's expand and collapse are kept in the node.
    EXPECT_FALSE(ItemOf(branch)->isExpanded());
    EXPECT_TRUE(ItemOf(condition)->isExpanded());
    ItemOf(condition)->setExpanded(false);
    EXPECT_EQ(condition->m_nTreeItemState, CM0500_StyleItem::kCollapsed);
    ItemOf(branch)->setExpanded(true);
    EXPECT_EQ(branch->m_nTreeItemState, CM0500_StyleItem::kExpanded);

    // Without a frame a selection is simply taken; the current node follows it.
    tree.setCurrentItem(ItemOf(shortcut));
    EXPECT_EQ(tree.GetCurrentStyleBun(), shortcut);
    EXPECT_EQ(tree.GetCurrentBranch(), nullptr);
    tree.setCurrentItem(ItemOf(commented));
    EXPECT_EQ(tree.GetCurrentBranch(), commented);
    EXPECT_EQ(tree.GetCurrentStyleBun(), nullptr);

    // A relabel after an edit; an insert of a node the model already holds.
    named->m_strName = QStringLiteral("本文");
    shortcut->m_strName = QStringLiteral("本文");
    // One id is passed, but the statement and its shortcut share the definition, so both items
    // must change. "無題" has another definition and keeps its label.
    tree.RelabelDefinitionNodes(named->GetItemId());
    EXPECT_EQ(ItemOf(named)->text(0), QStringLiteral("本文"));
    EXPECT_EQ(ItemOf(shortcut)->text(0), QStringLiteral("本文"));
    EXPECT_EQ(ItemOf(untitled)->text(0), QStringLiteral("無題"));
    CM0501_StyleBun* added = flow->InsertStyleBun(flow, CM05_ProcedureFlow::kAfter, untitled);
    QTreeWidgetItem* addedItem = tree.InsertFlowItemAfter(added, flow, untitled);
    ASSERT_NE(addedItem, nullptr);
    // "untitled" is the first child, at 0, so the item inserted after it is at 1.
    EXPECT_EQ(tree.GetFixedItem(CTreeProcessView::kStyle)->indexOfChild(addedItem), 1);
    EXPECT_EQ(tree.GetCurrentBranch(), commented); // an insert does not move the selection

    // A refill starts from the root again.
    tree.RefillProcedureFlow();
    EXPECT_EQ(tree.currentItem(), root);
    // The root belongs to no flow node, which reads as id 0.
    EXPECT_EQ(tree.GetCurrentNodeId(), 0);
}

// Editing the procedure flow in the main window's tree: the commands through their actions, the
// questions and refusals as boxes, undo, the clipboard and a drag with the mouse.
#include "core/ClipboardService.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M05_UndoProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M09_Initial.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/MainFrm.h"
#include "views/StyleEditCtrlEx.h"
#include "views/TreeProcessView.h"
#include "views/V52_FormView.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {
constexpr int kYes = MessageAnswer::kYes, kNo = MessageAnswer::kNo, kOk = MessageAnswer::kOk;

// Each test gets its own application with a freshly written example job, so edits to the flow
// never reach the next test. The helpers split into acting (Select, Run, Drag) and reading back
// (Flow, Current, Shown, UndoText), and the tests compare the tree's text rather than the model's
// nodes.
class TreeFlowEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner is reached through static calls, so scripts or results left by an earlier
        // test would otherwise answer or count for this one.
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start({m_job}));
        m_ui.Frame()->resize(900, 1100); // every item in sight, for the drags
        m_ui.Frame()->show();
        ProcessQueued();
    }
    void TearDown() override
    {
        // A box that no script answered ends up in this list, so an unexpected question fails the
        // test even when its own checks pass.
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    CTreeProcessView* Tree() const { return m_ui.Tree(); }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    QTreeWidgetItem* Item(const QString& label, int nth = 0) const
    {
        // The match is on the whole label at any depth, so "価格" does not find "価格（高額）". Equal
        // labels are told apart by nth: "区切り線" stands twice in the example, and 0 is the one under
        // "分類の変わり目". A label that is not found records a failure and gives null.
        const auto found = Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_GT(found.size(), nth) << label.toStdString();
        return found.size() > nth ? found[nth] : nullptr;
    }
    // Selects the item and makes the tree the active pane, as a click into it does.
    void Select(const QString& label, int nth = 0)
    {
        m_ui.Click(Item(label, nth));
        m_ui.Frame()->GetCommandRouter()->SetActivePane(1);
    }
    QAction* Command(int id) const { return m_ui.Frame()->findChild<QAction*>(QStringLiteral("command%1").arg(id)); }
    // False means that the action is missing or disabled, which some tests expect. True says only
    // that it was triggered, not that it changed something. Boxes open inside this call, so their
    // scripts have to be pushed before it.
    bool Run(int id)
    {
        // The enabled state is brought up to date first; otherwise the check below could see the
        // state from before the last selection or edit.
        m_ui.Frame()->UpdateCommands();
        QAction* action = Command(id);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        ProcessQueued();
        return true;
    }
    // The items under "スタイル処理", one level per bracket.
    static QString Labels(const QTreeWidgetItem* item)
    {
        // Recursive: children are joined with spaces, and a node with children puts theirs in
        // brackets. A new branch reads "分岐[無条件[無題] 無条件[無題]]". A node without children has no
        // brackets, whatever its kind.
        QStringList parts;
        for (int i = 0; i < item->childCount(); ++i) {
            const QTreeWidgetItem* child = item->child(i);
            parts << (child->childCount() ? child->text(0) + "[" + Labels(child) + "]" : child->text(0));
        }
        return parts.join(u' ');
    }
    QString Flow() const { return Labels(Tree()->GetFixedItem(CTreeProcessView::kStyle)); }
    QString Current() const { return Tree()->currentItem() ? Tree()->currentItem()->text(0) : QString(); }
    // Count stands for "no form view", so a comparison with a real kind fails instead of
    // dereferencing null.
    EFormView Shown() const { return m_ui.Frame()->GetFormView() ? m_ui.Frame()->GetFormView()->Kind() : EFormView::Count; }
    QString UndoText() { return Doc()->m_pUndoProcedureFlow->GetUndoText(); }
    // The point is in viewport coordinates, which is why the mouse events go to the viewport and
    // not to the tree. It is only usable while the item is visible, hence the tall window in
    // SetUp.
    QPoint Centre(const QString& label) const { return Tree()->visualItemRect(Item(label)).center(); }
    // Press on one item, move over another and release there (with Ctrl: a copy).
    void Drag(const QString& from, const QString& to, Qt::KeyboardModifiers atDrop = {})
    {
        QWidget* viewport = Tree()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, Centre(from));
        // Two moves, the first 8 pixels above the target's centre, so that the view sees the mouse
        // travel and then a move on the target itself. The modifier comes only with the release:
        // whether it is a move or a copy has to be decided at the drop.
        QTest::mouseMove(viewport, Centre(to) + QPoint(0, -8));
        QTest::mouseMove(viewport, Centre(to));
        QTest::mouseRelease(viewport, Qt::LeftButton, atDrop, Centre(to));
        ProcessQueued();
    }

    CUiTestApp m_ui;
    // Must stay below m_ui: members are initialised in the order of their declaration, and this
    // one calls m_ui.
    QString m_job = m_ui.WriteExampleJob();
};

// The flow of the untouched example job, in the notation of Labels(). The tests compare with it to
// show that nothing changed or that an undo restored everything, so a change to the example job
// has to be repeated here.
const QString kExample = "分類の変わり目[区切り線 分類見出し] 商品名 分岐(価格帯で分ける)[高額商品[価格（高額）] その他[価格]] "
                         "入数あり[入数] 説明 最終行[区切り線 掲載点数]";
} // namespace

TEST_F(TreeFlowEdit, CommandsAreEnabledByTheSelectedItem)
{
    ASSERT_EQ(Flow(), kExample);
    // Every id is checked for every row, so one that is missing from a row's list must be
    // disabled. The undo, 57643, is in no row because nothing has been edited yet. "価格" lacks the
    // two moves, 32838 and 32839: it is the only child of its condition and has nothing to move
    // past.
    const QList<int> all = {57643, 57635, 57634, 57637, 32835, 32836, 32838, 32839, 32840, 32841, 32842, 32843, 32844, 32845};
    const struct {
        QString label;
        QList<int> enabled;
    } cases[] = {
        {"スタイル処理", {57634, 57637, 32841, 32843, 32845}},
        {"価格", {57635, 57634, 57637, 32835, 32836, 32840, 32841, 32842, 32843, 32844, 32845}},
        {"高額商品", {57635, 57634, 57637, 32835, 32836, 32838, 32839, 32842, 32843}},
        {"商品名", {57635, 57634, 57637, 32835, 32836, 32838, 32839, 32840, 32841, 32842, 32843, 32844, 32845}},
        {"一括実行", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        Select(c.label);
        m_ui.Frame()->UpdateCommands();
        for (int id : all)
            EXPECT_EQ(Command(id)->isEnabled(), c.enabled.contains(id)) << id;
    }
}

TEST_F(TreeFlowEdit, InsertSelectsTheNewItemAndUndoTakesItBackOnce)
{
    Select("商品名");
    // The new branch goes before the selected statement and comes with two conditions, each
    // holding one untitled statement.
    ASSERT_TRUE(Run(32840));
    EXPECT_EQ(Flow(), "分類の変わり目[区切り線 分類見出し] 分岐[無条件[無題] 無条件[無題]] 商品名 分岐(価格帯で分ける)[高額商品[価格（高額）] "
                      "その他[価格]] 入数あり[入数] 説明 最終行[区切り線 掲載点数]");
    EXPECT_EQ(Current(), "分岐");
    EXPECT_EQ(Shown(), EFormView::V51);
    EXPECT_TRUE(Doc()->m_bModified);
    ASSERT_TRUE(Run(57643));
    EXPECT_EQ(Flow(), kExample);
    // The undo does not return to "商品名", which was selected before the insert; the selection falls
    // back to the fixed item above the flow, and its view is shown.
    EXPECT_EQ(Tree()->currentItem(), Tree()->GetFixedItem(CTreeProcessView::kStyle));
    EXPECT_EQ(Shown(), EFormView::V50);
    // There is one level of undo, and it has been used, so the action is disabled and Run() gives
    // false.
    EXPECT_FALSE(Run(57643)) << "a second undo";
}

TEST_F(TreeFlowEdit, DeleteAsksItsQuestionsAndNoChangesNothing)
{
    Select("商品名");
    QString asked;
    Script::Answer(kNo, &asked);
    ASSERT_TRUE(Run(32836));
    EXPECT_EQ(asked, "スタイル文「商品名」をツリーから削除しますか？");
    EXPECT_EQ(Flow(), kExample);
    // The flow alone would not show an undo step or a modified mark that was set before the
    // question was answered; both have to stay untouched after a No.
    EXPECT_TRUE(UndoText().isEmpty());
    EXPECT_FALSE(Doc()->m_bModified);

    // A statement with a shortcut: both questions, and the shortcut goes too.
    Select("区切り線");
    QString statement, shortcuts;
    // The scripts are used in the order they are pushed: first the question about the statement,
    // then the one about its shortcuts.
    Script::Answer(kYes, &statement);
    Script::Answer(kYes, &shortcuts);
    ASSERT_TRUE(Run(32836));
    EXPECT_EQ(statement, "スタイル文「区切り線」をツリーから削除しますか？");
    EXPECT_EQ(shortcuts, "ショートカットが作成されています。ショートカットも削除します。よろしいですか？");
    // Both "区切り線" are gone, the selected one and the one under "最終行". The selection moves on to
    // the next statement beside the deleted one.
    EXPECT_EQ(Flow(), "分類の変わり目[分類見出し] 商品名 分岐(価格帯で分ける)[高額商品[価格（高額）] その他[価格]] "
                      "入数あり[入数] 説明 最終行[掲載点数]");
    EXPECT_EQ(Current(), "分類見出し");
    EXPECT_EQ(Shown(), EFormView::V52);

    // The only statement of a condition leaves "無題"; the condition is selected and shown.
    Select("入数");
    // One answer is enough here, as "入数" has no shortcut; a second question would be left
    // unhandled and fail in TearDown.
    Script::Answer(kYes);
    ASSERT_TRUE(Run(32836));
    EXPECT_TRUE(Flow().contains("入数あり[無題]"));
    EXPECT_EQ(Current(), "入数あり");
    EXPECT_EQ(Shown(), EFormView::V53);
}

TEST_F(TreeFlowEdit, MovesWrapAroundWithoutSwitchingTheView)
{
    Select("分類の変わり目");
    CFormViewBase* view = m_ui.Frame()->GetFormView();
    // The first item moved up lands at the end, and moved down from there it is first again.
    ASSERT_TRUE(Run(32838));
    EXPECT_TRUE(Flow().endsWith("最終行[区切り線 掲載点数] 分類の変わり目[区切り線 分類見出し]"));
    EXPECT_EQ(Current(), "分類の変わり目");
    // The pointers are compared, not the kinds: a new view of the same kind would fail too.
    EXPECT_EQ(m_ui.Frame()->GetFormView(), view);
    ASSERT_TRUE(Run(32839));
    EXPECT_EQ(Flow(), kExample);
    ASSERT_TRUE(Run(57643));
    // Only the second move is taken back, so the flow is the one after the first move and not the
    // example's.
    EXPECT_TRUE(Flow().endsWith("分類の変わり目[区切り線 分類見出し]"));
}

// The undo replaces the flow the shown statement lives in: its unapplied edits get the leave-view
// question first. Applying them makes them the newest change, which the one-level undo cannot take
// back, so the undo is then no longer available.
struct UndoAnswer {
    const char* button; // the confirmation's button; null: the question is switched off
    // undone: the flow is the example's again. applied: the typed text has reached the statement's
    // definition. stillEdited: the view keeps its unapplied edits; the same value is expected of
    // CanUndo().
    bool undone, applied, stillEdited;
};

// Read by the index of the parameter, so the names must stand in the order of the Values list
// below, and a new case needs its name at the same place.
const char* const kUndoAnswerNames[] = {"Yes", "No", "Cancel", "QuestionOff"};

class TreeFlowEditUndo : public TreeFlowEdit, public ::testing::WithParamInterface<UndoAnswer> {};

TEST_P(TreeFlowEditUndo, AsksAboutTheShownStatementsUnappliedEdits)
{
    const UndoAnswer& c = GetParam();
    // Switches the leave-view question on or off for this run; with it off, no script is pushed
    // and no box may appear.
    Doc()->m_pInitial->m_ShowDialog.SetConfirmation(c.button ? 1 : 0);
    Select("商品名");
    ASSERT_TRUE(Run(32845));
    // The flow with the change that the undo would take back. It is what must remain when the
    // edits are applied or the user cancels.
    const QString inserted = Flow();
    m_ui.Click(Item("説明"));
    auto* view = qobject_cast<CV52_FormView*>(m_ui.Frame()->GetFormView());
    ASSERT_NE(view, nullptr);
    view->Editor()->insertPlainText("edited");
    // Typing was done in the editor, but the undo is meant for the flow, so the tree is made the
    // active pane again as Select() would do.
    m_ui.Frame()->GetCommandRouter()->SetActivePane(1);
    if (c.button)
        Script::Click(c.button);
    // True for each answer, a cancel included: the command was available and ran. What came of it
    // is checked below.
    ASSERT_TRUE(Run(57643));
    EXPECT_EQ(CDialogRunner::Ran().size(), c.button ? 1 : 0);
    EXPECT_EQ(Flow(), c.undone ? kExample : inserted);
    // Looked up in the model, not in the view: definition 6 is the one behind "説明" in the example
    // job.
    EXPECT_EQ(Doc()->m_pStyleDefinitions->GetStyleBun(6)->GetText().contains("edited"), c.applied);
    EXPECT_EQ(Shown(), c.undone ? EFormView::V50 : EFormView::V52);
    EXPECT_EQ(m_ui.Frame()->GetFormView()->IsModified(), c.stillEdited);
    EXPECT_EQ(Doc()->m_pUndoProcedureFlow->CanUndo(), c.stillEdited) << "only a cancel keeps the undo";
}

INSTANTIATE_TEST_SUITE_P(Answers, TreeFlowEditUndo,
                         ::testing::Values(UndoAnswer{"c6", false, true, false},    // はい
                                           UndoAnswer{"c7", true, false, false},    // いいえ
                                           UndoAnswer{"c2", false, false, true},    // キャンセル
                                           UndoAnswer{nullptr, false, true, false}), // not asked: applied
                         [](const auto& info) { return std::string(kUndoAnswerNames[info.index]); });

TEST_F(TreeFlowEdit, PasteRefusesWhatABranchCannotHoldAndRenamesCopies)
{
    Select("価格");
    ASSERT_TRUE(Run(57634));
    Select("高額商品");
    QString refused;
    Script::Answer(kOk, &refused);
    // The paste goes after "高額商品", so inside the branch, which takes conditions only. A statement
    // is refused with one box, and no undo step is left behind.
    ASSERT_TRUE(Run(57637));
    EXPECT_EQ(refused, "ペーストできません。");
    EXPECT_EQ(Flow(), kExample);
    EXPECT_TRUE(UndoText().isEmpty());

    Select("入数あり");
    ASSERT_TRUE(Run(57634));
    Select("高額商品");
    ASSERT_TRUE(Run(57637));
    // A condition is accepted in the same place. The originals are still in the flow, so both the
    // condition and the statement inside it get the suffix "_複製".
    EXPECT_TRUE(Flow().contains("分岐(価格帯で分ける)[高額商品[価格（高額）] 入数あり_複製[入数_複製] その他[価格]]"));
    EXPECT_EQ(Current(), "入数あり_複製");

    // Cut, delete the cut node, paste: a copy's paste.
    Select("説明");
    // The cut alone leaves the node in the flow, still selected, so the delete works on it and
    // asks. With the node gone there is nothing to move: the paste inserts it anew, and the name
    // keeps no suffix because it is free again.
    ASSERT_TRUE(Run(57635));
    Script::Answer(kYes);
    ASSERT_TRUE(Run(32836));
    Select("商品名");
    ASSERT_TRUE(Run(57637));
    EXPECT_TRUE(Flow().contains("商品名 説明 分岐(価格帯で分ける)"));
    EXPECT_TRUE(Flow().endsWith("入数あり[入数] 最終行[区切り線 掲載点数]"));
}

TEST_F(TreeFlowEdit, DragMovesAndCtrlDragCopies)
{
    QWidget* viewport = Tree()->viewport();
    Select("商品名");
    // Written out instead of using Drag(), so that the state between press and release can be
    // checked.
    QTest::mousePress(viewport, Qt::LeftButton, {}, Centre("説明"));
    EXPECT_EQ(Current(), "商品名") << "the press that may start a drag selects nothing";
    QTest::mouseMove(viewport, Centre("入数") + QPoint(0, 2));
    QTest::mouseMove(viewport, Centre("商品名"));
    ASSERT_TRUE(Tree()->IsDragging());
    ASSERT_NE(Tree()->DragImage(), nullptr);
    EXPECT_EQ(Tree()->DropHighlight(), Item("商品名"));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, Centre("商品名"));
    ProcessQueued();
    EXPECT_FALSE(Tree()->IsDragging());
    // Dropped on a statement, the moved one lands right after it. A move leaves the selection
    // where it was, while the copy below selects the new item.
    EXPECT_TRUE(Flow().contains("商品名 説明 分岐(価格帯で分ける)"));
    EXPECT_EQ(Current(), "商品名");

    // Ctrl at the drop copies after the item under the cursor.
    Drag("説明", "入数あり", Qt::ControlModifier);
    EXPECT_TRUE(Flow().contains("入数あり[入数] 説明_複製 最終行"));
    EXPECT_EQ(Current(), "説明_複製");

    // Onto a fixed item: refused, under a box of its own caption, with the drag image gone.
    const struct {
        Qt::KeyboardModifiers atDrop;
        QString text, caption;
    } refusals[] = {{Qt::ControlModifier, "コピーできません。", "ZWT コピーエラー"},
                    {Qt::NoModifier, "移動できません。", "ZWT 移動エラー"}};
    for (const auto& r : refusals) {
        QString text, caption;
        // Starts as true so that the check fails if the script never runs. A script of its own is
        // needed because the caption and the drag image can only be read while the box is open.
        bool imageShown = true;
        CDialogRunner::Push([&](QDialog& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            text = box.text();
            caption = box.windowTitle();
            const QWidget* image = Tree()->findChild<QWidget*>("dragImage");
            imageShown = image && image->isVisible();
            box.button(QMessageBox::Ok)->click();
        });
        Drag("説明", "一括実行", r.atDrop);
        EXPECT_EQ(text, r.text);
        EXPECT_EQ(caption, r.caption);
        EXPECT_FALSE(imageShown) << r.text.toStdString();
    }

    // Ctrl+Z in the tree takes the last drop back.
    Tree()->setFocus();
    m_ui.Frame()->GetCommandRouter()->SetActivePane(1);
    ASSERT_TRUE(Run(57643));
    // The two refused drops came after the copy and must not have replaced its undo step.
    EXPECT_FALSE(Flow().contains("説明_複製"));
}

TEST_F(TreeFlowEdit, UserPath)
{
    Select("説明");
    ASSERT_TRUE(Run(32840)); // a branch before it
    Select("入数あり");
    ASSERT_TRUE(Run(57634));
    Select("分類の変わり目");
    ASSERT_TRUE(Run(57637)); // pasted after it
    const QString beforeDrag = Flow();
    EXPECT_EQ(beforeDrag, "分類の変わり目[区切り線 分類見出し] 入数あり_複製[入数_複製] 商品名 分岐(価格帯で分ける)[高額商品[価格（高額）] "
                          "その他[価格]] 入数あり[入数] 分岐[無条件[無題] 無条件[無題]] 説明 最終行[区切り線 掲載点数]");
    // A statement dragged onto a condition, then taken back with Ctrl+Z in the tree.
    Drag("商品名", "最終行");
    // A drop on a condition puts the statement after it, not into it.
    EXPECT_TRUE(Flow().endsWith("最終行[区切り線 掲載点数] 商品名"));
    QApplication::setActiveWindow(m_ui.Frame());
    Tree()->setFocus();
    m_ui.Frame()->GetCommandRouter()->SetActivePane(1);
    m_ui.Frame()->UpdateCommands();
    // Sent as a key and not through Run(), so the key binding itself is tested. That needs the
    // active window, the focus and an action that is already enabled.
    QTest::keyClick(Tree(), Qt::Key_Z, Qt::ControlModifier);
    ProcessQueued();
    EXPECT_EQ(Flow().toStdString(), beforeDrag.toStdString());

    // The statement "説明" split at its caret into a condition: before, the condition, after.
    m_ui.Click(Item("説明"));
    auto* view = qobject_cast<CV52_FormView*>(m_ui.Frame()->GetFormView());
    ASSERT_NE(view, nullptr);
    // An empty range at 0 puts the caret before the first character. There is no text in front of
    // it, so no statement comes before the new condition "説明1"; the rest of the text follows as
    // "説明2".
    view->Editor()->SelectRange(0, 0);
    m_ui.Frame()->GetCommandRouter()->SetActivePane(2);
    ASSERT_TRUE(Run(32843));
    EXPECT_TRUE(Flow().contains("分岐[無条件[無題] 無条件[無題]] 説明1[説明1] 説明2 最終行"));
    ASSERT_EQ(Doc()->Save(m_job), 0);
    m_ui.Frame()->close();

    // A second application reads the saved file, so the names, the order and the nesting are
    // checked as written to disk and not as held in memory.
    CUiTestApp again;
    ASSERT_TRUE(again.Start({m_job}));
    EXPECT_EQ(Labels(again.Tree()->GetFixedItem(CTreeProcessView::kStyle)).toStdString(),
              "分類の変わり目[区切り線 分類見出し] 入数あり_複製[入数_複製] 商品名 分岐(価格帯で分ける)[高額商品[価格（高額）] "
              "その他[価格]] 入数あり[入数] 分岐[無条件[無題] 無条件[無題]] 説明1[説明1] 説明2 最終行[区切り線 掲載点数]"
              "");
}

TEST_F(TreeFlowEdit, TheSelectedItemIsInSightAfterASplit)
{
    m_ui.Frame()->resize(800, 600); // the default size: the flow's last items lie below the tree's bottom
    ProcessQueued();
    m_ui.Click(Item("説明"));
    auto* view = qobject_cast<CV52_FormView*>(m_ui.Frame()->GetFormView());
    ASSERT_NE(view, nullptr);
    view->Editor()->SelectRange(0, 0);
    m_ui.Frame()->GetCommandRouter()->SetActivePane(2);
    ASSERT_TRUE(Run(32841)); // a branch before the whole text
    ASSERT_NE(Tree()->currentItem(), nullptr);
    const QRect shown = Tree()->visualItemRect(Tree()->currentItem());
    // The whole rectangle has to lie inside the viewport; an item cut off at the bottom edge
    // fails.
    EXPECT_TRUE(Tree()->viewport()->rect().contains(shown))
        << Current().toStdString() << " at " << shown.y() << " of " << Tree()->viewport()->height();
    // The view is asked for anew, since the split may have replaced the one held above. It must
    // show the node that the tree has selected.
    EXPECT_EQ(m_ui.Frame()->GetFormView()->FlowNodeId(), Tree()->GetCurrentNodeId());
}

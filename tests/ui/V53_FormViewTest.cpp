/*
 * Drives the condition form of a running application the way a user would and checks what reaches
 * the grid, the document and the saved file. Each test starts the application on a newly written
 * example job, picks a tree node by its label and works the form's widgets by object name. Edits
 * stay in the form until c1065 or ApplyIfModified hands them to the group in the document. A
 * dialog's answer is scripted before the action that opens it, and teardown fails the test if a
 * dialog went unhandled.
 */
#include "views/V53_FormView.h"

#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/D531_Dialog.h"
#include "model/KSX.h"
#include "model/M0503_If.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M070101_CopyGroup.h"
#include "model/M070101_Group.h"
#include "model/M0701_If.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class V53_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner is reached through static calls, so it is reset first; the check in TearDown
        // then speaks for this test alone.
        CDialogRunner::Reset();
        m_job = m_ui.WriteExampleJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    // Takes the first node with exactly this label at any depth. The label must exist, since no
    // match hands a null item to Click; the result is null when the frame shows another kind of
    // view.
    CV53_FormView* Show(const QString& label)
    {
        const auto found = m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        m_ui.Click(found.value(0));
        return qobject_cast<CV53_FormView*>(m_ui.Frame()->GetFormView());
    }
    // Reads the document's group through the tree's current node, so a condition must be selected
    // first, as Show does.
    CM070101_Group* Group() { return m_ui.Tree()->GetCurrentIf()->GetLink()->GetGroup(); }
    static CGridCtrl* Grid(CV53_FormView* v) { return v->findChild<CGridCtrl*>("c1317"); }
    static void Rename(CV53_FormView* v, const QString& name)
    {
        auto* box = v->findChild<QLineEdit*>("c1153");
        box->setText(name);
        // QLineEdit sends textEdited for typing but not for setText, so it is emitted by hand to
        // make the change count as a user's edit.
        emit box->textEdited(name);
    }
    static void Click(CV53_FormView* v, const char* button) { v->findChild<QPushButton*>(button)->click(); }
    int Labelled(const QString& label) const
    {
        return int(m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive).size());
    }

    CUiTestApp m_ui;
    QString m_job;
};

} // namespace

TEST_F(V53_FormView, NamesAreCheckedAndApplyRenamesEveryNodeOfTheDefinition)
{
    struct Case {
        QString name;
        int message; // 0: accepted
    };
    // Applying 高額 renames the node, after which Show could no longer find it under the old label.
    const Case cases[] = {{"", 160}, {QString(51, u'条'), 161}, {"入数あり", 162}, {"無題", 267}, {"無条件", 267},
                          {"高額", 0}};
    for (const Case& c : cases) {
        CV53_FormView* view = Show("高額商品"); // the accepted case is last
        ASSERT_NE(view, nullptr);
        Rename(view, c.name);
        QString shown;
        // The click runs its handler before it returns, message box included, so the answer has to
        // be waiting already.
        if (c.message != 0)
            Script::Answer(MessageAnswer::kOk, &shown);
        Click(view, "c1065");
        if (c.message != 0) {
            EXPECT_EQ(view->findChild<QLineEdit*>("c1153")->text(), "高額商品") << c.name.toStdString();
            EXPECT_TRUE(view->IsModified());
            // A refused name leaves the view modified. Applying the old name, which raises no
            // message, keeps that edit out of the next round.
            Rename(view, "高額商品");
            Click(view, "c1065");
        }
    }
    EXPECT_EQ(Labelled("高額"), 1);
    EXPECT_EQ(Labelled("高額商品"), 0);
    EXPECT_TRUE(m_ui.App().GetDocument()->m_bModified);
}

TEST_F(V53_FormView, AddInsertsAfterTheSelectedRowAndDeleteAsksWithTheCount)
{
    CV53_FormView* view = Show("高額商品");
    CGridCtrl* grid = Grid(view);
    // Row 0 is the header, so the data rows are 1 to GetRows() - 1.
    const int before = grid->GetRows() - 1;
    Script::Click("c1"); // the condition dialog's OK on its defaults
    Click(view, "c1063");
    ASSERT_EQ(grid->GetRows() - 1, before + 1);
    EXPECT_EQ(grid->GetTextMatrix(before + 1, 1), "#出力レコード番号");
    EXPECT_EQ(grid->GetTextMatrix(before + 1, 3), "0【特定数値】");

    // SetIsSelected changes one row and leaves the others alone, so the added row is deselected
    // before row 1 is chosen.
    grid->SetIsSelected(before + 1, false);
    grid->SetIsSelected(1, true);
    Script::Click("c1");
    Click(view, "c1063"); // inserted as row 2 and selected
    EXPECT_EQ(grid->GetSelectedRows(), QList<int>{2});
    // An insert in the middle must renumber the rows below it: column 0 equals the row index
    // throughout.
    for (int r = 1; r < grid->GetRows(); ++r)
        EXPECT_EQ(grid->GetTextMatrix(r, 0), QString::number(r));

    // Row 2 is still selected, so two rows go: before + 2 falls back to before.
    grid->SetIsSelected(1, true);
    QString shown;
    Script::Answer(MessageAnswer::kYes, &shown);
    Click(view, "c1062");
    EXPECT_TRUE(shown.contains("これら2個の項目"));
    EXPECT_EQ(grid->GetRows() - 1, before);
    Click(view, "c1065");
    EXPECT_EQ(Group()->GetFieldCount(), before);
}

TEST_F(V53_FormView, UnknownColumnsAreRefusedAndTheConfirmationFollowsTheAnswer)
{
    CV53_FormView* view = Show("高額商品");
    // A pasted comparison on a column the style sheet does not have: its name is emptied (390 once),
    // and the emptied name is refused at apply (390 again) until it is changed.
    CM070101_Group::FieldList foreign;
    foreign.push_back(std::make_unique<CM07010101_Field>(
        nullptr, CM0200_FieldItem::Texts{"消えた列", "のデータが", "【存在】", "", "する"}));
    ASSERT_EQ(CM070101_CopyGroup().Copy(foreign, {1}), 0);
    QString pasted, applied;
    Script::Answer(MessageAnswer::kOk, &pasted);
    // Pastes what Copy left. The new row comes last and stays selected, which the delete below
    // relies on.
    view->OnCommand(57637);
    const int last = Grid(view)->GetRows() - 1;
    EXPECT_EQ(Grid(view)->GetTextMatrix(last, 1), "");
    Script::Answer(MessageAnswer::kOk, &applied);
    Click(view, "c1065");
    EXPECT_TRUE(pasted.startsWith("該当する列名がありません"));
    EXPECT_EQ(applied, pasted);
    EXPECT_TRUE(view->IsModified());
    Script::Answer(MessageAnswer::kYes);
    Click(view, "c1062"); // the pasted row is selected: delete it
    Click(view, "c1065");
    EXPECT_FALSE(view->IsModified());

    view->findChild<QRadioButton*>("c1023")->click(); // Or
    Script::Click("c2"); // Cancel keeps the view
    // With true the view asks first: 1 means stay, 0 means the caller may go on.
    EXPECT_EQ(view->ApplyIfModified(true), 1);
    Script::Click("c7"); // No: nothing copied
    EXPECT_EQ(view->ApplyIfModified(true), 0);
    EXPECT_EQ(Group()->GetLogicalOperator(), 0);
    // After No the edit is still pending, so the call with false applies it without asking and the
    // operator turns from 0 to 1.
    EXPECT_EQ(view->ApplyIfModified(false), 0);
    EXPECT_EQ(Group()->GetLogicalOperator(), 1);
}

TEST_F(V53_FormView, CopiedRowsArePastedInOrderAfterTheSelectedRow)
{
    CV53_FormView* view = Show("高額商品");
    CGridCtrl* grid = Grid(view);
    for (int k = 0; k < 2; ++k) {
        Script::Click("c1");
        Click(view, "c1063");
    }
    const int rows = grid->GetRows() - 1;
    ASSERT_GE(rows, 3);
    // Taken before the paste, as row 2 is the first row copied.
    const QString second = grid->GetTextMatrix(2, 1) + grid->GetTextMatrix(2, 3);
    for (int r = 1; r <= rows; ++r)
        grid->SetIsSelected(r, r >= 2);
    view->OnCommand(57634);
    view->OnCommand(57637);
    // With 3 rows, rows 2 and 3 are copied and land after row 3: 5 rows in all, and row 4 repeats
    // row 2.
    EXPECT_EQ(grid->GetRows() - 1, rows + (rows - 1));
    EXPECT_EQ(grid->GetTextMatrix(rows + 1, 1) + grid->GetTextMatrix(rows + 1, 3), second);
}

TEST_F(V53_FormView, UserPath)
{
    CV53_FormView* view = Show("高額商品");
    ASSERT_NE(view, nullptr);
    Rename(view, "高額品");
    view->findChild<QRadioButton*>("c1023")->click(); // Or
    Click(view, "c1065");
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(Labelled("高額品"), 1);
    EXPECT_EQ(Labelled("高額商品"), 0);
    ASSERT_EQ(m_ui.App().GetDocument()->Save(m_job), 0);
    // The window that shows the file closes first: a start on a file that a shown window holds
    // brings that window forward instead.
    m_ui.Frame()->close();

    const QByteArray bytes = ReadAllBytes(m_job);
    ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
    // Skips the two bytes of the byte order mark and halves the rest, since a UTF-16 unit takes
    // two bytes: 102 bytes give 50 units.
    const QString saved = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(saved.contains("<if name=\"高額品\" contents=\"2\">"));
    EXPECT_FALSE(saved.contains("高額商品"));

    // A second application reads the job from disk, so nothing held in the first one's memory can
    // satisfy the checks.
    CUiTestApp again;
    ASSERT_TRUE(again.Start({m_job}));
    const auto found = again.Tree()->findItems("高額品", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    again.Click(found.front());
    auto* reopened = qobject_cast<CV53_FormView*>(again.Frame()->GetFormView());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->findChild<QLineEdit*>("c1153")->text(), "高額品");
    EXPECT_TRUE(reopened->findChild<QRadioButton*>("c1023")->isChecked());
}

// A click on a condition's row sets the frame's commands at once, with no menu opened between:
// Del asks about that condition, Ctrl+C copies it and Ctrl+V pastes it after the row clicked next.
// Cut acts on the name box: it follows the focus into it.
TEST_F(V53_FormView, TheKeysActOnTheRowJustClickedAndCutFollowsTheFocus)
{
    CV53_FormView* view = Show("高額商品");
    CGridCtrl* grid = Grid(view);
    const int rows = grid->GetRows();
    ASSERT_GE(rows, 2);
    CMainFrame* frame = m_ui.Frame();
    // A widget has keyboard focus only in the active window, and the checks below depend on focus.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // Reads the action's state as it stands, without refreshing it.
    auto enabled = [frame](int id) { return frame->GetCommandRouter()->Action(id)->isEnabled(); };
    const auto [viewport, at] = GridCell(*grid, 1, 1);
    ClickThroughWindow(viewport, at);
    EXPECT_TRUE(enabled(57634));
    EXPECT_TRUE(enabled(32836));
    EXPECT_FALSE(enabled(57635));
    QString shown;
    // No keeps the condition, so row 1 is still there to copy and the paste alone changes the row
    // count.
    Script::Answer(MessageAnswer::kNo, &shown);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("条件「") + grid->GetTextMatrix(1, 1))) << shown.toStdString();
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
    // Both counts include the header row, so one pasted condition adds exactly one.
    EXPECT_EQ(grid->GetRows(), rows + 1);
    EXPECT_EQ(grid->GetTextMatrix(2, 1), grid->GetTextMatrix(1, 1));

    auto* name = view->findChild<QLineEdit*>("c1153");
    // A mouse click moves the focus as a user would, and the command must follow with no further
    // call.
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_TRUE(enabled(57635));
}

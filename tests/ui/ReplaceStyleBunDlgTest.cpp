/*
 * Drives the find-and-replace dialog through the main window on a fresh example job and checks the
 * selection, the stored statement texts and the state of the buttons. A test shows a tree node,
 * opens the dialog, fills numbered pairs and presses buttons by object name, with the answer to a
 * possible message box queued before the click. Results are read from two places: the editor for
 * what is selected, and the document for what has been stored. The palette, the undo command and
 * the edit menu are tested against the same dialog.
 */
#include "dialogs/ReplaceStyleBunDlg.h"

#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/D5211_Page.h"
#include "dialogs/D5212_Page.h"
#include "dialogs/D521_Dialog.h"
#include "dialogs/ListBoxExt.h"
#include "model/KSX.h"
#include "model/M0602_StyleBun.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M09_Initial.h"
#include "prepare/E01_FindReplaceProc.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/MainFrm.h"
#include "views/StyleEditCtrl.h"
#include "views/StyleEditCtrlEx.h"
#include "views/TreeProcessView.h"
#include "views/V52_FormView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

// The stored form of a reference. The boxes and the editor show it as the name in parentheses: 分類
// is stored as a tag and displayed as (分類), so tests compare with one form or the other.
QString Tag(const QString& name) { return QStringLiteral("<C xF=\"%1\"/>").arg(name); }

// Gives every test its own application and job. The queue of scripted answers is shared static
// state, so it is emptied before the start, and a dialog that no script answered fails the test at
// its end.
class ReplaceStyleBunDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        m_job = m_ui.WriteExampleJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
    }
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    CMainFrame* Frame() const { return m_ui.Frame(); }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    // Reads the document, not the editor, so an edit still pending in the view has to be applied
    // before it shows here. The definition number must exist, as the result is used unchecked.
    QString Text(int definition) { return Doc()->m_pStyleDefinitions->FindStyleBun(definition)->GetText(); }
    // Null when the node shown has another kind of view, as after Show("ファイル").
    CV52_FormView* View() const { return qobject_cast<CV52_FormView*>(Frame()->GetFormView()); }
    QString ShownNode() const { return m_ui.Tree()->currentItem()->text(0); }
    QString Selected() const { return View()->Editor()->GetSelDisplayText(); }
    // Takes the first item whose label matches exactly, at any depth. The view is fetched after
    // the click because another node can bring another view.
    CV52_FormView* Show(const QString& label)
    {
        m_ui.Click(m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        return View();
    }
    CReplaceStyleBunDlg* Open()
    {
        Frame()->OnReplace();
        return Frame()->GetReplaceDlg();
    }
    static QPushButton* Button(CReplaceStyleBunDlg* dlg, const char* name) { return dlg->findChild<QPushButton*>(name); }
    // Pairs count from 0 and their check boxes are named from c1364 on, so pair 2 is c1366. The
    // box is clicked only when unchecked, since a click on a pair already in use would switch it
    // off.
    static void SetPair(CReplaceStyleBunDlg* dlg, int i, const QString& find, const QString& replace)
    {
        auto* use = dlg->findChild<QCheckBox*>(QStringLiteral("c%1").arg(1364 + i));
        if (!use->isChecked())
            use->click();
        dlg->FindBox(i)->SetStyleBunText(find);
        dlg->ReplaceBox(i)->SetStyleBunText(replace);
    }
    // Presses the button; a box it shows is answered and its text returned.
    static QString Press(CReplaceStyleBunDlg* dlg, const char* name, int answer = MessageAnswer::kOk)
    {
        QString shown;
        // Queued before the click, because a box would block inside click(). An empty return value
        // therefore means that no box appeared.
        Script::Answer(answer, &shown);
        Button(dlg, name)->click();
        if (shown.isEmpty())
            CDialogRunner::Reset(); // no box appeared: drop the unused answer
        ProcessQueued();
        return shown;
    }

    CUiTestApp m_ui;
    QString m_job;
};

// Makes the window the active one, as a click on it does, and waits until it is.
bool Activate(QWidget* window)
{
    window->activateWindow();
    // Waits about one second at most, 100 turns of 10 ms, so a window that is not activated fails
    // the test instead of hanging it.
    for (int i = 0; i < 100 && QApplication::activeWindow() != window; ++i)
        QTest::qWait(10);
    return QApplication::activeWindow() == window;
}

const QString kNotFound = QStringLiteral("指定の文字列は見つかりません。");

} // namespace

TEST_F(ReplaceStyleBunDlg, WithoutAFindTextOnlyReplaceAllWorksAndReportsNotFound)
{
    Show("商品名");
    CReplaceStyleBunDlg* dlg = Open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    for (bool pairInUse : {false, true}) { // no pair, then a pair whose find text is empty
        if (pairInUse)
            SetPair(dlg, 0, QString(), QStringLiteral("x"));
        EXPECT_FALSE(Button(dlg, "c1373")->isEnabled());
        EXPECT_FALSE(Button(dlg, "c1374")->isEnabled());
        EXPECT_FALSE(Button(dlg, "c1375")->isEnabled());
        ASSERT_TRUE(Button(dlg, "c1376")->isEnabled());
        EXPECT_EQ(Press(dlg, "c1376"), kNotFound);
        EXPECT_TRUE(dlg->isVisible());
    }
    // The answer given to the message box decides what happens to the dialog: OK left it open
    // above.
    EXPECT_EQ(Press(dlg, "c1376", MessageAnswer::kCancel), kNotFound);
    EXPECT_FALSE(dlg->isVisible()); // Cancel hides it as close does
    EXPECT_FALSE(Doc()->m_bModified);
}

TEST_F(ReplaceStyleBunDlg, ReplaceIsEnabledByAFindThatSelectedAndDisabledByAnyChange)
{
    CV52_FormView* view = Show("商品名");
    CReplaceStyleBunDlg* dlg = Open();
    SetPair(dlg, 0, QStringLiteral("商品"), QStringLiteral("品"));
    // No box means the find succeeded.
    EXPECT_EQ(Press(dlg, "c1374"), QString());
    EXPECT_EQ(Selected(), "商品"); // in <P s="商品">, never inside the tag of the column 商品名
    EXPECT_EQ(View(), view);
    EXPECT_TRUE(Button(dlg, "c1375")->isEnabled());
    EXPECT_FALSE(dlg->IsBusy());

    QTest::keyClicks(dlg->FindBox(0), "x"); // typing in a find box
    EXPECT_FALSE(Button(dlg, "c1375")->isEnabled());
    dlg->FindBox(0)->SetStyleBunText(QStringLiteral("商品"));
    Press(dlg, "c1374");
    ASSERT_TRUE(Button(dlg, "c1375")->isEnabled());
    // Replace acts on the match a find selected, so once the selection has moved the button must
    // go off until the next find.
    view->SetEditSel(0, 0); // moving the editor's selection
    EXPECT_FALSE(Button(dlg, "c1375")->isEnabled());

    // Without the statement view the buttons do nothing; replace stays enabled after its click.
    Press(dlg, "c1374");
    Show("ファイル");
    EXPECT_EQ(Press(dlg, "c1375"), QString());
    EXPECT_TRUE(Button(dlg, "c1375")->isEnabled());
    EXPECT_EQ(Press(dlg, "c1376"), QString());
    EXPECT_FALSE(Doc()->m_bModified);
}

TEST_F(ReplaceStyleBunDlg, FindsWrapRoundInRangeOneAndStayInTheStatementInRangeThree)
{
    CReplaceStyleBunDlg* dlg = Open();
    SetPair(dlg, 0, QStringLiteral("★"), QString());
    Show("入数");
    // The start is 入数 and the only ★ is in definition 4, so this find succeeds only by wrapping
    // round.
    EXPECT_EQ(Press(dlg, "c1374"), QString()); // past the last statement to the first ones
    EXPECT_EQ(ShownNode(), "価格（高額）");
    EXPECT_EQ(Selected(), "★");

    View()->SetEditSel(-1, -1); // the only match lies before the caret: round to this statement's start
    EXPECT_EQ(Press(dlg, "c1374"), QString());
    EXPECT_EQ(ShownNode(), "価格（高額）");
    EXPECT_EQ(Selected(), "★");

    Show("入数");
    dlg->findChild<QRadioButton*>("c1372")->click();
    // The same start and find text as in the first search, but range three does not leave 入数, so
    // the ★ elsewhere is not found and replace all leaves it alone.
    EXPECT_EQ(Press(dlg, "c1374"), kNotFound);
    EXPECT_EQ(ShownNode(), "入数");
    EXPECT_EQ(Press(dlg, "c1376"), kNotFound);
    EXPECT_EQ(Text(4).count("★"), 1);
}

TEST_F(ReplaceStyleBunDlg, ADirectionChangeRebuildsTheEngineAndARangeChangeWaitsForTheNextFind)
{
    // 分類見出し shows "<P s="分類見出し">(分類)　(分類英名)</P>": two "<" outside references.
    Show("分類見出し");
    CReplaceStyleBunDlg* dlg = Open();
    SetPair(dlg, 0, QStringLiteral("<"), QStringLiteral("["));
    // The first find takes the "<" at offset 0, the second the one that opens "</P>", at offset 24
    // of the text above. That is why start must be greater than 0 before the search turns upward.
    Press(dlg, "c1374");
    CE01_FindReplaceProc* engine = Frame()->GetFindReplaceProc();
    Press(dlg, "c1374");
    EXPECT_EQ(Frame()->GetFindReplaceProc(), engine); // nothing changed: the same engine
    int start = 0, end = 0;
    View()->GetEditSel(start, end);
    ASSERT_GT(start, 0);
    EXPECT_EQ(ShownNode(), "分類見出し");

    Press(dlg, "c1373"); // up: back to the first "<", not on to the next statement
    View()->GetEditSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(ShownNode(), "分類見出し");

    // Fetched again because the change of direction replaced the engine; the old pointer must not
    // be used for the comparison.
    engine = Frame()->GetFindReplaceProc();
    dlg->findChild<QRadioButton*>("c1372")->click();
    EXPECT_TRUE(Button(dlg, "c1375")->isEnabled());
    EXPECT_EQ(Frame()->GetFindReplaceProc(), engine);
}

TEST_F(ReplaceStyleBunDlg, ReplaceAllCountsEveryReplacementAndVisitsASharedDefinitionOnce)
{
    Show("商品名");
    CReplaceStyleBunDlg* dlg = Open();
    SetPair(dlg, 0, QStringLiteral("細線"), QStringLiteral("太線")); // 区切り線 and its shortcut
    SetPair(dlg, 2, Tag("価格表示"), Tag("税込価格"));             // a reference, in two statements
    // One 細線 in definition 1, counted once although a shortcut shows it too, plus one 価格表示 in each
    // of definitions 4 and 5: 1 + 2 = 3.
    EXPECT_EQ(Press(dlg, "c1376"), "3件の置換を行いました。");
    EXPECT_TRUE(Text(1).contains("太線"));
    EXPECT_FALSE(Text(1).contains("太線太線"));
    EXPECT_TRUE(Text(4).contains(Tag("税込価格")) && Text(5).contains(Tag("税込価格")));
    EXPECT_TRUE(Doc()->m_bModified);

    // Replace one: the match found is replaced and the next one selected, in the next statement
    // (the edited view is applied without a question here).
    Doc()->m_pInitial->m_ShowDialog.SetConfirmation(0);
    SetPair(dlg, 0, Tag("税込価格"), Tag("本体価格"));
    dlg->findChild<QCheckBox*>("c1366")->click(); // pair 3 out of use
    Show("価格（高額）");
    Press(dlg, "c1374");
    EXPECT_EQ(Selected(), "(税込価格)");
    // Leaving 価格（高額） for the next match stores its edit, so Text(4) already has the new tag. The
    // second replace changes 価格, finds nothing further and stays there, so Text(5) needs
    // ApplyIfModified first.
    EXPECT_EQ(Press(dlg, "c1375"), QString());
    EXPECT_EQ(ShownNode(), "価格");
    EXPECT_EQ(Selected(), "(税込価格)");
    EXPECT_TRUE(Text(4).contains(Tag("本体価格")));
    EXPECT_EQ(Press(dlg, "c1375"), kNotFound);
    View()->ApplyIfModified(false);
    EXPECT_TRUE(Text(5).contains(Tag("本体価格")));
}

TEST_F(ReplaceStyleBunDlg, HideAndShowKeepThePairsAndTheRange)
{
    Show("商品名");
    CReplaceStyleBunDlg* dlg = Open();
    SetPair(dlg, 1, Tag("分類"), QStringLiteral("x"));
    dlg->findChild<QRadioButton*>("c1371")->click();
    Button(dlg, "c1377")->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(Open(), dlg);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->findChild<QCheckBox*>("c1365")->isChecked());
    EXPECT_EQ(dlg->FindBox(1)->GetDisplayText(), "(分類)");
    EXPECT_TRUE(dlg->findChild<QRadioButton*>("c1371")->isChecked());
    const CFindReplaceSettings settings = dlg->Settings();
    // Settings lists the pairs in use and not the rows: the second row is the only one checked, so
    // it comes out at index 0.
    ASSERT_EQ(settings.pairs.size(), 1u);
    EXPECT_EQ(settings.pairs[0].findStored, Tag("分類"));
    EXPECT_EQ(settings.range, 2);
}

TEST_F(ReplaceStyleBunDlg, UndoSwitchesEveryStatementOfARunBackAndForth)
{
    Show("商品名");
    CReplaceStyleBunDlg* dlg = Open();
    SetPair(dlg, 0, QStringLiteral("細線"), QStringLiteral("太線"));
    SetPair(dlg, 1, Tag("価格表示"), Tag("税込"));
    // Copies of definitions 1, 4 and 5 in that order; the indexes below follow it.
    const QString before[] = {Text(1), Text(4), Text(5)};
    Press(dlg, "c1376");
    const QString after[] = {Text(1), Text(4), Text(5)};
    ASSERT_NE(after[0], before[0]);
    // One command both undoes and redoes: the first call in a round restores the old texts, the
    // second brings the new ones back. The second round shows that the switch can be repeated.
    // View() is asked anew each time because the command moves to another node.
    for (int round = 0; round < 2; ++round) {
        View()->Editor()->setFocus();
        View()->OnCommand(57643);
        EXPECT_EQ(Text(1), before[0]);
        EXPECT_EQ(Text(4), before[1]);
        EXPECT_EQ(Text(5), before[2]);
        EXPECT_EQ(ShownNode(), "商品名"); // where the run started
        View()->Editor()->setFocus();
        View()->OnCommand(57643);
        EXPECT_EQ(Text(1), after[0]);
        EXPECT_EQ(Text(5), after[2]);
        EXPECT_EQ(ShownNode(), "区切り線"); // the last statement the run replaced in
        EXPECT_EQ(Selected(), "太線");
    }
}

TEST_F(ReplaceStyleBunDlg, ThePaletteInsertsIntoTheCurrentBoxUntilTheDialogsOwnControlTakesTheFocus)
{
    Show("商品名");
    CReplaceStyleBunDlg* dlg = Open();
    Frame()->OnPalette();
    CD521_Dialog* palette = Frame()->GetPalette();
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(Activate(dlg));
    // The palette must already point at the dialog here, otherwise its insert button would not
    // reach the find box.
    EXPECT_EQ(palette->GetInsertTarget(), 2);
    dlg->findChild<QCheckBox*>("c1364")->click(); // in use: the focus goes to its find box
    EXPECT_EQ(dlg->CurrentBox(), dlg->FindBox(0));

    ASSERT_TRUE(Activate(palette)); // another window: the box stays current
    EXPECT_EQ(dlg->CurrentBox(), dlg->FindBox(0));
    palette->findChild<QTabWidget*>("c1032")->setCurrentIndex(1);
    palette->ProcessedPage()->List()->setCurrentRow(0);
    palette->findChild<QPushButton*>("c1305")->click();
    EXPECT_EQ(dlg->FindBox(0)->GetDisplayText(), "(価格表示)");
    EXPECT_EQ(dlg->Settings().pairs.at(0).findStored, Tag("価格表示"));
    // The keys go on in the box, after the reference.
    for (int i = 0; i < 200 && QApplication::focusWidget() != dlg->FindBox(0); ++i)
        QTest::qWait(10);
    ASSERT_EQ(QApplication::focusWidget(), dlg->FindBox(0));
    EXPECT_EQ(dlg->FindBox(0)->textCursor().position(), QString("(価格表示)").size());
    QTest::keyClick(dlg->FindBox(0), Qt::Key_X);
    EXPECT_EQ(dlg->FindBox(0)->GetDisplayText(), "(価格表示)x");
    // Takes away the typed x and leaves the reference before it whole.
    QTest::keyClick(dlg->FindBox(0), Qt::Key_Backspace);
    EXPECT_EQ(dlg->FindBox(0)->GetDisplayText(), "(価格表示)");

    ASSERT_TRUE(Activate(dlg));
    dlg->findChild<QCheckBox*>("c1365")->setFocus(); // the dialog's own check box
    EXPECT_EQ(dlg->CurrentBox(), nullptr);
    // With no current box the insert has no destination, so the find box keeps its single
    // reference.
    palette->findChild<QPushButton*>("c1305")->click();
    EXPECT_EQ(dlg->FindBox(0)->GetDisplayText(), "(価格表示)");
}

// One session from start to end: open by shortcut, insert from the palette, replace all, undo,
// redo, save, then load the job in a second application to prove that the new texts reached the
// file.
TEST_F(ReplaceStyleBunDlg, UserPath)
{
    Show("商品名");
    ASSERT_TRUE(Activate(Frame()));
    QTest::keyClick(Frame(), Qt::Key_H, Qt::ControlModifier);
    CReplaceStyleBunDlg* dlg = Frame()->GetReplaceDlg();
    ASSERT_NE(dlg, nullptr);
    Frame()->GetCommandRouter()->Action(32806)->trigger();
    CD521_Dialog* palette = Frame()->GetPalette();
    ASSERT_NE(palette, nullptr);
    ProcessQueued();

    ASSERT_TRUE(Activate(dlg));
    ASSERT_EQ(palette->GetInsertTarget(), 2);
    dlg->findChild<QCheckBox*>("c1364")->click();
    palette->findChild<QTabWidget*>("c1032")->setCurrentIndex(1);
    palette->ProcessedPage()->List()->setCurrentRow(0); // 価格表示
    palette->findChild<QPushButton*>("c1305")->click();
    dlg->ReplaceBox(0)->setFocus();
    QTest::keyClicks(dlg->ReplaceBox(0), "price");
    // The reference occurs once in each of definitions 4 and 5, hence 2.
    EXPECT_EQ(Press(dlg, "c1376"), "2件の置換を行いました。");
    const QString replaced = Text(5);
    ASSERT_TRUE(replaced.startsWith("price"));

    CStyleEditCtrlEx* editor = View()->Editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Text(4).contains(Tag("価格表示")) && Text(5).contains(Tag("価格表示")));
    // Fetched again, since the undo can change the statement shown and with it the editor.
    editor = View()->Editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(5), replaced);
    EXPECT_TRUE(Text(4).contains("price"));

    ASSERT_EQ(Doc()->Save(m_job), 0);
    View()->ApplyIfModified(false);
    // Cleared so that closing the window does not ask about changes; a question without a scripted
    // answer would fail in TearDown.
    Doc()->m_bModified = false;
    Frame()->close();
    CUiTestApp again;
    ASSERT_TRUE(again.Start({m_job}));
    const CM06_StyleDefinitions& definitions = *again.App().GetDocument()->m_pStyleDefinitions;
    EXPECT_EQ(definitions.FindStyleBun(5)->GetText(), replaced);
    EXPECT_FALSE(definitions.FindStyleBun(4)->GetText().contains(Tag("価格表示")));
}

TEST_F(ReplaceStyleBunDlg, EditCommandsActOnTheCurrentBoxOnly)
{
    Show("商品名");
    CReplaceStyleBunDlg* dlg = Open();
    ASSERT_TRUE(Activate(dlg));
    SetPair(dlg, 0, QStringLiteral("a") + Tag("分類") + "b", QString());
    dlg->FindBox(0)->setFocus();
    ASSERT_EQ(dlg->CurrentBox(), dlg->FindBox(0));
    // Emitted by hand because the actions get their enabled state when the menu is about to open.
    emit dlg->EditMenu()->aboutToShow();
    EXPECT_FALSE(dlg->EditAction(57634)->isEnabled()); // no selection: no copy, no cut
    dlg->FindBox(0)->SelectRange(0, 2); // "a(": ends inside the reference
    // The range would split the reference, so the text stays as it was.
    dlg->EditAction(57635)->trigger();
    EXPECT_EQ(dlg->FindBox(0)->GetDisplayText(), "a(分類)b");
    // In "a(分類)b" the characters count from 0, which puts ")" at 4 and the caret inside the
    // reference. The reference goes as one unit, leaving "ab" on display and in the stored text.
    dlg->FindBox(0)->SelectRange(4, 4); // before ")": Delete takes the whole reference
    dlg->EditAction(32836)->trigger();
    EXPECT_EQ(dlg->FindBox(0)->GetDisplayText(), "ab");
    EXPECT_EQ(dlg->Settings().pairs.at(0).findStored, "ab");

    dlg->findChild<QPushButton*>("c1377")->setFocus(); // the dialog's own button: no current box
    ASSERT_EQ(dlg->CurrentBox(), nullptr);
    // Neither command may fall back to the box that was current before, so "ab" survives both.
    dlg->EditAction(57642)->trigger();
    dlg->EditAction(32836)->trigger();
    EXPECT_EQ(dlg->FindBox(0)->GetDisplayText(), "ab");
}

/*
 * Triggers the main frame's commands by number and checks what follows: the current tree step, the
 * shown view, the focus, the options page and the opening of a manual. The tests that need a
 * window start a CUiTestApp and act on its frame, tree and settings. Answers to dialogs are queued
 * in CDialogRunner before the trigger, because a dialog may need its answer before the trigger
 * returns. The fixture empties that shared queue before a test and checks it afterwards.
 */
#include "core/StringTable.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/D722_Dialog.h"
#include "model/KSX.h"
#include "tests/support/UiTestSupport.h"
#include "views/FormViewStandIn.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class FrameCommands : public ::testing::Test {
protected:
    void SetUp() override { CDialogRunner::Reset(); }
    // The two checks cover opposite mistakes: a dialog without a script is listed as unhandled,
    // and an expected dialog that did not open leaves its script pending.
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
        EXPECT_EQ(CDialogRunner::PendingScripts(), 0);
    }
};

// Looks the action up by object name, so id 32850 means "command32850" at any depth below the
// frame. An unknown id gives null, and callers use the result directly.
QAction* Command(CMainFrame* frame, int id) { return frame->findChild<QAction*>(QStringLiteral("command%1").arg(id)); }

// A view whose edits fail their check: the frame must stay on it.
class CRefusingView : public CFormViewBase {
public:
    // Modified from the start: with the flag down ApplyIfModified returns 0 without asking or
    // checking, and the frame would be free to leave.
    CRefusingView(EFormView kind, const SFormViewContext& context) : CFormViewBase(kind, context) { SetModified(true); }

protected:
    int CheckBeforeApply() override { return 1; }
};
} // namespace

TEST_F(FrameCommands, ProcessMenuSelectsItsStepAndFocusesTheTree)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start({ui.WriteExampleJob()}));
    CMainFrame* frame = ui.Frame();
    QApplication::setActiveWindow(frame);
    // The ids have a gap: the style step is 32884, not 32854, so they cannot be computed from the
    // step's position.
    const struct {
        int id;
        CTreeProcessView::FixedItem item;
        const char* view;
    } table[] = {
        {32847, CTreeProcessView::kInputFile, "CV13_FormView"}, {32848, CTreeProcessView::kSample, "CV11_FormView"},
        {32849, CTreeProcessView::kAutoGenerate, "CV12_FormView"}, {32850, CTreeProcessView::kExtract, "CV31_FormView"},
        {32851, CTreeProcessView::kSort, "CV41_FormView"}, {32852, CTreeProcessView::kNewFieldList, "CV21_FormView"},
        {32853, CTreeProcessView::kTestAllField, "CV22_FormView"}, {32884, CTreeProcessView::kStyle, "CV50_FormView"},
        {32855, CTreeProcessView::kTestRun, "CV61_FormView"}, {32856, CTreeProcessView::kBatchRun, "CV62_FormView"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.id);
        // Moves the focus off the tree first; otherwise the focus left there by the previous row
        // would satisfy the last check.
        frame->GetFormViewPane()->setFocus();
        ASSERT_TRUE(Command(frame, row.id)->isEnabled());
        Command(frame, row.id)->trigger();
        ProcessQueued();
        EXPECT_EQ(ui.Tree()->currentItem(), ui.Tree()->GetFixedItem(row.item));
        EXPECT_EQ(frame->GetFormView()->ClassName(), row.view);
        EXPECT_TRUE(ui.Tree()->hasFocus());
    }
    // The silent commands select without taking the focus.
    frame->GetFormViewPane()->setFocus();
    Command(frame, 32834)->trigger();
    EXPECT_EQ(ui.Tree()->currentItem(), ui.Tree()->GetFixedItem(CTreeProcessView::kBatchRun));
    Command(frame, 32833)->trigger();
    EXPECT_EQ(ui.Tree()->currentItem(), ui.Tree()->GetFixedItem(CTreeProcessView::kTestRun));
    EXPECT_FALSE(ui.Tree()->hasFocus());
}

// F6 from the tree gives the focus to the shown view's first control, never to the view itself,
// where typed keys would be lost; F6 again goes back to the tree.
TEST_F(FrameCommands, NextPaneFocusesTheViewsFirstControl)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start({ui.WriteExampleJob()}));
    CMainFrame* frame = ui.Frame();
    frame->activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so the
    // checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    for (const int id : {32847, 32851, 32852, 32884, 32856}) {
        SCOPED_TRACE(id);
        Command(frame, id)->trigger(); // selects the step and focuses the tree
        ProcessQueued();
        ASSERT_TRUE(ui.Tree()->hasFocus());
        Command(frame, 57680)->trigger();
        QWidget* focused = QApplication::focusWidget();
        CFormViewBase* view = frame->GetFormView();
        ASSERT_NE(focused, nullptr);
        EXPECT_NE(focused, view);
        EXPECT_TRUE(view->isAncestorOf(focused));
        // setFocus can also put the focus on a widget whose policy is NoFocus, so the policy is
        // checked separately.
        EXPECT_NE(focused->focusPolicy(), Qt::NoFocus);
        Command(frame, 57680)->trigger();
        EXPECT_TRUE(ui.Tree()->hasFocus());
    }
}

TEST_F(FrameCommands, AProcessCommandWhileTheViewRefusesKeepsTheStep)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start({ui.WriteExampleJob()}));
    CMainFrame* frame = ui.Frame();
    QApplication::setActiveWindow(frame);
    frame->SetViewFactory([](EFormView kind, const SFormViewContext& context) -> CFormViewBase* {
        if (kind == EFormView::V31)
            return new CRefusingView(kind, context);
        return new CFormViewStandIn(kind, context);
    });
    Command(frame, 32850)->trigger();
    QTreeWidgetItem* extract = ui.Tree()->GetFixedItem(CTreeProcessView::kExtract);
    ASSERT_EQ(ui.Tree()->currentItem(), extract);
    frame->GetFormViewPane()->setFocus();
    // Queued before the trigger, since the question comes while the frame tries to leave. The
    // click agrees to apply, CheckBeforeApply returns 1, and the extract step stays current
    // instead of the sort step.
    Script::Click(QStringLiteral("c6")); // apply: the check fails
    Command(frame, 32851)->trigger();
    ProcessQueued();
    EXPECT_EQ(ui.Tree()->currentItem(), extract);
    EXPECT_TRUE(ui.Tree()->hasFocus());
    // With the flag down, whatever the frame still does with this view can neither ask nor be
    // refused.
    frame->GetFormView()->SetModified(false);
}

TEST_F(FrameCommands, OptionsOpenOnTheirPage)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    // Four consecutive ids map to the tab index: 32858 opens page 0 and 32860 opens page 2.
    for (int page = 0; page < 4; ++page) {
        int shown = -1;
        // Runs inside the trigger, while the dialog is open, so capturing a local by reference is
        // fine. The click closes the dialog and lets the trigger return; shown stays -1 if no
        // dialog came.
        CDialogRunner::Push([&shown](QDialog& dlg) {
            shown = dlg.findChild<QTabWidget*>("c1029")->currentIndex();
            dlg.findChild<QPushButton*>("c2")->click();
        });
        ASSERT_TRUE(Command(frame, 32858 + page)->isEnabled());
        Command(frame, 32858 + page)->trigger();
        EXPECT_EQ(shown, page);
    }
    // OK with a new palette setting reaches the style sheet.
    CDialogRunner::Push([](QDialog& dlg) {
        dlg.findChild<QAbstractButton*>("c1343")->click();
        dlg.findChild<QPushButton*>("c1")->click();
    });
    Command(frame, 32861)->trigger();
    EXPECT_EQ(ui.App().GetDocument()->m_pInitial->m_ShowDialog.GetFieldPalette(), 2);
}

TEST_F(FrameCommands, AManualOpensOrTheMessageSaysWhyNot)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    CZWTINI* ini = ui.App().GetINI();
    ASSERT_TRUE(QFileInfo(ini->GetHelpGuide()).isAbsolute());
    ASSERT_TRUE(WriteAllBytes(ini->GetHelpGuide(), "<html>guide</html>"));
    ASSERT_TRUE(WriteAllBytes(ini->GetHelpReference(), "<html>reference</html>"));
    // Copied now because the loop below overwrites both settings.
    const QString guide = ini->GetHelpGuide(), reference = ini->GetHelpReference();
    const QString missing = ui.Home().FilePath("none/manual.html");
    // Builds the expected box text from the string table: XXXX becomes the path, YYYY the manual's
    // name, and line ends become plain \n to match the shown text.
    const auto text = [](int id, const QString& path, const QString& name = QString()) {
        return CStringTable::Load(id).replace("XXXX", path).replace("YYYY", name).replace("\r\n", "\n");
    };
    const struct {
        const char* what;
        int command;
        QString path;
        int opened; // what the desktop's opener answers
        QString shown; // empty: opened without a box
    } cases[] = {
        {"guide opened", 32873, guide, 0, {}},
        {"reference opened", 32886, reference, 0, {}},
        {"guide missing", 32873, missing, 0, text(291, missing)},
        {"reference missing", 32886, missing, 0, text(293, missing)},
        {"no program for the guide", 32873, guide, 1, text(1063, guide, "ユーザーズガイド")},
        {"no program for the reference", 32886, reference, 1, text(1063, reference, "リファレンス")},
    };
    for (const auto& c : cases) {
        ini->SetText(c.command == 32873 ? CZWTINI::kHelpGuide : CZWTINI::kHelpReference, c.path);
        QStringList opened;
        // Replaces the desktop's opener with one that notes the path and answers at once, so the
        // box, if there is one, has been answered when the trigger returns.
        frame->SetDocumentOpener([&](const QString& path) {
            opened << path;
            return c.opened;
        });
        QString shown;
        if (!c.shown.isEmpty())
            Script::Answer(MessageAnswer::kOk, &shown);
        Command(frame, c.command)->trigger();
        EXPECT_EQ(shown, c.shown) << c.what;
        // The condition reads as (no box or opener failed). A missing file expects an empty list,
        // because the frame reports it without calling the opener; a failing opener still expects
        // the path once.
        EXPECT_EQ(opened, c.shown.isEmpty() || c.opened ? QStringList(c.path) : QStringList()) << c.what;
    }
    EXPECT_EQ(CDialogRunner::PendingScripts(), 0);

    // The desktop's own opener: the window goes on while it runs, and its result counts, not its
    // start.
    frame->SetDocumentOpener(nullptr);
    ini->SetText(CZWTINI::kHelpGuide, guide);
    for (const int exitCode : {0, 3}) {
        CFakeDesktopOpener opener(exitCode);
        QString shown;
        if (exitCode != 0)
            Script::Answer(MessageAnswer::kOk, &shown);
        Command(frame, 32873)->trigger();
        // Even for exit code 3 there is no box yet: the trigger returns before the opener has
        // ended, and the message follows once its exit code is known.
        EXPECT_TRUE(shown.isEmpty()) << exitCode;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.Opened().isEmpty(); }, 10000)) << exitCode;
        EXPECT_EQ(opener.Opened(), guide);
        if (exitCode != 0)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000));
        else
            QTest::qWait(200); // the opener's end arrives; no box
        EXPECT_EQ(shown, exitCode ? text(1063, guide, "ユーザーズガイド") : QString()) << exitCode;
        EXPECT_EQ(CDialogRunner::PendingScripts(), 0);
    }
}

TEST_F(FrameCommands, ShippedManualsAreWhereTheSettingsSay)
{
    // Reads the settings in the build directory instead of a test home, so the paths checked are
    // those delivered with the program.
    CZWTINI installed(QStringLiteral(ZWT_BUILD_DIR));
    ASSERT_EQ(installed.ReadINI(), 0);
    for (const QString& path : {installed.GetHelpGuide(), installed.GetHelpReference()}) {
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_TRUE(ReadAllBytes(path).contains("<html"));
    }
}

/*
 * Runs the program's start, its main and progress windows, its boxes and its clipboard on real Qt
 * widgets and checks what a user would see. The tests either build a CZWTApp by hand, giving it
 * the Qt services before InitInstance, or leave that to CUiTestApp. A modal question met on the
 * way is answered by a script queued in CDialogRunner, so the script has to be pushed before the
 * call that opens the dialog. ExitInstance gives 100 after a good start and after a failed one
 * alike.
 */
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "dialogs/AboutDlg.h"
#include "model/KSX.h"
#include "platform/FileReason.h"
#include "tests/support/TestEnv.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/ProgressDlg.h"
#include "views/QtClipboardService.h"
#include "views/QtServices.h"
#include "views/TreeProcessView.h"
#include "dialogs/DialogRunner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QScreen>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
// The app takes ownership; the returned pointer only borrows and must not be used once the app is
// gone.
CQtServices* InstallQtServices(CZWTApp& app)
{
    auto services = std::make_unique<CQtServices>();
    // Taken before the move, which leaves `services` null.
    CQtServices* raw = services.get();
    app.SetServices(std::move(services));
    return raw;
}
} // namespace

TEST(StartUpUi, InteractiveStartOpensAnUntitledMainWindow)
{
    // Declared before the app, so the home and the temporary folder are destroyed after it.
    CTestHome home;
    QTemporaryDir dir;
    CZWTApp app;
    // Replaced before InitInstance, so that the start works on a list in the temporary folder.
    app.SetRecentFileList(CRecentFileList(dir.filePath("recent.ini")));
    CQtServices* services = InstallQtServices(app);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = services->MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ZWT - 新規1"));
    // 800 x 600, wider where a form view needs it (the walk of every view checks that each fits),
    // never beyond the screen.
    EXPECT_EQ(frame->size(), frame->FirstSize());
    EXPECT_EQ(frame->height(), 600);
    EXPECT_GE(frame->width(), 800);
    EXPECT_LE(frame->width(), frame->screen()->availableGeometry().width());
    EXPECT_EQ(frame->GetSplitter()->count(), 2);
    // The steps of a job, with the empty document's flow.
    EXPECT_EQ(frame->GetTreeView()->topLevelItemCount(), 1);
    // Ten pixels less than kTreeWidth still pass, and so does a wider pane.
    EXPECT_GE(frame->GetSplitter()->sizes().first(), CMainFrame::kTreeWidth - 10);

    // A second untitled window counts on from the highest number shown.
    CMainFrame second;
    second.show();
    // A null name asks for an untitled title. The first window shows 新規1, so this one becomes 新規2.
    second.SetFrameTitle(QString());
    EXPECT_EQ(second.windowTitle(), QStringLiteral("ZWT - 新規2"));
    // Set by hand to leave a gap: the titles shown are now 7 and 2, so the next number is 8, not
    // the free 3.
    frame->setWindowTitle(QStringLiteral("ZWT - 新規7"));
    second.SetFrameTitle(QString());
    EXPECT_EQ(second.windowTitle(), QStringLiteral("ZWT - 新規8"));
    EXPECT_EQ(app.ExitInstance(), 100);
}

// The window never ends itself: cancel is a flag for the running work to read, and the window
// stays up until its owner takes it down.
TEST(StartUpUi, ProgressWindowIsModalAndCancelOnlySetsTheFlag)
{
    QWidget owner;
    owner.show();
    // Main range 0 to 3 in steps of 1, so a single StepMain gives position 1 and the counter "( 1
    // / 3 )".
    CProgressDlg dlg(&owner, "title", "text", 0, 3, 1);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("処理中...「title」"));
    dlg.StepMain();
    EXPECT_EQ(dlg.ShownCounter(), "( 1 / 3 )");
    EXPECT_EQ(dlg.ShownPosition(), 1);
    dlg.SetSub("sub", 0, 4, 1);
    dlg.StepSub();
    EXPECT_EQ(dlg.ShownSubText(), "sub");
    EXPECT_EQ(dlg.ShownSubPosition(), 1);

    // Return usually presses a dialog's default button; here it must neither cancel the work nor
    // close the window.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsCancelled());

    dlg.findChild<QPushButton*>("m_cancel")->click();
    EXPECT_TRUE(dlg.IsCancelled());
    EXPECT_TRUE(dlg.isVisible());
    // A close request is refused too, even after the cancel.
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
}

// The same close() is tried twice, so the progress window is the only thing that differs between
// the refusal and the success.
TEST(StartUpUi, MainWindowRefusesToCloseDuringProgress)
{
    QTemporaryDir dir;
    CZWTApp app(dir.path());
    CQtServices* services = InstallQtServices(app);
    ASSERT_TRUE(services->CreateMainFrame());
    app.ShowProgress("t", "x", 0, 1, 1);
    // Makes sure the app shows the Qt progress window; the cast also gives null if there is no
    // progress at all.
    ASSERT_NE(dynamic_cast<CProgressDlg*>(app.GetProgress()), nullptr);
    services->MainFrame()->close();
    EXPECT_TRUE(services->MainFrame()->isVisible());
    app.CloseProgress();
    services->MainFrame()->close();
    EXPECT_FALSE(services->MainFrame()->isVisible());
}

TEST(StartUpUi, MessageBoxReturnsThePressedButton)
{
    QTemporaryDir dir;
    CZWTApp app(dir.path());
    InstallQtServices(app);
    // Each `press` has to be a button that the box of its `type` offers, because
    // QMessageBox::button returns null for others.
    const struct {
        unsigned type;
        QMessageBox::StandardButton press;
        int answer;
    } cases[] = {
        {MessageType::kYesNo, QMessageBox::No, MessageAnswer::kNo},
        {MessageType::kYesNoCancel, QMessageBox::Cancel, MessageAnswer::kCancel},
        {MessageType::kOkCancel, QMessageBox::Ok, MessageAnswer::kOk},
    };
    for (const auto& c : cases) {
        QString shownText;
        // The script holds references to `c` and `shownText`, so it must run within this pass of
        // the loop. It does, as the alert below opens its box while being constructed.
        CDialogRunner::Push([&](QDialog& dlg) {
            auto* box = qobject_cast<QMessageBox*>(&dlg);
            // An ASSERT in a lambda leaves only the lambda, not the test.
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            box->button(c.press)->click();
        });
        // The last argument replaces XXXX and the CR LF becomes a plain LF, so "a XXXX\r\nb" is
        // shown as "a x\nb".
        CMessageAlert alert(nullptr, "a XXXX\r\nb", "cap", c.type, "x");
        EXPECT_EQ(alert.m_nResult, c.answer);
        EXPECT_EQ(shownText, "a x\nb");
    }
}

TEST(StartUpUi, AboutBoxShowsTheVersion)
{
    CAboutDlg dlg("1.0.2008.0305");
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("バージョン情報 ZWT"));
    EXPECT_EQ(dlg.VersionText(), "Version 1.0.2008.0305");
    dlg.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the dialog, so the test doesn't depend on which window has the keyboard
    // focus.
    QApplication::sendEvent(&dlg, &escape);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(StartUpUi, InteractiveStartOpensTheNamedStyleSheet)
{
    CTestHome home;
    QTemporaryDir dir;
    const QString ksx = dir.filePath("job.ksx");
    CZWTApp app;
    ASSERT_EQ(CKSX().Save(ksx), 0); // a real, empty style sheet
    app.SetRecentFileList(CRecentFileList(dir.filePath("recent.ini")));
    CQtServices* services = InstallQtServices(app);
    // Quoted as on a command line. The title and the recent list below hold the path without the
    // quotes.
    app.SetCommandLine({"\"" + ksx + "\""});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(services->MainFrame()->windowTitle(), "ZWT - " + ksx);
    EXPECT_EQ(app.GetRecentFileList().Entries(), QStringList({ksx}));
    EXPECT_EQ(app.GetProgress(), nullptr);
}

// A cancel while the file named at start opens ends the program normally, logged as a cancel: the window, which
// shows the document, goes before it, and the instance's entry in the runtime folder goes too.
TEST(StartUpUi, ACancelWhileTheNamedFileOpensEndsTheProgram)
{
    // Lives outside the block, because the files are looked up again after the app has been
    // destroyed.
    QString entry;
    {
        CUiTestApp ui;
        const QString job = ui.WriteExampleJob();
        // Arranged before Start, since the file is opened within that call.
        CancelOnceShown(ui.App());
        EXPECT_FALSE(ui.Start({job}));
        // Logged as the user's cancel, not as an error.
        EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ ZWT 起動開始 ★★★"),
                                      QStringLiteral("CZWTApp::InitInstance() ファイルを開く処理は取り消されました")));
        ASSERT_NE(ui.Services().Registry(), nullptr);
        entry = ui.Services().Registry()->SocketPath().chopped(5); // without ".sock"
        // The failed start has not removed the entry yet; this also proves that the path is right,
        // without which the checks after the block would pass for nothing.
        EXPECT_TRUE(QFile::exists(entry + ".title"));
        EXPECT_EQ(ui.ExitCode(), 100);
        EXPECT_EQ(ui.Frame(), nullptr);
    }
    EXPECT_FALSE(QFile::exists(entry + ".sock"));
    EXPECT_FALSE(QFile::exists(entry + ".title"));
}

// キャンセル in the question about a missing file of the style sheet named at start ends the
// program as the cancel of the opening it is, logged once, with no error of the check or the open.
TEST(StartUpUi, ACancelAtAMissingFileOfTheNamedStyleSheetIsLoggedOnceAsACancel)
{
    // Clears what earlier tests left, so that the zero pending scripts below speak of this test's
    // question alone.
    CDialogRunner::Reset();
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    // Points the job's input at a path that doesn't exist, which brings up the question.
    ASSERT_TRUE(RedirectExampleInput(job, ui.Home().FilePath("gone/商品.txt")));
    Script::Click(QStringLiteral("c2")); // キャンセル in the missing-file dialog
    EXPECT_FALSE(ui.Start({job}));
    EXPECT_EQ(CDialogRunner::PendingScripts(), 0); // the question was asked
    const QString cancel = QStringLiteral("CZWTApp::InitInstance() ファイルを開く処理は取り消されました");
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ ZWT 起動開始 ★★★"), cancel));
    const QString log = ReadUtf16Text(CTraceLog::CurrentFile());
    // Counts the bare phrase rather than the whole line, so a second report of the cancel in other
    // words around it is caught as well.
    EXPECT_EQ(log.count(QStringLiteral("取り消されました")), 1) << log.toStdString();
    EXPECT_EQ(ui.ExitCode(), 100);
}

// A trace log that cannot be written is said in the window's file-error box with the system's
// reason, once for the file however many lines are lost, and the window goes on.
TEST(StartUpUi, AnUnwritableTraceLogIsSaidOnceInABox)
{
    CUiTestApp ui;
    const QString logFolder = ui.Home().FilePath("usr/log");
    // A plain file takes the place of the log folder, so opening a log below it fails with
    // ENOTDIR, the reason expected in the box.
    ASSERT_TRUE(QDir(logFolder).removeRecursively());
    ASSERT_TRUE(WriteAllBytes(logFolder, "a file in the way"));
    CDialogRunner::Reset();
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    ASSERT_TRUE(ui.Start());
    // Lets queued events run before `shown` is read.
    ProcessQueued();
    EXPECT_EQ(shown, CTraceLog::CurrentFile() + "\n" + CFileReason::Text(ENOTDIR));
    // A second lost line. No script is left to answer a box, so another one would turn up in
    // Unhandled.
    ZWT_LOG(1, QStringLiteral("another line"));
    ProcessQueued();
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty());
    EXPECT_NE(ui.Frame(), nullptr);
    EXPECT_EQ(ReadAllBytes(logFolder), "a file in the way");
}

// The title names the RTG file, but the document has no path of its own and counts as modified.
// Unlike a style sheet named at start, the file doesn't enter the recent list.
TEST(RTGStartUpUi, AnRTGFileOpensAsAnUntitledModifiedStyleSheet)
{
    CTestHome home;
    QTemporaryDir dir;
    ASSERT_TRUE(CopyTestData("rtg", dir.path()));
    const QString rtg = dir.filePath("job_utf16.rtg");
    CZWTApp app;
    app.SetRecentFileList(CRecentFileList(dir.filePath("recent.ini")));
    CQtServices* services = InstallQtServices(app);
    app.SetCommandLine({"\"" + rtg + "\""});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(services->MainFrame()->windowTitle(), "ZWT - " + rtg);
    CKSX* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->m_bModified);
    // These counts belong to the test data job_utf16.rtg and change with it.
    EXPECT_EQ(doc->m_pTextProcess->GetCount(), 3);
    EXPECT_EQ(doc->m_pFileProcess->m_pOrgDB->m_aOrder.size(), 1u);
    // The conversion leaves a temporary style sheet in the work folder and a result report in the
    // log folder.
    EXPECT_TRUE(QFile::exists(home.FilePath("usr/work/rtg2ksx_tmp.ksx")));
    EXPECT_TRUE(QFile::exists(home.FilePath("usr/log/RTG変換結果.txt")));
    EXPECT_TRUE(app.GetRecentFileList().Entries().isEmpty());
    EXPECT_EQ(app.GetProgress(), nullptr);
    app.ExitInstance();
}

TEST(RTGStartUpUi, AnRTGFileThatCannotBeReadOpensNothing)
{
    CTestHome home;
    QTemporaryDir dir;
    CZWTApp app;
    app.SetRecentFileList(CRecentFileList(dir.filePath("recent.ini")));
    InstallQtServices(app);
    // The file is never created, so reading it must fail.
    app.SetCommandLine({dir.filePath("job.rtg")});
    // The reader's box names the missing file.
    QStringList shown;
    CDialogRunner::Reset();
    CDialogRunner::Push([&](QDialog& dlg) {
        auto* box = qobject_cast<QMessageBox*>(&dlg);
        ASSERT_NE(box, nullptr);
        shown << box->text();
        box->accept();
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty());
    // Has to stop the test on an empty list, because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(dir.filePath("job.rtg")));
    EXPECT_EQ(app.ExitInstance(), 100);
    // The failure comes before the conversion writes its temporary style sheet.
    EXPECT_FALSE(QFile::exists(home.FilePath("usr/work/rtg2ksx_tmp.ksx")));
}

TEST(StartUpUi, ClipboardServiceCarriesTextAndPrivateFormats)
{
    CQtClipboardService clipboard;
    // The data calls stand between Open and Close.
    ASSERT_TRUE(clipboard.Open());
    ASSERT_TRUE(clipboard.SetData(CClipboardService::kProcedureFlow, QStringLiteral("<copy_procedure_flow/>")));
    EXPECT_TRUE(clipboard.HasFormat(CClipboardService::kProcedureFlow));
    EXPECT_FALSE(clipboard.HasFormat(CClipboardService::kSortKeys));
    EXPECT_EQ(clipboard.GetData(CClipboardService::kProcedureFlow), QStringLiteral("<copy_procedure_flow/>"));
    // Setting one format replaces the rest.
    ASSERT_TRUE(clipboard.SetData(CClipboardService::kUnicodeText, QStringLiteral("列\r\n名")));
    EXPECT_FALSE(clipboard.HasFormat(CClipboardService::kProcedureFlow));
    EXPECT_EQ(clipboard.GetData(CClipboardService::kUnicodeText), QStringLiteral("列\r\n名"));
    // A format that isn't there gives nullopt, not an empty string.
    EXPECT_EQ(clipboard.GetData(CClipboardService::kSortKeys), std::nullopt);
    clipboard.Close();
}

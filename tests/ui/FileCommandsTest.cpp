#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M08_Execution.h"
#include "platform/FileReason.h"
#include "platform/InstanceRegistry.h"
#include "platform/LockFile.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"
#include "views/TreeProcessView.h"
#include "views/V62_FormView.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
class FileCommands : public ::testing::Test {
protected:
    void SetUp() override { CDialogRunner::Reset(); }
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
        EXPECT_EQ(CDialogRunner::PendingScripts(), 0);
    }
};

// After an open that did not happen: the window shows an empty, untitled document under the title
// it had, and the recent-file list did not take the file.
void ExpectTheWindowKeptEmpty(CUiTestApp& ui, const QString& title)
{
    ASSERT_NE(ui.App().GetDocument(), nullptr);
    EXPECT_TRUE(ui.App().GetDocument()->GetPathName().isEmpty());
    EXPECT_FALSE(ui.App().GetDocument()->m_bModified);
    EXPECT_EQ(ui.Frame()->windowTitle(), title);
    EXPECT_TRUE(ui.App().GetRecentFileList().Entries().isEmpty());
}

// Records the arguments of every new instance asked for instead of starting one.
struct CFakeStarter {
    QList<QStringList> calls;
    int result = 0;
    void Install(CMainFrame* frame)
    {
        frame->SetInstanceStarter([this](const QStringList& args) {
            calls << args;
            return result;
        });
    }
};

QAction* Command(CMainFrame* frame, int id) { return frame->findChild<QAction*>(QStringLiteral("command%1").arg(id)); }

// A message as the box shows it.
QString Text(int id) { return CStringTable::Load(id).replace("\r\n", "\n"); }

// While it lives, the file dialog's own question whether to replace an existing file is answered
// はい, as the user would.
class CReplaceWithYes {
public:
    CReplaceWithYes()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

constexpr int kQuit = 0; // ファイル > 終了, はい to saving the changes

// Saves onto `target` by the command (57604 Save As, 57603 Save of an untitled window, or kQuit),
// answering はい to each question and OK to the refusal, whose text it gives.
QString SaveOnto(CMainFrame* frame, int command, const QString& target)
{
    QString shown;
    if (command == kQuit)
        Script::Answer(MessageAnswer::kYes); // 「閉じる前に現在のKSX の変更を保存しますか。」
    Script::ChooseFile(target);
    Script::Answer(MessageAnswer::kOk, &shown);
    CReplaceWithYes replace;
    if (command == kQuit)
        EXPECT_FALSE(frame->close());
    else
        Command(frame, command)->trigger();
    return shown;
}
} // namespace

TEST_F(FileCommands, OpenKSXFileOpensHereOnlyInAnUntitledUnchangedWindow)
{
    enum Setup { kClean, kNamed, kModelModified, kSettingsModified, kViewEdit };
    for (Setup setup : {kClean, kNamed, kModelModified, kSettingsModified, kViewEdit}) {
        SCOPED_TRACE(setup);
        CUiTestApp ui;
        const QString named = ui.WriteExampleJob(QStringLiteral("usr/work/named.ksx"));
        const QString job = ui.WriteExampleJob(QStringLiteral("usr/work/ジョブ 1.ksx"));
        ASSERT_TRUE(ui.Start(setup == kNamed ? QStringList{named} : QStringList{}));
        CMainFrame* frame = ui.Frame();
        CFakeStarter starter;
        starter.Install(frame);
        CKSX* doc = ui.App().GetDocument();
        doc->m_bModified = setup == kModelModified;
        doc->m_bOptionsModified = setup == kSettingsModified;
        if (setup == kViewEdit)
            frame->GetFormView()->SetModified(true);
        const QString titleBefore = frame->windowTitle();
        const QStringList recentBefore = ui.App().GetRecentFileList().Entries();

        frame->OpenKSXFile(job);
        ProcessQueued();
        if (setup == kClean) {
            EXPECT_TRUE(starter.calls.isEmpty());
            EXPECT_EQ(ui.App().GetDocument()->GetPathName(), job);
            EXPECT_EQ(frame->windowTitle(), "ZWT - " + job);
            EXPECT_EQ(ui.App().GetRecentFileList().Entries().value(0), job);
            EXPECT_EQ(Command(frame, 57616)->text(), "&1 " + job);
            EXPECT_TRUE(Command(frame, 57616)->isEnabled());
            EXPECT_GT(ui.Tree()->topLevelItem(0)->childCount(), 0);
        } else {
            // One argument, blanks and Japanese included; nothing changes here.
            EXPECT_EQ(starter.calls, QList<QStringList>{QStringList{job}});
            EXPECT_EQ(ui.App().GetDocument(), doc);
            EXPECT_EQ(frame->windowTitle(), titleBefore);
            EXPECT_EQ(ui.App().GetRecentFileList().Entries(), recentBefore);
        }
        ui.App().GetDocument()->m_bModified = false;
        ui.App().GetDocument()->m_bOptionsModified = false;
        if (frame->GetFormView())
            frame->GetFormView()->SetModified(false);
    }
}

TEST_F(FileCommands, AnInstanceThatCannotStartIsReported)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    ASSERT_TRUE(ui.Start({job}));
    const QString other = ui.WriteExampleJob("usr/work/other.ksx");
    CFakeStarter starter;
    starter.result = 1;
    starter.Install(ui.Frame());
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    ui.Frame()->OpenKSXFile(other);
    EXPECT_EQ(shown, Text(1041).replace("XXXX", QCoreApplication::applicationFilePath()).replace("YYYY", other));
    EXPECT_EQ(ui.App().GetDocument()->GetPathName(), job);

    // New asks for an instance without arguments.
    starter.result = 0;
    Command(ui.Frame(), 57600)->trigger();
    EXPECT_EQ(starter.calls.last(), QStringList());
}

TEST_F(FileCommands, AnotherInstanceShowingThePathIsOnlyBroughtForward)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    const QString job = ui.WriteExampleJob();
    CInstanceRegistry other;
    ASSERT_EQ(other.Listen(), 0);
    ASSERT_EQ(other.PublishTitle("ZWT - " + job), 0);
    QSignalSpy asked(&other, &CInstanceRegistry::ComeForwardRequested);
    CFakeStarter starter;
    starter.Install(ui.Frame());
    const QString title = ui.Frame()->windowTitle();

    ui.Frame()->OpenKSXFile(job);
    EXPECT_TRUE(asked.count() == 1 || asked.wait(2000));
    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_TRUE(ui.App().GetDocument()->GetPathName().isEmpty());
    EXPECT_EQ(ui.Frame()->windowTitle(), title);
}

namespace {
// The job reads copies of the example's two input files, which a test may change: their paths.
QStringList ReadCopiedInputs(CUiTestApp& ui, const QString& job)
{
    QStringList copies;
    QString text = ReadUtf16Text(job);
    for (const QString name : {"products_sjis.csv", "products_utf16.csv"}) {
        const QString source = QStringLiteral(ZWT_SOURCE_DIR "/examples/") + name;
        const QString copy = ui.Home().FilePath("usr/work/" + name);
        if (!QFile::copy(source, copy))
            return {};
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        text.replace(source, copy);
        copies << copy;
    }
    const QByteArray bytes = QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return WriteAllBytes(job, bytes) ? copies : QStringList();
}

// The input file (Shift-JIS or UTF-16LE) gains a column at the end of every row, written a minute
// later than it was read (files are told apart by their time to the second).
bool AddAColumn(const QString& csv)
{
    const QByteArray bytes = ReadAllBytes(csv);
    const bool utf16 = bytes.startsWith("\xff\xfe");
    QString text = utf16 ? ReadUtf16Text(csv) : QString::fromLatin1(bytes); // Shift-JIS kept byte for byte
    text.replace("\r\n", ",x\r\n");
    text.replace(text.indexOf(",x"), 2, ",extra");
    const QByteArray changed = utf16 ? QByteArray("\xff\xfe", 2)
                                           + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)
                                     : text.toLatin1();
    if (!WriteAllBytes(csv, changed))
        return false;
    QFile file(csv);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
}

// The window started on the example job read from copies of its two inputs: their paths, or
// nothing when it could not be.
QStringList StartOnCopiedInputs(CUiTestApp& ui, const QString& job)
{
    const QStringList inputs = ReadCopiedInputs(ui, job);
    return inputs.size() == 2 && ui.Start({job}) ? inputs : QStringList();
}

// 一括実行 → 実行 in the window, its boxes answered OK: their texts.
QStringList RunTheJob(CUiTestApp& ui)
{
    const auto found = ui.Tree()->findItems(QStringLiteral("一括実行"), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return {"no view"};
    ui.Click(found.front());
    QStringList shown;
    CDialogRunner::Push([&shown](QDialog& dlg) {
        if (auto* box = qobject_cast<QMessageBox*>(&dlg)) {
            shown << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    ui.Frame()->GetFormView()->findChild<QPushButton*>("c1196")->click();
    if (CDialogRunner::PendingScripts() > 0)
        CDialogRunner::Reset(); // no box came
    return shown;
}
} // namespace

// Message 348's advice, followed in the window that shows the style sheet: after its input file
// gained a column a run stops with 348; ファイル → 開く on that same file asks whether to read it
// again (1102, no new instance); reading it asks 134, and はい adopts the column and marks the
// style sheet changed. Opened once more, 1103 offers to save first: キャンセル leaves the window as
// it was, はい saves and reads the saved file. The run then goes through.
TEST_F(FileCommands, TheFileThisWindowShowsIsReadAgainSoTheRunTakesTheNewColumns)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    const QStringList inputs = StartOnCopiedInputs(ui, job);
    ASSERT_EQ(inputs.size(), 2);
    CMainFrame* frame = ui.Frame();
    CFakeStarter starter;
    starter.Install(frame);
    CV62_FormView::SetCompletionLauncher([](QWidget*, const CE65_CreateOutDateCheckFile&) {});
    CKSX* doc = ui.App().GetDocument();
    doc->m_pExecution->m_pOutputText->m_nOutput = 0; // the table alone: no layout application
    doc->m_pExecution->m_pOutputDoc->m_nOutput = 0;
    ASSERT_EQ(doc->Save(QString(), true), 0);
    for (const QString& input : inputs)
        ASSERT_TRUE(AddAColumn(input));
    const QString table = doc->m_pExecution->m_pOutputTable->m_strFName;

    EXPECT_EQ(RunTheJob(ui), QStringList{Text(348).replace("XXXX", inputs[0])});
    EXPECT_FALSE(QFile::exists(table));

    QString asked, adopt;
    Script::Answer(MessageAnswer::kYes, &asked);
    Script::Answer(MessageAnswer::kYes, &adopt);
    frame->OpenKSXFile(job); // ファイル → 開く with the file the window shows

    EXPECT_TRUE(starter.calls.isEmpty());
    EXPECT_EQ(asked, Text(1102).replace("XXXX", job));
    EXPECT_EQ(adopt, Text(134).replace("XXXX", inputs[0]));
    doc = ui.App().GetDocument();
    EXPECT_EQ(doc->GetPathName(), job);
    EXPECT_TRUE(doc->m_bModified);
    EXPECT_EQ(frame->windowTitle(), "ZWT - " + job);

    for (const int answer : {MessageAnswer::kCancel, MessageAnswer::kYes}) {
        QString saveFirst;
        Script::Answer(answer, &saveFirst);
        frame->OpenKSXFile(job);
        EXPECT_EQ(saveFirst, Text(1103).replace("XXXX", job));
        if (answer == MessageAnswer::kCancel) {
            EXPECT_EQ(ui.App().GetDocument(), doc);
        }
    }
    EXPECT_FALSE(ui.App().GetDocument()->m_bModified); // read again from the saved file: no 134
    EXPECT_TRUE(ReadUtf16Text(job).contains("extra"));

    EXPECT_EQ(RunTheJob(ui), QStringList());
    EXPECT_TRUE(QFile::exists(table));
    CV62_FormView::SetCompletionLauncher(nullptr);
}

// Both input files gained a column, and the window reads its style sheet again: いいえ to the first
// file's new column order refuses it, and the second file, which then differs from the definitions
// as the first did, is named after it in one box, the first cause first, never in a 348 box of its
// own.
TEST_F(FileCommands, ReadingAgainAfterNoNamesTheFirstCauseFirstInOneBox)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    const QStringList inputs = StartOnCopiedInputs(ui, job);
    ASSERT_EQ(inputs.size(), 2);
    for (const QString& input : inputs)
        ASSERT_TRUE(AddAColumn(input));
    QString asked, adopt, box;
    Script::Answer(MessageAnswer::kYes, &asked);
    Script::Answer(MessageAnswer::kNo, &adopt);
    Script::Answer(MessageAnswer::kOk, &box);
    ui.Frame()->OpenKSXFile(job);
    EXPECT_EQ(asked, Text(1102).replace("XXXX", job));
    EXPECT_EQ(adopt, Text(134).replace("XXXX", inputs[0]));
    EXPECT_EQ(box, Text(296).replace("XXXX", inputs[0]) + "\n\n" + Text(348).replace("XXXX", inputs[1]));
}

// The file the window shows is read again and turns out garbage (another program wrote over it):
// after 1102 はい, and after 1103 いいえ with the style sheet changed, the reading fails with 374 and
// the window keeps what it had: the same document with its path and changes, its title, the view
// it showed. The file on disk is left as it is, so the user can save the good copy back over it.
TEST_F(FileCommands, AFailedReadingAgainKeepsTheWindowAsItWas)
{
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        CUiTestApp ui;
        const QString job = ui.WriteExampleJob();
        ASSERT_TRUE(ui.Start({job}));
        CMainFrame* frame = ui.Frame();
        CFakeStarter starter;
        starter.Install(frame);
        CKSX* doc = ui.App().GetDocument();
        doc->m_bModified = changed;
        const QString title = frame->windowTitle();
        const CFormViewBase* view = frame->GetFormView();
        ASSERT_TRUE(WriteAllBytes(job, "\xff\xfe<garbage!"));

        QString asked, failed;
        Script::Answer(changed ? MessageAnswer::kNo : MessageAnswer::kYes, &asked);
        Script::Answer(MessageAnswer::kOk, &failed);
        frame->OpenKSXFile(job);
        ProcessQueued();

        EXPECT_EQ(asked, Text(changed ? 1103 : 1102).replace("XXXX", job));
        EXPECT_EQ(failed, Text(374).replace("XXXX", job));
        EXPECT_TRUE(starter.calls.isEmpty());
        EXPECT_EQ(ui.App().GetDocument(), doc);
        EXPECT_EQ(doc->GetPathName(), job);
        EXPECT_EQ(doc->m_bModified, changed);
        EXPECT_EQ(frame->windowTitle(), title);
        EXPECT_EQ(frame->GetFormView(), view);
        EXPECT_EQ(frame->GetTreeView()->Document(), doc);
        EXPECT_EQ(ReadAllBytes(job), QByteArray("\xff\xfe<garbage!"));
        EXPECT_EQ(ui.App().GetProgress(), nullptr);

        // The good copy saves back over the garbage.
        doc->m_bModified = true;
        Command(frame, 57603)->trigger();
        EXPECT_FALSE(doc->m_bModified);
        CKSX reread(job);
        EXPECT_EQ(reread.Open(), CKSX::kOpened);
    }
}

// Window A, another instance, shows catalogue.ksx. Save As from window B on copy1.ksx, the first
// Save of an untitled window and the save at quit, onto that file (under any spelling), are
// refused naming it: nothing is written, each window keeps its file, and B stays open with its
// changes.
TEST_F(FileCommands, SavingOntoTheFileAnotherWindowShowsIsRefused)
{
    const struct {
        bool named;       // window B shows copy1.ksx; else it is untitled
        int command;      // 57604 Save As, 57603 Save, or kQuit
        QString target;   // relative to usr
    } cases[] = {{true, 57604, "work/catalogue.ksx"},
                 {false, 57603, "work/alias.ksx"},
                 {false, 57604, "shelf/catalogue.ksx"},
                 {false, kQuit, "work/catalogue.ksx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        CUiTestApp ui;
        const QString catalogue = ui.WriteExampleJob();
        const QString copy = ui.WriteExampleJob("usr/work/copy1.ksx");
        const QString work = ui.Home().FilePath("usr/work");
        ASSERT_TRUE(QFile::link(catalogue, work + "/alias.ksx"));
        ASSERT_TRUE(QFile::link(work, ui.Home().FilePath("usr/shelf")));
        CInstanceRegistry windowA;
        ASSERT_EQ(windowA.Listen(), 0);
        ASSERT_EQ(windowA.PublishTitle("ZWT - " + catalogue, CInstanceRegistry::CanonicalPath(catalogue)), 0);
        ASSERT_TRUE(c.named ? ui.Start({copy}) : ui.Start());
        CMainFrame* frame = ui.Frame();
        ui.App().GetDocument()->m_bModified = true;
        const QString title = frame->windowTitle();
        const QByteArray catalogueBytes = ReadAllBytes(catalogue), copyBytes = ReadAllBytes(copy);
        const QStringList files = QDir(work).entryList(QDir::Files | QDir::Hidden);

        const QString target = ui.Home().FilePath("usr/" + c.target);
        EXPECT_EQ(SaveOnto(frame, c.command, target), Text(1044).replace("XXXX", target));
        EXPECT_EQ(ReadAllBytes(catalogue), catalogueBytes);
        EXPECT_EQ(ReadAllBytes(copy), copyBytes);
        EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), files);
        EXPECT_EQ(ui.App().GetDocument()->GetPathName(), c.named ? copy : QString());
        EXPECT_TRUE(ui.App().GetDocument()->m_bModified);
        EXPECT_EQ(frame->windowTitle(), title);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(ui.App().GetRecentFileList().Entries().contains(target));
    }
}

// A run that writes a file holds its lock (window A's run, or an automatic run in its document
// step): Save As onto that file under any spelling, the first Save of an untitled window and the
// save at quit are refused as a run is refused, naming the run's process (1006) or, where another
// program holds the lock, the lock file (1008). Nothing is written, and the window stays open
// with its changes.
TEST_F(FileCommands, SavingOntoAFileWhoseLockARunHoldsIsRefused)
{
    const struct {
        int command;    // 57604 Save As from a named window; 57603 Save, or kQuit, of an untitled one
        QString target; // relative to usr
        bool otherProgram;
    } cases[] = {{57604, "work/カタログ.ptk", false},
                 {57603, "shelf/カタログ.ptk", false},
                 {kQuit, "work/カタログ.ptk", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        CUiTestApp ui;
        const QString work = ui.Home().FilePath("usr/work");
        ASSERT_TRUE(QFile::link(work, ui.Home().FilePath("usr/shelf")));
        const QString document = work + "/カタログ.ptk", lock = document + ".lock";
        ASSERT_TRUE(WriteAllBytes(document, "the run's document"));
        CLockFile runs(lock);
        QProcess wrapper;
        QString message;
        if (c.otherProgram) {
            ASSERT_TRUE(WriteAllBytes(lock, ""));
            wrapper.start("sh", {"-c", "exec 9<\"$0\" && flock -n 9 && echo locked && exec sleep 60", lock});
            wrapper.waitForReadyRead(10000);
            ASSERT_EQ(wrapper.readAllStandardOutput(), QByteArray("locked\n"));
            message = Text(1008).replace("YYYY", lock);
        } else {
            ASSERT_EQ(runs.TryLock(), CLockFile::kLocked); // as the run holds it
            message = Text(1006).replace("YYYY", QString::number(QCoreApplication::applicationPid()));
        }
        ASSERT_TRUE(c.command == 57604 ? ui.Start({ui.WriteExampleJob()}) : ui.Start());
        CMainFrame* frame = ui.Frame();
        ui.App().GetDocument()->m_bModified = true;
        const QString title = frame->windowTitle(), path = ui.App().GetDocument()->GetPathName();
        const QStringList files = QDir(work).entryList(QDir::Files | QDir::Hidden);

        const QString target = ui.Home().FilePath("usr/" + c.target);
        EXPECT_EQ(SaveOnto(frame, c.command, target), message.replace("XXXX", target));
        EXPECT_EQ(ReadAllBytes(document), "the run's document");
        EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), files);
        EXPECT_EQ(ui.App().GetDocument()->GetPathName(), path);
        EXPECT_TRUE(ui.App().GetDocument()->m_bModified);
        EXPECT_EQ(frame->windowTitle(), title);
        EXPECT_TRUE(frame->isVisible());
        if (c.otherProgram) {
            wrapper.kill();
            wrapper.waitForFinished(10000);
        }
    }
}

// The installation's own files are no save target: Save As onto the settings, a script of the
// system folder or a manual is refused with the message a run gets for such an output, and
// nothing is written. A new name under sys/ loses no file: it is refused with the save's own
// words that the installation's folder is not for the user's files, naming that folder.
TEST_F(FileCommands, SavingOntoTheInstallationsOwnFilesIsRefused)
{
    for (const QString relative : {"zwt.ini", "sys/ext_exe/k7_cntrl.vbs", "説明書/ZWTリファレンス.html"}) {
        SCOPED_TRACE(relative.toStdString());
        CUiTestApp ui;
        const QString job = ui.WriteExampleJob();
        ASSERT_TRUE(ui.Start({job}));
        CMainFrame* frame = ui.Frame();
        const QString target = ui.Home().FilePath(relative);
        if (!QFile::exists(target)) { // the test installation has no manuals: one as an installation has it
            ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
            ASSERT_TRUE(WriteAllBytes(target, "<html></html>"));
        }
        const QByteArray bytes = ReadAllBytes(target);
        const QString title = frame->windowTitle();
        QString shown;
        Script::ChooseFile(target);
        Script::Answer(MessageAnswer::kOk, &shown);
        {
            CReplaceWithYes replace;
            Command(frame, 57604)->trigger();
        }
        EXPECT_TRUE(shown.startsWith(Text(1005).replace("XXXX", "スタイルシート：" + target).section("YYYY", 0, 0)))
            << shown.toStdString();
        EXPECT_EQ(ReadAllBytes(target), bytes);
        EXPECT_EQ(ui.App().GetDocument()->GetPathName(), job);
        EXPECT_EQ(frame->windowTitle(), title);
    }

    CUiTestApp ui;
    ASSERT_TRUE(ui.Start({ui.WriteExampleJob()}));
    const QString target = ui.Home().FilePath("sys/new.ksx");
    QString shown;
    Script::ChooseFile(target);
    Script::Answer(MessageAnswer::kOk, &shown);
    Command(ui.Frame(), 57604)->trigger();
    EXPECT_EQ(shown, Text(1046)
                         .replace("XXXX", "スタイルシート：" + target)
                         .replace("YYYY", "システムフォルダ：" + QFileInfo(ui.Home().FilePath("sys")).canonicalFilePath()));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(FileCommands, AnRTGFileOpensUntitledAndChanged)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    QTemporaryDir dir;
    ASSERT_TRUE(CopyTestData("rtg", dir.path()));
    const QString rtg = dir.filePath("job_utf16.rtg");
    ui.Frame()->OpenKSXFile(rtg);
    ProcessQueued();
    CKSX* doc = ui.App().GetDocument();
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->m_bModified);
    EXPECT_EQ(ui.Frame()->windowTitle(), "ZWT - " + rtg);
    EXPECT_TRUE(ui.App().GetRecentFileList().Entries().isEmpty());
    EXPECT_EQ(ui.App().GetProgress(), nullptr);
}

TEST_F(FileCommands, AnRTGFileWithoutRecordsIsRefusedAndTheWindowStays)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    const QString title = ui.Frame()->windowTitle();
    const QString rtg = ui.Home().FilePath("usr/work/notes.rtg");
    ASSERT_TRUE(WriteAllBytes(rtg, "just a line of text\r\n"));
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    ui.Frame()->OpenKSXFile(rtg);
    ProcessQueued();
    EXPECT_TRUE(shown.startsWith(Text(9743).replace("XXXX", rtg).section("YYYY", 0, 0))) << shown.toStdString();
    ExpectTheWindowKeptEmpty(ui, title);
}

TEST_F(FileCommands, AnRTGExtensionInCapitalsIsAStyleSheet)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    const QString upper = ui.WriteExampleJob(QStringLiteral("usr/work/job.RTG"));
    ui.Frame()->OpenKSXFile(upper);
    EXPECT_EQ(ui.App().GetDocument()->GetPathName(), upper);
    EXPECT_FALSE(ui.App().GetDocument()->m_bModified);
    EXPECT_EQ(ui.App().GetRecentFileList().Entries(), QStringList{upper});
}

TEST_F(FileCommands, AFailedOpenLeavesAnEmptyDocumentAndTheTitle)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    const QString title = ui.Frame()->windowTitle();
    const QString broken = ui.Home().FilePath("usr/work/broken.ksx");
    ASSERT_TRUE(WriteAllBytes(broken, "<ksx><unclosed"));
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    ui.Frame()->OpenKSXFile(broken);
    ProcessQueued();
    EXPECT_FALSE(shown.isEmpty());
    ExpectTheWindowKeptEmpty(ui, title);
    EXPECT_EQ(ui.App().GetProgress(), nullptr);
}

TEST_F(FileCommands, ACancelledOpenLeavesALiveUntitledWindow)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    const QString title = ui.Frame()->windowTitle();
    const QString job = ui.WriteExampleJob();
    CancelOnceShown(ui.App());
    ui.Frame()->OpenKSXFile(job);
    ProcessQueued();
    ASSERT_NO_FATAL_FAILURE(ExpectTheWindowKeptEmpty(ui, title));
    CKSX* doc = ui.App().GetDocument();
    EXPECT_EQ(doc->m_pFileProcess->m_pOrgDB->m_aOrder.size(), 0u);
    EXPECT_EQ(ui.Tree()->Flow(), doc->m_pProcedureFlow.get()); // the tree shows the new, empty document
    EXPECT_TRUE(ui.Frame()->isVisible());
    EXPECT_EQ(ui.App().GetProgress(), nullptr);
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ ZWT 起動開始 ★★★"),
                                  QStringLiteral("CMainFrame::OpenKSXFile() ファイルを開く処理は取り消されました")));
}

// キャンセル in the question about a missing file stops the opening as the user's cancel: the window
// stays empty, and the log says so once, with no error of the check or the open.
TEST_F(FileCommands, ACancelAtAMissingFileIsLoggedOnceAsACancel)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    const QString title = ui.Frame()->windowTitle();
    const QString job = ui.WriteExampleJob();
    ASSERT_TRUE(RedirectExampleInput(job, ui.Home().FilePath("gone/商品.txt")));
    Script::Click(QStringLiteral("c2")); // キャンセル in the missing-file dialog
    ui.Frame()->OpenKSXFile(job);
    ProcessQueued();
    ASSERT_NO_FATAL_FAILURE(ExpectTheWindowKeptEmpty(ui, title));
    EXPECT_TRUE(RunEndedAsACancel(QStringLiteral("★★★ ZWT 起動開始 ★★★"),
                                  QStringLiteral("CMainFrame::OpenKSXFile() ファイルを開く処理は取り消されました")));
    const QString log = ReadUtf16Text(CTraceLog::CurrentFile());
    EXPECT_EQ(log.count(QStringLiteral("取り消されました")), 1) << log.toStdString();
    EXPECT_EQ(ui.App().GetProgress(), nullptr);
}

TEST_F(FileCommands, SaveNeverLosesTheOldFile)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    const QString title = frame->windowTitle();
    // A folder that cannot be made: one of its parents is a file.
    ASSERT_TRUE(WriteAllBytes(ui.Home().FilePath("usr/work/plain"), "x"));
    const QString unwritable = ui.Home().FilePath("usr/work/plain/job.ksx");
    // One box, 272, naming the file and the system's reason (no box of the file error before it).
    const QString refused = Text(272).replace("XXXX", unwritable + "\n" + CFileReason::Text(ENOTDIR));
    QString shown;
    Script::ChooseFile(unwritable);
    Script::Answer(MessageAnswer::kOk, &shown);
    Command(frame, 57603)->trigger();
    EXPECT_EQ(shown, refused);
    EXPECT_TRUE(ui.App().GetDocument()->GetPathName().isEmpty());
    EXPECT_EQ(frame->windowTitle(), title);
    EXPECT_TRUE(ui.App().GetRecentFileList().Entries().isEmpty());

    // Untitled Save to a good path: the path, title and list follow.
    const QString job = ui.Home().FilePath("usr/work/saved.ksx");
    ui.App().GetDocument()->m_bOptionsModified = true;
    Script::ChooseFile(job);
    Command(frame, 57603)->trigger();
    EXPECT_EQ(ui.App().GetDocument()->GetPathName(), job);
    EXPECT_FALSE(ui.App().GetDocument()->m_bOptionsModified);
    EXPECT_EQ(frame->windowTitle(), "ZWT - " + job);
    EXPECT_EQ(ui.App().GetRecentFileList().Entries(), QStringList{job});

    // Save As to the bad path keeps the named file, its path and the title.
    const QByteArray before = ReadAllBytes(job);
    ui.App().GetDocument()->m_bModified = true;
    Script::ChooseFile(unwritable);
    Script::Answer(MessageAnswer::kOk, &shown);
    Command(frame, 57604)->trigger();
    EXPECT_EQ(shown, refused + refused);
    EXPECT_EQ(ui.App().GetDocument()->GetPathName(), job);
    EXPECT_EQ(ReadAllBytes(job), before);
    EXPECT_EQ(frame->windowTitle(), "ZWT - " + job);
    EXPECT_EQ(ui.App().GetRecentFileList().Entries(), QStringList{job});

    // A cancelled dialog writes nothing.
    Script::Cancel();
    Command(frame, 57604)->trigger();
    EXPECT_TRUE(ui.App().GetDocument()->m_bModified);
}

TEST_F(FileCommands, RecentEntriesReopenAndAMissingOneStays)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    const QString gone = ui.Home().FilePath("usr/work/gone & lost.ksx");
    ui.App().AddToRecentFileList(job);
    ui.App().AddToRecentFileList(gone);
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    frame->UpdateRecentFileMenu();
    EXPECT_EQ(Command(frame, 57616)->text(), "&1 " + QString(gone).replace("&", "&&"));
    EXPECT_EQ(Command(frame, 57617)->text(), "&2 " + job);
    EXPECT_TRUE(Command(frame, 57617)->isVisible());
    EXPECT_FALSE(Command(frame, 57618)->isVisible());

    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    Command(frame, 57616)->trigger();
    EXPECT_EQ(shown, Text(372).replace("XXXX", gone));
    EXPECT_EQ(ui.App().GetRecentFileList().Entries(), QStringList({gone, job}));

    Command(frame, 57617)->trigger();
    EXPECT_EQ(ui.App().GetDocument()->GetPathName(), job);
    EXPECT_EQ(ui.App().GetRecentFileList().Entries(), QStringList({job, gone}));

    // A long path is shortened in the middle, keeping both ends.
    const QString longPath = "/" + QString(40, 'a') + "/" + QString(300, 'b') + "/end.ksx";
    const QString text = CMainFrame::RecentMenuText(2, longPath, frame->fontMetrics());
    EXPECT_LT(text.size(), longPath.size());
    EXPECT_TRUE(text.startsWith("&3 /aaa"));
    EXPECT_TRUE(text.endsWith("end.ksx"));
}

TEST_F(FileCommands, CollectionNeedsASavedUnchangedStyleSheet)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    const struct {
        bool named, model, settings, view, enabled;
    } cases[] = {
        {false, false, false, false, false}, {true, false, false, false, true}, {true, true, false, false, false},
        {true, false, true, false, true},    {true, false, false, true, false},
    };
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named * 1000 + c.model * 100 + c.settings * 10 + c.view);
        if (c.named && ui.App().GetDocument()->GetPathName().isEmpty())
            frame->OpenKSXFile(job);
        CKSX* doc = ui.App().GetDocument();
        doc->m_bModified = c.model;
        doc->m_bOptionsModified = c.settings;
        frame->GetFormView()->SetModified(c.view);
        frame->UpdateCommands();
        EXPECT_EQ(Command(frame, 32831)->isEnabled(), c.enabled);
        doc->m_bModified = doc->m_bOptionsModified = false;
        frame->GetFormView()->SetModified(false);
    }
}

TEST_F(FileCommands, CollectionRunsItsEnginesAndReportsAFailure)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    ASSERT_TRUE(ui.Start({job}));
    CMainFrame* frame = ui.Frame();
    // Into the installation's own user folder: refused before anything is written, naming the
    // folder chosen and the installation folder it overlaps.
    QString reason, shown;
    const QString usr = QDir::cleanPath(ui.Home().FilePath("usr"));
    Script::ChooseFile(usr);
    Script::Answer(MessageAnswer::kOk, &reason);
    Script::Answer(MessageAnswer::kOk, &shown);
    Command(frame, 32831)->trigger();
    EXPECT_EQ(reason, Text(9842).replace("XXXX", usr).replace("YYYY", usr));
    EXPECT_EQ(shown, Text(249));

    QTemporaryDir target;
    Script::ChooseFile(target.path());
    Script::Click(QStringLiteral("c2")); // the completion dialog
    Command(frame, 32831)->trigger();
    EXPECT_EQ(CDialogRunner::Ran().last(), "ZWT:ファイル収集完了");
    EXPECT_FALSE(QDir(target.path()).isEmpty());

    // A cancelled chooser does nothing.
    Script::Cancel();
    Command(frame, 32831)->trigger();
}

TEST_F(FileCommands, TemplateNeedsASampleDocumentAndReportsAFailure)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    EXPECT_FALSE(Command(frame, 32832)->isEnabled());

    // A sample document that is not there: nothing to copy, message 245. The layout stand-in is
    // there, so that the sample document is the cause.
    ScopedEnv env;
    env.Set("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7");
    ui.App().GetDocument()->m_pFileProcess->m_pSampleDoc->m_strFName = ui.Home().FilePath("usr/work/none.ptk");
    frame->UpdateCommands();
    EXPECT_TRUE(Command(frame, 32832)->isEnabled());
    const QString target = ui.Home().FilePath("usr/work/template.ptk");
    QString shown;
    Script::ChooseFile(target);
    Script::Answer(MessageAnswer::kOk, &shown);
    Command(frame, 32832)->trigger();
    EXPECT_EQ(shown, Text(245));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(FileCommands, ExitAsksToSave)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    ui.App().GetDocument()->m_bModified = true;
    QString shown;
    Script::Answer(MessageAnswer::kCancel, &shown);
    Command(ui.Frame(), 57665)->trigger();
    ProcessQueued();
    EXPECT_EQ(shown, Text(231));
    EXPECT_TRUE(ui.Frame()->isVisible());
}

TEST_F(FileCommands, UserPath)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    const QString saved = ui.Home().FilePath("usr/work/ジョブ 2.ksx");
    {
        ASSERT_TRUE(ui.Start());
        CMainFrame* frame = ui.Frame();
        CFakeStarter starter;
        starter.Install(frame);
        Script::ChooseFile(job);
        Command(frame, 57601)->trigger();
        EXPECT_EQ(frame->windowTitle(), "ZWT - " + job);
        EXPECT_EQ(ui.App().GetRecentFileList().Entries(), QStringList{job});
        EXPECT_GT(ui.Tree()->topLevelItem(0)->childCount(), 0);

        CDialogRunner::Push([](QDialog& dlg) {
            dlg.findChild<QLineEdit*>("c1267")->setText(QStringLiteral("の控え"));
            dlg.findChild<QPushButton*>("c1")->click();
        });
        Command(frame, 32859)->trigger();
        EXPECT_TRUE(ui.App().GetDocument()->m_bOptionsModified);

        Script::ChooseFile(saved);
        Command(frame, 57604)->trigger();
        EXPECT_EQ(frame->windowTitle(), "ZWT - " + saved);
        EXPECT_EQ(ui.App().GetRecentFileList().Entries(), QStringList({saved, job}));
        EXPECT_FALSE(ui.App().GetDocument()->m_bOptionsModified);

        Script::ChooseFile(job);
        Command(frame, 57601)->trigger();
        EXPECT_EQ(starter.calls, QList<QStringList>{QStringList{job}});
        EXPECT_EQ(ui.App().GetDocument()->GetPathName(), saved);

        // Each command leaves its start and end lines in the trace log.
        const QByteArray bytes = ReadAllBytes(CTraceLog::CurrentFile());
        const QString log = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        const struct {
            const char16_t* line;
            int count;
        } lines[] = {{u"★★★ 「ファイル→開く」メニュー実行開始 ★★★", 2},
                     {u"★★★ 「ファイル→開く」メニュー実行終了 ★★★", 2},
                     {u"★★★ 「ファイル→名前を付けて保存」メニュー実行終了 ★★★", 1}};
        for (const auto& l : lines)
            EXPECT_EQ(log.count(QString::fromUtf16(l.line)), l.count) << QString::fromUtf16(l.line).toStdString();
    }
    // What a new start on the saved file reads.
    CKSX reopened(saved);
    ASSERT_EQ(reopened.Open(), 0);
    EXPECT_EQ(reopened.m_pStyleDefinitions->m_pCopy->m_strSuffix, QStringLiteral("の控え"));
}

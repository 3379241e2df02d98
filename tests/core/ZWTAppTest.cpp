#include "core/HeadlessProgress.h"
#include "core/HeadlessServices.h"
#include "core/MessageAlert.h"
#include "core/RunLocks.h"
#include "core/StringTable.h"
#include "core/ZWT.h"
#include "engine/E60_Execution.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M010201_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"
#include "platform/TextEncoding.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"
#include "prepare/E01_CheckExportFile.h"
#include "tests/core/CancelAtLayoutQuestion.h"
#include "tests/core/PtkTestHome.h"
#include "tests/engine/ExampleJob.h"
#include "tests/engine/ExecutionFixture.h"
#include "tests/support/TestEnv.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <grp.h>
#include <unistd.h>

namespace {
QByteArray StatusBytes(const QString& text) { return CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text + "\r\n"); }

QString Message(int id, const QString& x = QString())
{
    QString text = CStringTable::Load(id);
    return text.replace("XXXX", x);
}

struct AppFixture : ::testing::Test {
    QTemporaryDir dir;
    CZWTApp app{dir.path()};
    CHeadlessServices* services = nullptr;
    void SetUp() override
    {
        auto s = std::make_unique<CHeadlessServices>();
        s->SetQuiet(true);
        services = s.get();
        app.SetServices(std::move(s));
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
};
} // namespace

TEST_F(AppFixture, AutomaticCommandLineIsParsedInAnyOrder)
{
    app.SetAutoMode(true);
    // The switches in any case.
    app.SetCommandLine({"/auto", "first.ksx", "/i:a.csv", "/V", "/I:b.csv", "/O:out.ptk", "second.ksx",
                        "/i:c.csv", "/t:table.csv", "/S:" + Path("st.txt")});
    EXPECT_EQ(app.SetAutoParameter(), 0);
    EXPECT_EQ(app.m_strKSXFile, "second.ksx");
    EXPECT_EQ(app.m_aInputFiles, QStringList({"a.csv", "b.csv", "c.csv"}));
    EXPECT_EQ(app.m_strOutputFile, "out.ptk");
    EXPECT_EQ(app.m_strTableFile, "table.csv");
    EXPECT_EQ(app.m_strStatusFile, Path("st.txt"));
    EXPECT_TRUE(services->ShownTexts().isEmpty());
}

TEST_F(AppFixture, BadAutomaticCommandLinesFailWithTheirMessageInTheStatusFile)
{
    const QString st = "/s:" + Path("st.txt");
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{"/auto", st}, Message(366)},                                          // no style sheet
        {{"/auto", "/i:", "a.ksx", st}, Message(1002, "/i:")},                 // option without its path
        {{"/auto", "a.ksx", "/x:y", st}, Message(1002, "/x:y")},               // unknown option
        {{"/auto", "/AUTO", st}, Message(1002, "/AUTO")},                      // switches are case-sensitive
        {{"/auto", "a.ksx", "/o:", st}, Message(1002, "/o:")},
    };
    for (const auto& c : cases) {
        CZWTApp local(dir.path());
        local.SetServices(std::make_unique<CHeadlessServices>());
        static_cast<CHeadlessServices&>(local.Services()).SetQuiet(true);
        local.SetAutoMode(true);
        local.SetCommandLine(c.args);
        EXPECT_EQ(local.SetAutoParameter(), 1) << c.args.join(' ').toStdString();
        EXPECT_EQ(ReadAllBytes(Path("st.txt")), StatusBytes(c.message)) << c.args.join(' ').toStdString();
    }
}

TEST_F(AppFixture, StatusFileInAMissingFolderFailsTheRun)
{
    app.SetAutoMode(true);
    app.SetCommandLine({"/auto", "a.ksx", "/s:" + Path("no/such/st.txt")});
    EXPECT_EQ(app.SetAutoParameter(), 1);
    ASSERT_EQ(services->ShownTexts().size(), 1);
    EXPECT_EQ(services->ShownTexts().first(), Message(1004, Path("no/such/st.txt")));
}

TEST_F(AppFixture, RunParametersAreCheckedInOrder)
{
    app.SetAutoMode(true);
    app.m_strStatusFile = Path("st.txt");
    SAutoRunParameters ok;
    ok.nInputFiles = 1;
    ok.bOutputText = true;
    ok.strOutputTextFile = "out.txt";
    auto with = [&](auto change) {
        SAutoRunParameters p = ok;
        change(p);
        return p;
    };
    const struct {
        SAutoRunParameters params;
        int result;
        int message; // 0: none shown; else also the status file's text
        QString x = {}; // the message's XXXX
    } cases[] = {
        {ok, 0, 0},
        {with([](auto& p) { p.nInputFiles = 0; p.bOutputText = false; }), 1, 354},
        {with([](auto& p) { p.bOutputText = false; }), 1, 384},
        {with([](auto& p) { p.bOutputTable = true; }), 1, 1021}, // the table on without a file name
        {with([](auto& p) { p.strOutputTextFile.clear(); }), 1, 356},
        {with([](auto& p) { p.bOutputDoc = true; }), 1, 358},
        {with([](auto& p) { p.bOutputDoc = true; p.strOutputDocFile = "d.ptk"; }), 1, 360},
        {with([](auto& p) { p.bOutputDoc = true; p.strOutputDocFile = "d.ptk"; p.strTemplateFile = "t.ptk"; }), 1, 362},
        {with([](auto& p) { p.bOutputDoc = true; p.strOutputDocFile = "d.ptk"; p.strTemplateFile = "t.ptk";
                            p.strTemplateSection = "s"; }), 0, 0},
        // An intermediate file on without a name, named by its step; with a name, or off, it passes.
        {with([](auto& p) { p.bIntermediate[0] = true; }), 1, 1025, "行抽出後"},
        {with([](auto& p) { p.bIntermediate[0] = true; p.strIntermediateFile[0] = "a.tsv"; p.bIntermediate[1] = true; }),
         1, 1025, "ソート後"},
        {with([](auto& p) { p.bIntermediate[2] = true; }), 1, 1025, "列加工後"},
        {with([](auto& p) { p.bIntermediate[2] = true; p.bOutputText = false; }), 1, 384}, // the outputs first
        {with([](auto& p) { p.bIntermediate[1] = true; p.strIntermediateFile[1] = "b.tsv"; }), 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const qsizetype before = services->ShownTexts().size();
        EXPECT_EQ(app.CheckAutoParameter(cases[i].params), cases[i].result) << i;
        if (cases[i].message) {
            const QString message = Message(cases[i].message, cases[i].x);
            ASSERT_EQ(services->ShownTexts().size(), before + 1) << i;
            EXPECT_EQ(services->ShownTexts().last(), message) << i;
            EXPECT_EQ(ReadAllBytes(Path("st.txt")), StatusBytes(message)) << i;
        } else {
            EXPECT_EQ(services->ShownTexts().size(), before) << i;
        }
    }
    // Without a source for the document's run settings the check cannot pass.
    EXPECT_EQ(app.CheckAutoParameter(), 1);
    app.SetRunParameterSource([&](SAutoRunParameters& p) { p = ok; return 0; });
    EXPECT_EQ(app.CheckAutoParameter(), 0);
}

// A step that fails without a message of its own (here: the run settings cannot be read) still
// leaves a status that says the run failed, and which style sheet it ran.
TEST_F(AppFixture, AFailedRunWithoutAMessageOfItsStepStillSaysSo)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("usr/work"));
    const QString job = exectest::WriteJob(dir.path() + "/", exectest::ExecutionXml(dir.path() + "/", true));
    app.GetINI()->ReadINI();
    app.SetCommandLine({"/auto", job, "/s:" + Path("st.txt")});
    app.SetRunParameterSource([](SAutoRunParameters&) { return 1; });
    EXPECT_EQ(app.ExecZWT_Execution(), 0);
    EXPECT_NE(app.m_nRunFailed, 0);
    ASSERT_EQ(services->ShownTexts().size(), 1) << qPrintable(services->ShownTexts().join("|"));
    EXPECT_EQ(services->ShownTexts().first(), Message(1023, job));
    EXPECT_EQ(ReadAllBytes(Path("st.txt")), StatusBytes(Message(1023, job)));
}

// An automatic run probes its outputs only once it holds their locks, so that a run probing a new
// name never meets another run's file there.
TEST_F(AppFixture, AnAutomaticRunProbesItsOutputsOnlyUnderTheirLocks)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("usr/work"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("usr/log"));
    const QString job = exectest::WriteJob(dir.path() + "/", exectest::ExecutionXml(dir.path() + "/", true));
    app.GetINI()->ReadINI();
    app.SetCommandLine({"/auto", job, "/t:" + Path("table.tsv")});
    QStringList unlocked;
    int probes = 0;
    CE01_CheckExportFile::BeforeProbeRemoves([&](const QString& path) {
        ++probes;
        if (!CRunLocks::IsHeldHere(CRunLocks::LockPath(path)))
            unlocked << path;
    });
    EXPECT_EQ(app.ExecZWT_Execution(), 1) << qPrintable(services->ShownTexts().join("|"));
    CE01_CheckExportFile::BeforeProbeRemoves({});
    EXPECT_GE(probes, 2); // the table and the tagged text at least
    EXPECT_TRUE(unlocked.isEmpty()) << qPrintable(unlocked.join("|"));
    EXPECT_FALSE(ReadAllBytes(Path("table.tsv")).isEmpty());
}

TEST_F(AppFixture, BatchRunOfAnEmptyStyleSheetSucceedsWithoutAMessage)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("usr/work")); // the intermediate files a new style sheet writes
    app.ResetDocument();
    app.SetAutoMode(true);
    app.m_strStatusFile = Path("st.txt");
    CE60_Execution execution(0);
    EXPECT_EQ(execution.ExecProc(), 0) << qPrintable(services->ShownTexts().join("|"));
    EXPECT_TRUE(execution.m_aRecords.empty());
    EXPECT_TRUE(services->ShownTexts().isEmpty());
    EXPECT_FALSE(QFile::exists(Path("st.txt")));
}

TEST_F(AppFixture, ProgressStepsClampAndKeepTheFirstWindow)
{
    app.ShowProgress("t", "text", 0, 2, 1);
    app.ShowProgress("other", "x", 0, 9, 1);
    ASSERT_NE(app.GetProgress(), nullptr);
    EXPECT_EQ(services->ProgressCount(), 1);
    EXPECT_EQ(app.GetProgress()->Caption(), "処理中...「t」");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(app.StepProgress());
    EXPECT_EQ(app.GetProgress()->Position(), 2);
    EXPECT_EQ(app.GetProgress()->CounterText(), "( 2 / 2 )");

    app.SetProgress("sub", 5, 7, 2);
    EXPECT_EQ(app.GetProgress()->SubPosition(), 5);
    app.StepSubProgress();
    app.StepSubProgress();
    EXPECT_EQ(app.GetProgress()->SubPosition(), 7);
    EXPECT_EQ(app.GetProgress()->SubText(), "sub");
    EXPECT_FALSE(app.CloseProgress());
    EXPECT_EQ(app.GetProgress(), nullptr);
}

TEST_F(AppFixture, ProgressCancelIsReportedAndStopsTheBar)
{
    services->CancelProgressAtPump(2);
    app.ShowProgress("t", "text", 0, 5, 1);
    EXPECT_FALSE(app.StepProgress());
    EXPECT_TRUE(app.StepProgress());
    EXPECT_EQ(app.GetProgress()->Position(), 1);
    EXPECT_TRUE(app.IsProgressCancelled());
    EXPECT_TRUE(app.CloseProgress());

    // A cancel pressed during the last step is still reported when the window closes.
    app.ShowProgress("t", "text", 0, 1, 1);
    app.CancelProgress();
    EXPECT_TRUE(app.CloseProgress());
}

TEST_F(AppFixture, AutomaticModeShowsNoProgress)
{
    app.SetAutoMode(true);
    app.ShowProgress("t", "text", 0, 5, 1);
    EXPECT_EQ(app.GetProgress(), nullptr);
    app.CancelProgress();
    EXPECT_FALSE(app.StepProgress());
    EXPECT_FALSE(app.StepSubProgress());
    EXPECT_FALSE(app.IsProgressCancelled());
    EXPECT_FALSE(app.CloseProgress());
    EXPECT_EQ(services->ProgressCount(), 0);
}

TEST_F(AppFixture, OpenStepsTwelveTimesAndStopsOnCancel)
{
    ASSERT_EQ(CKSX().Save(Path("a.ksx")), 0); // a real, empty style sheet
    app.ShowProgress("open", "text", 0, 12, 1);
    EXPECT_EQ(app.OpenKSX(Path("a.ksx")), 0);
    EXPECT_EQ(app.GetProgress()->Position(), 12);
    EXPECT_EQ(app.GetDocument()->GetPathName(), Path("a.ksx"));
    app.CloseProgress();

    // Cancelled before the document exists: success, and no document.
    services->CancelProgressAtPump(1);
    app.ShowProgress("open", "text", 0, 12, 1);
    EXPECT_EQ(app.OpenKSX(Path("a.ksx")), 0);
    EXPECT_EQ(app.GetDocument(), nullptr);
    EXPECT_TRUE(app.CloseProgress());
}

TEST_F(AppFixture, ACancelWhileTheStyleSheetIsReadLeavesAnEmptyDocument)
{
    CKSX saved;
    CM0102_FldFormat& fields = *saved.m_pFileProcess->m_pFldFormat;
    fields.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fields, "a", 1));
    ASSERT_EQ(saved.Save(Path("a.ksx")), 0);
    // Pumps 1 and 2 are the open's first main steps; the reading itself steps 3 to 7.
    for (int pump = 3; pump < 3 + CKSX::kOpenProgressSteps; ++pump) {
        services->CancelProgressAtPump(pump);
        app.ShowProgress("open", "text", 0, 12, 1);
        EXPECT_EQ(app.OpenKSX(Path("a.ksx")), 0) << pump;
        ASSERT_NE(app.GetDocument(), nullptr);
        EXPECT_TRUE(app.GetDocument()->GetPathName().isEmpty()) << pump;
        EXPECT_TRUE(app.GetDocument()->m_pFileProcess->m_pFldFormat->m_aOrder.empty()) << pump;
        EXPECT_EQ(app.GetProgress()->Position(), 2) << pump;
        EXPECT_TRUE(app.CloseProgress()) << pump;
    }
    services->CancelProgressAtPump(0);
    app.ShowProgress("open", "text", 0, 12, 1);
    EXPECT_EQ(app.OpenKSX(Path("a.ksx")), 0);
    EXPECT_EQ(app.GetDocument()->m_pFileProcess->m_pFldFormat->m_aOrder.size(), 1u);
    EXPECT_FALSE(app.CloseProgress());

    // Declining a file of the smaller edition cancels the open the same way, so the interactive
    // start does not show the file's name over an empty document.
    QByteArray bytes = ReadAllBytes(Path("a.ksx"));
    const QByteArray ver = CUtf16TextFile::Encode(u"ver=\"");
    bytes.replace(ver, CUtf16TextFile::Encode(u"edition=\"ZWV\" ver=\""));
    ASSERT_TRUE(WriteAllBytes(Path("b.ksx"), bytes));
    services->ScriptAnswers({MessageAnswer::kNo});
    app.ShowProgress("open", "text", 0, 12, 1);
    EXPECT_EQ(app.OpenKSX(Path("b.ksx")), 0);
    EXPECT_TRUE(app.IsProgressCancelled());
    EXPECT_TRUE(app.GetDocument()->m_pFileProcess->m_pFldFormat->m_aOrder.empty());
    EXPECT_TRUE(app.CloseProgress());
}

TEST_F(AppFixture, OpenOfAMissingFileFailsNamingItAndTheSystemsReason)
{
    EXPECT_EQ(app.OpenKSX(Path("missing.ksx")), 1);
    ASSERT_EQ(services->ShownTexts().size(), 1);
    EXPECT_EQ(services->ShownTexts().first(), Path("missing.ksx") + "\r\n" + CFileReason::Text(ENOENT));
    ASSERT_NE(app.GetDocument(), nullptr); // the failed document stays current
}

// Inputs behind a folder the account may not search are there: the open names each with the
// system's reason instead of asking where it went (in the one box of the reading, the first
// first), and each keeps its place in the style sheet.
TEST_F(AppFixture, InputsBehindAFolderThatMayNotBeSearchedAreNamedWithTheAccessReasonAtOpen)
{
    CUnsearchableFolder locked(Path("locked"));
    exectest::WriteJob(locked.FilePath(""), exectest::ExecutionXml(dir.path() + "/"));
    ASSERT_TRUE(QFile::rename(locked.FilePath("job.ksx"), Path("job.ksx")));
    ASSERT_TRUE(locked.Lock());
    EXPECT_EQ(RunBoundByFileModes([&] { return app.OpenKSX(Path("job.ksx")); }), 0);
    const QString denied = "\r\n" + CFileReason::Text(EACCES);
    EXPECT_EQ(services->ShownTexts(), QStringList({Message(247, locked.FilePath("a.csv") + denied) + "\r\n\r\n" +
                                                   Message(247, locked.FilePath("b.csv") + denied)}));
    const auto& orders = app.GetDocument()->m_pFileProcess->m_pOrgDB->m_aOrder;
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0]->m_strFName, locked.FilePath("a.csv"));
}

// A settings file that is no valid text, or cannot be read, stops start-up with a message naming
// it (and the line, or the system's reason), instead of running on built-in defaults.
TEST_F(AppFixture, DamagedSettingsFilesStopStartUpNamingTheFile)
{
    const QString ini = Path("zwt.ini");
    QByteArray utf16NoMark;
    for (char16_t c : u"[LOG]\r\nLEVEL=2\r\n")
        if (c) utf16NoMark.append(char(c & 0xFF)).append(char(c >> 8));
    const struct {
        const char* what;
        QByteArray bytes; // empty: a folder named zwt.ini
        QString names;    // besides the file
    } cases[] = {
        {"shift-jis", "[LOG]\r\nLEVEL=2\r\n[FIELD_NAME]\r\nREC_NO=!#\x8F\x6F\x97\xCD\r\n", "4 行目"},
        {"utf-16 without a mark", utf16NoMark, "1行目"},
        {"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "1 行目"},
        {"folder", QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        QDir(ini).removeRecursively();
        QFile::remove(ini);
        if (c.bytes.isEmpty())
            ASSERT_TRUE(QDir().mkdir(ini));
        else
            ASSERT_TRUE(WriteAllBytes(ini, c.bytes));
        const qsizetype before = services->ShownTexts().size();
        EXPECT_TRUE(app.InitIniFile()) << c.what;
        const QStringList shown = services->ShownTexts().mid(before);
        ASSERT_EQ(shown.size(), 1) << c.what;
        EXPECT_TRUE(shown[0].contains(ini)) << c.what << ": " << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.names)) << c.what << ": " << shown[0].toStdString();
    }
}

TEST_F(AppFixture, ResetDocumentClearsTheRunButKeepsTheStyleSheetArgument)
{
    app.SetAutoMode(true);
    app.m_strKSXFile = "a.ksx";
    app.m_aInputFiles = {"i"};
    app.m_strOutputFile = app.m_strTableFile = app.m_strStatusFile = "x";
    app.m_nRunFailed = 1;
    app.CloseKSX();
    ASSERT_NE(app.GetDocument(), nullptr);
    EXPECT_TRUE(app.GetDocument()->GetPathName().isEmpty());
    EXPECT_FALSE(app.IsAutoMode());
    EXPECT_EQ(app.m_strKSXFile, "a.ksx");
    EXPECT_TRUE(app.m_aInputFiles.isEmpty() && app.m_strOutputFile.isEmpty() && app.m_strTableFile.isEmpty() &&
                app.m_strStatusFile.isEmpty());
    EXPECT_EQ(app.m_nRunFailed, 0);
}

TEST(ZWTApp, VersionPlaceholdersTakeTheProgramDate)
{
    const QDateTime t(QDate(2008, 3, 5), QTime(10, 0));
    EXPECT_EQ(CZWTApp::FillVersion("v%yyyy%.%mmdd% (%yyyy%)", t), "v2008.0305 (2008)");
    EXPECT_EQ(CZWTApp::FillVersion("1.0", t), "1.0");
}

TEST(ZWTApp, OnlyAnExactAutoSwitchSelectsAutomaticMode)
{
    EXPECT_TRUE(CZWTApp::IsAutoCommandLine({"/auto"}));
    EXPECT_TRUE(CZWTApp::IsAutoCommandLine({"/AUTO"}));
    EXPECT_TRUE(CZWTApp::IsAutoCommandLine({"/Auto", "job.ksx"}));
    EXPECT_FALSE(CZWTApp::IsAutoCommandLine({"/automatic.ksx"}));
    EXPECT_FALSE(CZWTApp::IsAutoCommandLine({"/AUTO.ksx"}));
    EXPECT_FALSE(CZWTApp::IsAutoCommandLine({}));
}

namespace {
// The built program run as another account (uid and gid `uid`), with a runtime folder and a home
// of its own below `folder`, without a display (QT_QPA_PLATFORM as the tests run: offscreen).
struct SAccount {
    uid_t uid;
    QString folder;
    QString program;
    mode_t umask = 0; // 0: files either account makes in the shared installation stay writable for the other
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();

    QString Runtime() const { return folder + "/run"; }
    void Start(const QStringList& args)
    {
        QDir().mkpath(Runtime());
        for (const QString& f : {folder, Runtime()})
            (void)::chown(QFile::encodeName(f).constData(), uid, uid);
        QFile::setPermissions(Runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("XDG_RUNTIME_DIR", Runtime());
        env.insert("HOME", folder);
        process->setProcessEnvironment(env);
        const uid_t id = uid;
        const mode_t mask = umask;
        process->setChildProcessModifier([id, mask] {
            ::umask(mask);
            if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)
                ::_exit(127);
        });
        process->start(program, args);
    }
};
} // namespace

// Two accounts run the program on one installation: nothing one of them keeps for its instances
// is in the other's way (a machine-wide object made by the first would lock the second out).
TEST(ZWTApp, TwoAccountsRunOnOneInstallation)
{
    if (!QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    if (::geteuid() != 0)
        GTEST_SKIP() << "taking on two accounts needs root";
    CTestHome home;
    const QString job = exectest::WriteJob(home.Path(), exectest::ExecutionXml(home.Path(), true));
    // The program is copied into the installation: the build tree may lie in a folder that only
    // its owner can enter (a clone in a private temporary folder).
    const QString program = home.FilePath("zwt");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZWT_BUILD_DIR "/zwt"), program));
    QFile::copy(QStringLiteral(ZWT_BUILD_DIR "/zwt.version"), home.FilePath("zwt.version"));
    // One installation both accounts may use.
    QFile::setPermissions(home.Path(), QFileDevice::Permissions(0x7777));
    for (QDirIterator it(home.Path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();)
        QFile::setPermissions(it.next(), QFileDevice::Permissions(0x7777));
    SAccount accounts[] = {{64101, home.FilePath("first"), program}, {64102, home.FilePath("second"), program}};

    // One run after the other: both write the installation's intermediate files, which a run
    // holds locked while it writes.
    for (SAccount& a : accounts) {
        SCOPED_TRACE(a.uid);
        a.Start({"/auto", job, "/o:" + a.folder + "/out.txt"});
        ASSERT_TRUE(a.process->waitForFinished(60000));
        EXPECT_EQ(a.process->exitCode(), 100) << a.process->readAllStandardError().toStdString();
        EXPECT_TRUE(QFile::exists(a.folder + "/out.txt"));
    }

    // Side by side: while the first account's run holds its locks, made under a strict umask, the
    // second account's run on the same installation fails at once, naming the first run's process.
    // Once the first run is killed, the lock files it leaves block nobody and are kept.
    SAccount& first = accounts[0];
    first.umask = 077;
    const QString runaway = exectest::WriteJob(first.folder + "/", exectest::RunawayProcessXml(first.folder + "/") +
                                                                      exectest::ExecutionXml(first.folder + "/", true));
    first.Start({"/auto", runaway, "/o:" + first.folder + "/out.txt"});
    const QString held = home.FilePath("usr/work/行抽出後.tsv");
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(first.folder + "/out.txt.lock") && clock.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(held + ".lock"));
    const QByteArray left = ReadAllBytes(held + ".lock");
    SAccount& second = accounts[1];
    second.Start({"/auto", job, "/o:" + second.folder + "/out.txt", "/s:" + second.folder + "/st.txt"});
    ASSERT_TRUE(second.process->waitForFinished(20000));
    EXPECT_EQ(second.process->exitCode(), 101);
    EXPECT_EQ(ReadAllBytes(second.folder + "/st.txt"),
              StatusBytes(CStringTable::Load(1006).replace("XXXX", held).replace("YYYY", QString::number(first.process->processId()))));
    ::kill(pid_t(first.process->processId()), SIGKILL);
    ASSERT_TRUE(first.process->waitForFinished(10000));
    second.Start({"/auto", job, "/o:" + second.folder + "/out.txt", "/s:" + second.folder + "/st.txt"});
    ASSERT_TRUE(second.process->waitForFinished(60000));
    EXPECT_EQ(second.process->exitCode(), 100) << second.process->readAllStandardError().toStdString();
    EXPECT_EQ(ReadAllBytes(held + ".lock"), left);
}

// With a display an automatic run may ask the layout application's question; キャンセル there ends
// the run with 101 as a cancel: the status says which document was not made and why, no end line
// and no error are logged, the files written before stay whole and the earlier document stays.
TEST(ZWTApp, ACancelAtTheLayoutQuestionEndsAnAutomaticRunWith101)
{
    CPtkTestHome home;
    const QString job = examplejob::WriteStyleSheet(home);
    ASSERT_FALSE(job.isEmpty());
    const QString doc = home.FilePath("usr/work/カタログ.ptk"), st = home.FilePath("st.txt");
    ASSERT_TRUE(WriteAllBytes(doc, "the earlier document"));
    ASSERT_TRUE(home.StartHolder({home.MakeDocument("open.ptk", {"S"})}));
    const std::shared_ptr<int> asked = CancelAtLayoutQuestion::Install();
    int exitCode = 0;
    {
        CZWTApp app(home.Path());
        auto services = std::make_unique<CHeadlessServices>();
        services->SetQuiet(true);
        app.SetServices(std::move(services));
        app.SetCommandLine({"/auto", job, "/s:" + st});
        app.InitInstance();
        exitCode = app.ExitInstance();
    }
    CPTK7DialogService::Install(nullptr);
    EXPECT_EQ(*asked, 1);
    EXPECT_EQ(exitCode, 101);
    EXPECT_EQ(ReadAllBytes(st), StatusBytes(CStringTable::Load(9704).replace("XXXX", doc)));
    EXPECT_EQ(ReadAllBytes(doc), "the earlier document");
    QFile expected(TestDataPath("example/catalogue_tagged.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    QString tagged;
    ASSERT_TRUE(CTextEncoding::Decode(ReadAllBytes(home.FilePath("usr/work/カタログ_タグ付き.txt")),
                                      CTextEncoding::kShiftJIS, tagged).ok());
    EXPECT_EQ(tagged, QString::fromUtf8(expected.readAll()));
    const QString log = ReadUtf16Text(home.FilePath(QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month())));
    const QString run = log.mid(log.lastIndexOf(QStringLiteral("★★★ 一括実行開始 ★★★")));
    EXPECT_TRUE(run.startsWith(QStringLiteral("★★★ 一括実行開始 ★★★"))) << log.toStdString();
    EXPECT_TRUE(run.contains(QStringLiteral("文書ファイルの出力は取り消されました")));
    EXPECT_FALSE(run.contains(QStringLiteral("[ERROR]"))) << run.toStdString();
    EXPECT_FALSE(run.contains(QStringLiteral("正常終了")));
    EXPECT_FALSE(run.contains(QStringLiteral("異常終了")));
}

TEST(RecentFileList, KeepsFiveNewestFirstAndPersists)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("recent.ini");
    CRecentFileList list(ini);
    for (const char* p : {"/a", "/b", "/c", "/d", "/e", "/f", "/c"})
        list.Add(p);
    EXPECT_EQ(list.Entries(), QStringList({"/c", "/f", "/e", "/d", "/b"}));
    CRecentFileList again(ini);
    again.ReadList();
    EXPECT_EQ(again.Entries(), list.Entries());
}

// Two windows (two instances) add to the list each read at its start: both entries stay, newest
// first, and the list keeps its five.
TEST(RecentFileList, TwoInstancesKeepEachOthersEntries)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("recent.ini");
    CRecentFileList a(ini), b(ini);
    a.ReadList();
    b.ReadList();
    a.Add("/f01");
    b.Add("/f02");
    CRecentFileList stored(ini);
    stored.ReadList();
    EXPECT_EQ(stored.Entries(), QStringList({"/f02", "/f01"}));
    EXPECT_EQ(b.Entries(), stored.Entries());
    CRecentFileList* const turns[] = {&a, &b};
    int turn = 0;
    for (const char* p : {"/f03", "/f04", "/f05", "/f06"})
        turns[turn++ % 2]->Add(p);
    a.Add("/f02");
    stored.ReadList();
    EXPECT_EQ(stored.Entries(), QStringList({"/f02", "/f06", "/f05", "/f04", "/f03"}));
    EXPECT_FALSE(QFile::exists(ini + ".list.lock"));
}

TEST(StringTable, HoldsTheStartUpAndRunMessages)
{
    for (int id : {238, 239, 275, 276, 277, 353, 354, 355, 356, 357, 358, 359, 360, 361, 362, 363, 364, 365, 366,
                   373, 374, 383, 384, 1001, 1002, 1004})
        EXPECT_FALSE(CStringTable::Load(id).isEmpty()) << id;
    EXPECT_EQ(CStringTable::Load(365), QStringLiteral("ZWT 実行パラメータエラー"));
    // A literal backslash survives the table's escapes.
    EXPECT_TRUE(CStringTable::Load(338).contains(QStringLiteral("例）[A\\-\\\\]")));
}

#include "core/HeadlessServices.h"
#include "core/K7CommandProc.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/K7ControlScript.h"
#include "platform/FileReason.h"
#include "platform/LockFile.h"
#include "platform/ProcessLauncher.h"
#include "platform/Utf16TextFile.h"
#include "tests/core/CancelAtLayoutQuestion.h"
#include "tests/core/PtkTestHome.h"
#include "tests/model/ModelTestApp.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// An installation with the stand-in and an application whose boxes are recorded.
class K7ControlScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        services = StartQuietApp(app);
    }
    QString Section(const QString& path, const QString& name)
    {
        CPtkDocument doc;
        EXPECT_EQ(doc.Load(path), 0) << doc.ErrorString().toStdString();
        const qsizetype i = doc.FindSection(name);
        return i < 0 ? QStringLiteral("<none>") : doc.Sections()[i].text;
    }
    QStringList ExeFolderEntries() const
    {
        return QDir(home.FilePath("sys/ext_exe")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
    // The private folders in which the layout application makes documents, in `folder`.
    // The layout application's commands take `display` for theirs.
    static void UseDisplay(ScopedEnv& env, const QString& display)
    {
        env.Set("DISPLAY", display.toUtf8());
        env.Unset("WAYLAND_DISPLAY");
        env.Unset("QT_QPA_PLATFORM");
    }
    QStringList StagingFolders(const QString& folder = "usr/work") const
    {
        return QDir(home.FilePath(folder)).entryList({".zwt_staging.*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    CPtkTestHome home;
    CZWTApp app{home.Path()};
    CHeadlessServices* services = nullptr;
};

const QString kText = QStringLiteral("<C xR=\"最小レコード\"/>\r\n<C xF=\"品名\">値 &lt;</C>\r\n");
} // namespace

TEST_F(K7ControlScriptTest, ImportReplacesOrAppendsAndTheDocumentListsItsSections)
{
    const QString tpl = home.MakeDocument("テンプレート 1.ptk", {"前", "本 文"}, {"x", "old"});
    const QString utf16 = home.FilePath("usr/work/タグ 付き.txt");
    ASSERT_EQ(CUtf16TextFile::WriteWhole(utf16, kText), 0);
    const QString sjis = home.FilePath("usr/work/sjis text.txt");
    WriteAllBytes(sjis, "\x95\x69\x96\xBC\r\n"); // 品名 in Shift-JIS
    const QString out = home.FilePath("usr/work/出力 文書.ptk");

    int begun = 0, ended = 0;
    CK7ControlScript::SetWaitHooks({[&] { ++begun; }, [] {}, [&] { ++ended; }});
    CK7ControlScript script;
    ASSERT_EQ(script.Import(true, true, utf16, tpl, "本 文", out), 0);
    CK7ControlScript::SetWaitHooks({});
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(script.LastArguments().trimmed().startsWith("/import /visible /alert /keep_open /overwrite /m:\""));
    EXPECT_EQ(Section(out, "本 文"), kText);
    EXPECT_EQ(Section(tpl, "本 文"), "old"); // the template itself is left alone

    ASSERT_EQ(script.Import(false, false, sjis, out, "本 文", out), 0);
    EXPECT_TRUE(script.LastArguments().trimmed().startsWith("/import /alert /keep_open  /m:\""));
    EXPECT_EQ(Section(out, "本 文"), kText + QStringLiteral("品名\r\n"));
    EXPECT_EQ(StagingFolders(), QStringList());

    // The stand-in logged to the monthly log it was given.
    const QByteArray log = ReadAllBytes(script.MonthlyLogFile());
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(log.constData() + 2), (log.size() - 2) / 2)
                    .contains(u"(PT-K7)-> import done"));

    CK7CommandProc proc(out);
    ASSERT_EQ(proc.GetSectionList(), 0);
    EXPECT_EQ(proc.m_aSectionNames, QStringList({"前", "本 文"}));
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}

// An output that is a symbolic link is written at the file it leads to, which keeps its mode; the
// link stays, and no private folder is left in either place.
TEST_F(K7ControlScriptTest, AnOutputThatIsALinkIsWrittenAtItsTarget)
{
    const QString tpl = home.MakeDocument("t.ptk", {"S"}, {"old"});
    const QString text = home.FilePath("t.txt");
    ASSERT_EQ(CUtf16TextFile::WriteWhole(text, kText), 0);
    ASSERT_TRUE(QDir().mkpath(home.FilePath("real")));
    const QString target = home.MakeDocument("real/本物.ptk", {"S"}, {"earlier"});
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QString link = home.FilePath("usr/work/リンク.ptk");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(CK7ControlScript().Import(false, true, text, tpl, "S", link), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Section(target, "S"), kText);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(StagingFolders("real"), QStringList());
    EXPECT_EQ(StagingFolders(), QStringList());
}

// With a display the document stays open in the layout application after the import, although
// the document is put in place after the script and whatever the script left in its process group
// is ended then: in the PT-K7 the user runs, or in one started to show it where none runs.
TEST_F(K7ControlScriptTest, AVisibleImportLeavesTheDocumentOpenInAViewer)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "no Xvfb";
    QProcess xvfb;
    const QString display = StartXvfb(xvfb);
    ASSERT_FALSE(display.isEmpty());
    ScopedEnv env;
    UseDisplay(env, display);

    const QString tpl = home.MakeDocument("t.ptk", {"S"});
    const QString text = home.FilePath("t.txt");
    ASSERT_EQ(CUtf16TextFile::WriteWhole(text, kText), 0);
    const QString out = home.FilePath("usr/work/見える 文書.ptk");
    for (const bool userRunsOne : {false, true}) {
        SCOPED_TRACE(userRunsOne);
        if (userRunsOne) {
            ASSERT_TRUE(home.StartHolder({}));
        }
        ASSERT_EQ(CK7ControlScript().Import(true, true, text, tpl, "S", out), 0);
        EXPECT_EQ(Section(out, "S"), kText);
        EXPECT_EQ(StagingFolders(), QStringList());
        EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), 1); // opened before the import ended
        CPtkAutomationClient shown;
        ASSERT_TRUE(shown.Connect(1000));
        if (userRunsOne) {
            EXPECT_EQ(shown.ServerProcessId(), home.HolderPid());
        }
        shown.Disconnect();
        EXPECT_TRUE(services->ShownTexts().isEmpty());
        CPtkTestHome::QuitRunning();
        EXPECT_TRUE(CPtkTestHome::WaitGone());
    }
    xvfb.terminate();
    xvfb.waitForFinished();
}

// A document the layout application made but could not show (its window cannot open on this
// display) is in place all the same, and the user is told why it is not shown, once PT-K7's turn
// is free again: also when the caller holds a take around the import, as a run's document step
// does, no box is shown in the turn.
TEST_F(K7ControlScriptTest, ADocumentThatCannotBeShownIsMadeAndTheUserIsToldOutsideTheTurn)
{
    ScopedEnv env;
    UseDisplay(env, UnservedX11Display());
    const QString tpl = home.MakeDocument("t.ptk", {"S"});
    const QString text = home.FilePath("t.txt");
    ASSERT_EQ(CUtf16TextFile::WriteWhole(text, kText), 0);
    const QString out = home.FilePath("usr/work/見えない 文書.ptk");
    QList<bool> heldAtBox;
    services->ActAtBox([&] { heldAtBox.append(CLockFile(CPtkAutomationClient::TurnLockPath()).IsHeld()); });
    CK7CommandProc step; // the document step's own take
    ASSERT_EQ(step.CheckOpenDocuments(), 0);
    ASSERT_TRUE(CLockFile(CPtkAutomationClient::TurnLockPath()).IsHeld());
    ASSERT_EQ(CK7ControlScript().Import(true, true, text, tpl, "S", out), 0);
    services->ActAtBox({});
    EXPECT_EQ(heldAtBox, QList<bool>{false});
    EXPECT_EQ(Section(out, "S"), kText);
    EXPECT_EQ(StagingFolders(), QStringList());
    const QStringList shown = services->ShownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(CStringTable::Load(9706).replace("XXXX", out).section("YYYY", 0, 0))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(u"PT-K7 の画面を開けませんでした")) << shown[0].toStdString();
    EXPECT_FALSE(CPtkTestHome::IsRunning());
}

TEST_F(K7ControlScriptTest, ExportHandsBackTheImportedTextAndRemovesTheResultFile)
{
    const QString doc = home.MakeDocument("サンプル 文書.ptk", {"S 1"}, {kText});
    const QString exported = home.FilePath("usr/work/スタイル文自動生成用tag付き.txt");
    const QStringList before = ExeFolderEntries();
    CK7ControlScript script;
    ASSERT_EQ(script.Export(doc, "S 1", exported), 0);
    EXPECT_EQ(ReadAllBytes(exported), CUtf16TextFile::Bom() + CUtf16TextFile::Encode(kText));
    EXPECT_FALSE(QFile::exists(script.LastResultFile()));
    EXPECT_EQ(ExeFolderEntries(), before);
    EXPECT_TRUE(services->ShownTexts().isEmpty());
}

TEST(K7ControlScriptResult, ExportsInTheSameSecondGetResultFilesOfTheirOwn)
{
    const QString a = CK7ControlScript::ResultFilePath("/inst/sys/ext_exe");
    const QString b = CK7ControlScript::ResultFilePath("/inst/sys/ext_exe");
    EXPECT_NE(a, b);
    // The local time of the call, then this process: another instance differs in the latter.
    const QRegularExpression form(QStringLiteral("^/inst/sys/ext_exe/\\d{14}_%1_\\d+$").arg(QCoreApplication::applicationPid()));
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
}

TEST_F(K7ControlScriptTest, FailuresAreReportedAndLeaveNoInstanceRunning)
{
    const QString tpl = home.MakeDocument("t.ptk", {"S"});
    const QString text = home.FilePath("t.txt");
    ASSERT_EQ(CUtf16TextFile::WriteWhole(text, kText), 0);
    const QString badSjis = home.FilePath("bad.txt");
    WriteAllBytes(badSjis, "ok\x81\x20");
    const QString notDoc = home.FilePath("not.ptk");
    WriteAllBytes(notDoc, "PTK7 DOCUMENT 1\n");
    const QString out = home.FilePath("out.ptk");
    const struct {
        const char* what;
        QString text, doc, section;
    } imports[] = {
        {"missing template", text, home.FilePath("none.ptk"), "S"},
        {"not a document", text, notDoc, "S"},
        {"section not in the template", text, tpl, "T"},
        {"unreadable tagged text", badSjis, tpl, "S"},
        {"missing tagged text", home.FilePath("none.txt"), tpl, "S"},
    };
    for (const QByteArray& earlier : {QByteArray(), QByteArray("an earlier document")}) {
        QFile::remove(out);
        ASSERT_TRUE(earlier.isEmpty() || WriteAllBytes(out, earlier));
        for (const auto& c : imports) {
            CK7ControlScript script;
            EXPECT_EQ(script.Import(false, true, c.text, c.doc, c.section, out), 1) << c.what;
            EXPECT_NE(script.LastExitCode(), 0) << c.what;
            EXPECT_EQ(QFile::exists(out), !earlier.isEmpty()) << c.what;
            EXPECT_EQ(ReadAllBytes(out), earlier) << c.what;
            EXPECT_EQ(StagingFolders("."), QStringList()) << c.what;
        }
    }
    QFile::remove(out);

    const QString exported = home.FilePath("x.txt");
    CK7ControlScript script;
    EXPECT_EQ(script.Export(tpl, "no such section", exported), 1);
    EXPECT_FALSE(QFile::exists(script.LastResultFile()));
    ASSERT_EQ(services->ShownTexts().size(), 1);
    EXPECT_TRUE(services->ShownTexts()[0].startsWith(
        QStringLiteral("サンプル文書からタグ付きテキストの書き出しに失敗しました。\r\nサンプル文書ファイル　：") + tpl));
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}

// A failed import (as in サンプル作成 or a batch run's document step) ends no layout application
// the user runs: with a document open it stays running with it, whether a person could be asked
// or not; and none is started only to be ended.
TEST_F(K7ControlScriptTest, AFailedImportLeavesTheUsersLayoutApplicationRunning)
{
    const QString tpl = home.MakeDocument("t.ptk", {"S"});
    const QString missingText = home.FilePath("none.txt");
    CancelAtLayoutQuestion::Install(); // a window: a person could be asked
    EXPECT_EQ(CK7ControlScript().Import(true, true, missingText, tpl, "S", home.FilePath("out.ptk")), 1);
    EXPECT_FALSE(CPtkTestHome::IsRunning());

    const QString open = home.MakeDocument("開いている文書.ptk", {"S"}, {"the user's work"});
    ASSERT_TRUE(home.StartHolder({open}));
    CTraceLog::Configure(home.FilePath("trace_%02d.txt"), 1);
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window);
        if (!window)
            CPTK7DialogService::Install(nullptr);
        EXPECT_EQ(CK7ControlScript().Import(true, true, missingText, tpl, "S", home.FilePath("out.ptk")), 1);
        QThread::msleep(200); // a quit would have ended it by now
        EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), 1);
    }
    CTraceLog::Configure(QString(), 1);
    EXPECT_EQ(ReadUtf16Text(home.FilePath(QString::asprintf("trace_%02d.txt", QDate::currentDate().month())))
                  .count(u"PT-K7 (process "_qs + QString::number(home.HolderPid()) +
                         ", open documents: 1) was not started by this program and is left running"),
              2);
}

// SIGTERM while the export runs removes the result file the script made for it, after ending the
// script: nothing new is left in the script's folder.
TEST_F(K7ControlScriptTest, ASignalDuringAnExportLeavesNoResultFile)
{
    const QString doc = home.MakeDocument("サンプル.ptk", {"S"}, {kText});
    // A layout application that writes the result file and then keeps working.
    const QString slow = home.FilePath("slow-ptk7");
    ASSERT_TRUE(WriteAllBytes(slow, "#!/bin/sh\nfor a; do case \"$a\" in /r:*) r=\"${a#/r:}\";; esac; done\n"
                                    "printf 100 > \"$r\"\nexec sleep 60\n"));
    ASSERT_TRUE(QFile::setPermissions(slow, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ScopedEnv env;
    env.Set("ZWT_PTK7", QFile::encodeName(slow));
    const QStringList before = ExeFolderEntries();
    const pid_t copy = ::fork();
    if (copy == 0) {
        std::signal(SIGTERM, SIG_DFL);
        CK7ControlScript().Export(doc, "S", home.FilePath("x.txt"));
        ::_exit(0);
    }
    ASSERT_GT(copy, 0);
    const bool written = CPtkTestHome::WaitUntil([&] { return ExeFolderEntries().size() > before.size(); });
    ::kill(copy, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    ASSERT_TRUE(written) << "the script never wrote its result file";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(ExeFolderEntries(), before);
}

// Each failure names the program that could not be started and the system's reason.
TEST_F(K7ControlScriptTest, ScriptOrProgramThatCannotRunFails)
{
    const QString tpl = home.MakeDocument("t.ptk", {"S"});
    const QString text = home.FilePath("t.txt");
    ASSERT_EQ(CUtf16TextFile::WriteWhole(text, kText), 0);
    WriteAllBytes(home.FilePath("sys/ext_exe/nobang.vbs"), "echo no interpreter line\n");
    auto cannotStart = [](const QString& program, const QString& why) {
        return CStringTable::Load(9703).replace("XXXX", program).replace("YYYY", why);
    };
    CZWTINI* ini = app.GetINI();
    for (const char* name : {"missing.vbs", "nobang.vbs"}) {
        const QString script = home.FilePath("sys/ext_exe/") + QString::fromLatin1(name);
        CProcessLauncher refusal;
        ASSERT_EQ(refusal.RunScript(script, QString()), 1);
        const QString shown = cannotStart(script, refusal.ErrorString());
        ini->SetText(CZWTINI::kLayoutSoftIvImportExe, QString::fromLatin1(name));
        EXPECT_EQ(CK7ControlScript().Import(false, true, text, tpl, "S", home.FilePath("o.ptk")), 1) << name;
        EXPECT_EQ(services->ShownTexts().last(), shown);
        EXPECT_EQ(CK7ControlScript().Export(tpl, "S", home.FilePath("x.txt")), 0) << name; // other keys unaffected
        ini->SetText(CZWTINI::kLayoutSoftTemplateExe, QString::fromLatin1(name));
        EXPECT_EQ(CK7ControlScript().Template(tpl), 1) << name;
        EXPECT_EQ(services->ShownTexts().last(), shown);
        ini->SetText(CZWTINI::kLayoutSoftTemplateExe, "k7_cntrl.vbs");
    }
    ini->SetText(CZWTINI::kLayoutSoftIvImportExe, "k7_cntrl.vbs");

    // The stand-in itself is missing: the script runs and cannot hand its work on.
    qputenv("ZWT_PTK7", "/nonexistent/ptk7");
    CK7ControlScript script;
    EXPECT_EQ(script.Import(false, true, text, tpl, "S", home.FilePath("o.ptk")), 1);
    EXPECT_NE(script.LastExitCode(), 0);
    EXPECT_EQ(services->ShownTexts().last(), cannotStart("/nonexistent/ptk7", CFileReason::Text(ENOENT)));
    qunsetenv("ZWT_PTK7");
}

TEST_F(K7ControlScriptTest, TemplateIsStartedAndTurnsTheCopyIntoATemplate)
{
    const QString path = home.MakeDocument("テンプレ ート.ptk", {"S"}, {"t"});
    ASSERT_EQ(CK7ControlScript().Template(path), 0);
    EXPECT_TRUE(CPtkTestHome::WaitUntil([&] {
        CPtkDocument doc;
        return doc.Load(path) == 0 && doc.IsTemplate();
    }));
}

TEST(K7ControlScript, ResultFileMustSay100OnItsFirstLine)
{
    QTemporaryDir dir;
    const struct {
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"100", true},
        {CUtf16TextFile::Bom() + CUtf16TextFile::Encode(u"100\r\n"), true},
        {"\xEF\xBB\xBF" "100\n200", true},
        {"100\r\n", true},
        {"1000", false},
        {" 100", false},
        {"", false},
        {"0\r\n100", false},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath("r");
        WriteAllBytes(path, c.bytes);
        EXPECT_EQ(CK7ControlScript::ResultIsSuccess(path), c.ok) << c.bytes.toHex().toStdString();
    }
    EXPECT_FALSE(CK7ControlScript::ResultIsSuccess(dir.filePath("missing")));
}

TEST_F(K7ControlScriptTest, InstalledScriptFindsTheProgramInTheInstallation)
{
    // Run by hand, without the launcher's hint, the script takes ptk7 from the program folder.
    qunsetenv("ZWT_PTK7");
    const QString doc = home.FilePath("新規 文書.ptk");
    CProcessLauncher launcher;
    ASSERT_EQ(launcher.RunScript(home.FilePath("sys/ext_exe/k7_cntrl.vbs"),
                                 "/new /o:" + CProcessLauncher::QuoteArgument(doc) + " /s:A /s:\"B C\""),
              0);
    EXPECT_EQ(launcher.ExitCode(), 0) << launcher.Output().toStdString();
    CPtkDocument made;
    ASSERT_EQ(made.Load(doc), 0);
    EXPECT_EQ(made.SectionNames(), QStringList({"A", "B C"}));
}

// A one-shot PT-K7 command that a signal ends fails the step, and the log names the signal.
TEST_F(K7ControlScriptTest, AnImportEndedByASignalIsLoggedWithTheSignal)
{
    const QString tpl = home.MakeDocument("t.ptk", {"S"});
    const QString text = home.FilePath("t.txt");
    ASSERT_EQ(CUtf16TextFile::WriteWhole(text, kText), 0);
    const QString killed = home.FilePath("killed-ptk7");
    ASSERT_TRUE(WriteAllBytes(killed, "#!/bin/sh\nkill -KILL $$\n"));
    ASSERT_TRUE(QFile::setPermissions(killed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ScopedEnv env;
    env.Set("ZWT_PTK7", QFile::encodeName(killed));
    const QString trace = home.FilePath(QString::asprintf("signal_%02d.txt", QDate::currentDate().month()));
    CTraceLog::Configure(home.FilePath("signal_%02d.txt"), 1);
    EXPECT_EQ(CK7ControlScript().Import(false, true, text, tpl, "S", home.FilePath("out.ptk")), 1);
    CTraceLog::Configure(QString(), 1);
    EXPECT_TRUE(ReadUtf16Text(trace).contains(u"CK7ControlScript [ERROR] the control script was ended by signal 9 (SIGKILL)"))
        << ReadUtf16Text(trace).toStdString();
    EXPECT_FALSE(QFile::exists(home.FilePath("out.ptk")));
}

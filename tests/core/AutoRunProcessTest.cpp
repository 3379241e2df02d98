// Runs the built executable in automatic mode, without a display, against a temporary installation.
#include "core/StatusText.h"
#include "core/StringTable.h"
#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/InstanceRegistry.h"
#include "platform/LockFile.h"
#include "platform/Utf16TextFile.h"
#include "tests/engine/ExecutionFixture.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <functional>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString StatusText(const QString& path)
{
    const QByteArray b = ReadAllBytes(path);
    if (!b.startsWith(CUtf16TextFile::Bom()))
        return QStringLiteral("<no FF FE>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

// What an earlier failed run of `ksx` left in its status file.
QByteArray EarlierStatus(const QString& ksx = QStringLiteral("job.ksx"))
{
    return CStatusText::Bytes(CStringTable::Load(1023).replace("XXXX", ksx) + "\r\n");
}

// A build without the widgets (the sanitizer build) has no executable to run.
#define ZWT_SKIP_WITHOUT_EXECUTABLE()                                                     \
    do {                                                                                 \
        if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))        \
            GTEST_SKIP() << "built without the executable";                              \
    } while (0)

// Every file of the installation by its bytes, but the trace log and `except`.
QMap<QString, QByteArray> Snapshot(const QString& folder, const QString& except)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileName().startsWith(QLatin1String("monthlog")) && it.fileName() != except)
            files.insert(path, ReadAllBytes(path));
    }
    return files;
}

// Sends `signal` to the run, which must end by it within 5 s (it is killed when it does not).
void ExpectEndedBy(QProcess& run, int signal)
{
    ::kill(pid_t(run.processId()), signal);
    const bool ended = run.waitForFinished(5000);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    EXPECT_TRUE(ended) << "still running 5 s after the signal";
    EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(run.exitCode(), signal);
}

QString LogText(const CTestHome& home)
{
    const QString f = home.FilePath(QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month()));
    const QByteArray b = ReadAllBytes(f);
    return b.size() < 2 ? QString() : QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}
} // namespace

TEST(AutoRun, FailuresExit101WithTheirMessageInTheStatusFile)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString st = home.FilePath("st.txt");

    EXPECT_EQ(RunZwt(home.Path(), {"/auto"}).exitCode, 101);
    EXPECT_FALSE(QFile::exists(st));

    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(StatusText(st), QStringLiteral("パラメータ数が足りません。\r\n"));

    // A missing style sheet is named with the system's reason, not called malformed; the switches
    // match in any case, so this runs in automatic mode without a display.
    EXPECT_EQ(RunZwt(home.Path(), {"/AUTO", "missing.ksx", "/S:st.txt"}).exitCode, 101);
    EXPECT_EQ(StatusText(st), "missing.ksx\r\n" + CFileReason::Text(ENOENT) + "\r\n");

    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "a.ksx", "/s:no/folder/st.txt"}).exitCode, 101);

    const QString log = LogText(home);
    EXPECT_TRUE(log.contains(QStringLiteral("★★★ ZWT 起動開始 ★★★")));
    EXPECT_TRUE(log.contains(QStringLiteral("★★★ ZWT 起動終了 ★★★")));
    EXPECT_TRUE(log.contains(QStringLiteral("CZWTApp::InitInstance() [ERROR]")));
}

TEST(AutoRun, AnOlderStatusIsEmptiedAndARunThatDoesNothingFails)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString st = home.FilePath("st.txt");
    ASSERT_TRUE(WriteAllBytes(st, EarlierStatus("other.ksx")));
    ASSERT_TRUE(WriteAllBytes(home.FilePath("job.ksx"), "x"));
    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "job.ksx", "/s:" + st}).exitCode, 101);
    EXPECT_FALSE(StatusText(st).contains("other.ksx"));
    EXPECT_TRUE(StatusText(st).contains("job.ksx"));
}

// The status file is taken before the settings are read: their failure replaces an older run's text.
TEST(AutoRun, MissingSettingsFileExits101WithItsMessageInTheStatusFile)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString st = home.FilePath("st.txt");
    ASSERT_TRUE(WriteAllBytes(st, EarlierStatus()));
    ASSERT_TRUE(QFile::remove(home.FilePath("zwt.ini")));
    const SRunResult run = RunZwt(home.Path(), {"/auto", "a.ksx", "/s:st.txt"});
    EXPECT_EQ(run.exitCode, 101);
    const QString message = QStringLiteral("iniファイルが存在しないので起動できません。\r\niniファイル：") + home.FilePath("zwt.ini");
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("iniファイルが存在しないので起動できません。")));
    EXPECT_EQ(StatusText(st), message + "\r\n");
}

// A settings file saved in Shift-JIS is not read as defaults: the run fails naming the file and line.
TEST(AutoRun, SettingsFileThatIsNoValidTextExits101NamingItsLine)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString ini = home.FilePath("zwt.ini");
    QByteArray bytes = ReadAllBytes(ini);
    ASSERT_FALSE(bytes.isEmpty());
    const qsizetype lines = bytes.count('\n');
    bytes += "; \x8F\x6F\x97\xCD\x83\x8C\x83\x52\x81\x5B\x83\x68\r\n";
    ASSERT_TRUE(WriteAllBytes(ini, bytes));
    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "a.ksx", "/s:st.txt"}).exitCode, 101);
    const QString status = StatusText(home.FilePath("st.txt"));
    EXPECT_TRUE(status.contains(QStringLiteral("ファイル：") + ini)) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("%1 行目").arg(lines + 1))) << status.toStdString();
}

// A file behind a folder the account may not search is there, not missing: each kind is named with
// the system's reason, in the message the program gives for a file it cannot read there, and the
// run ends 101 without asking where the file went.
TEST(AutoRun, AFileBehindAFolderThatMayNotBeSearchedIsNamedWithTheAccessReason)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    const QString denied = CFileReason::Text(EACCES);
    auto cannotRead = [&](const QString& path) {
        return CStringTable::Load(247).replace("XXXX", path + "\r\n" + denied);
    };
    const struct {
        const char* what;
        QString name; // of the home's file moved into locked/
        QString ksx;  // the style sheet named on the command line
        std::function<QString(const QString& home)> status;
    } cases[] = {
        {"input", "a.csv", "job.ksx", [&](const QString& f) { return cannotRead(f + "locked/a.csv"); }},
        {"conversion table", "loop.txt", "job.ksx",
         [&](const QString& f) { return cannotRead(f + "locked/loop.txt"); }},
        {"style sheet", "job.ksx", "locked/job.ksx", [&](const QString&) { return "locked/job.ksx\r\n" + denied; }},
        {"settings", "zwt.ini", "job.ksx", [&](const QString& f) { return f + "zwt.ini\r\n" + denied; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTestHome home;
        const QString f = home.Path();
        CUnsearchableFolder locked(f + "locked");
        exectest::WriteJob(f, exectest::RunawayProcessXml(f, true) + exectest::ExecutionXml(f, true));
        ASSERT_TRUE(QFile::rename(f + c.name, locked.FilePath(c.name)));
        if (c.name == "zwt.ini") { // the settings stay where the program looks for them, as a link
            ASSERT_TRUE(QFile::link(locked.FilePath(c.name), f + c.name));
        } else if (c.name != "job.ksx") {
            QByteArray ksx = ReadAllBytes(f + "job.ksx");
            ksx.replace(CUtf16TextFile::Encode(f + c.name), CUtf16TextFile::Encode(locked.FilePath(c.name)));
            ASSERT_TRUE(WriteAllBytes(f + "job.ksx", ksx));
        }
        ASSERT_TRUE(locked.Lock());
        const SRunResult run = RunZwtBoundByFileModes(f, {"/auto", c.ksx, "/s:st.txt"});
        EXPECT_EQ(run.exitCode, 101) << run.err.toStdString();
        EXPECT_EQ(StatusText(f + "st.txt"), c.status(f) + "\r\n");
        EXPECT_FALSE(QFile::exists(f + "out.txt"));
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(denied)) << run.err.toStdString();
        if (c.name != "zwt.ini") { // the settings name the trace log
            EXPECT_TRUE(LogText(home).contains(denied)) << LogText(home).toStdString();
        }
    }
}

// Without a display an interactive start ends at once with its message, and a path that merely
// begins with the switch's letters is such a start.
TEST(AutoRun, InteractiveStartWithoutADisplayExits101WithItsMessage)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    for (const QStringList& args : {QStringList(), QStringList{"/AUTOmatic.ksx"}}) {
        const SRunResult run = RunZwt(home.Path(), args, 20000);
        EXPECT_EQ(run.exitCode, 101) << args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(CStringTable::Load(1042).left(12))) << run.err.toStdString();
    }
}

// DISPLAY or WAYLAND_DISPLAY naming a display nobody serves any more (kept by a scheduler or a
// terminal multiplexer after the session ended): an automatic run goes on as without a display
// and ends on its own result with its status, and an interactive start is refused as without one.
TEST(AutoRun, ADisplayNobodyServesIsNoDisplay)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    const QString st = f + "st.txt";
    const QString x11 = "DISPLAY=" + UnservedX11Display();
    const QString wayland = "WAYLAND_DISPLAY=" + f + "wayland-gone";
    const QStringList settings[] = {{x11}, {wayland}, {x11, wayland}, {x11, "QT_QPA_PLATFORM=xcb"}};
    const QByteArray older = CUtf16TextFile::Bom() + CUtf16TextFile::Encode(u"older\r\n");
    for (const QStringList& display : settings) {
        SCOPED_TRACE(display.join(' ').toStdString());
        ASSERT_TRUE(WriteAllBytes(st, older));
        exectest::WriteJob(f, exectest::ExecutionXml(f, true));
        QFile::remove(f + "out.txt");
        const SRunResult done = RunZwtWithEnvironment(f, {"/auto", "job.ksx", "/s:st.txt"}, display);
        EXPECT_EQ(done.exitCode, 100) << done.err.toStdString();
        EXPECT_TRUE(ReadAllBytes(st).isEmpty()) << StatusText(st).toStdString();
        EXPECT_TRUE(QFile::exists(f + "out.txt"));

        ASSERT_TRUE(WriteAllBytes(st, older));
        exectest::WriteJob(f, exectest::ExecutionXml(f, false)); // every output off
        EXPECT_EQ(RunZwtWithEnvironment(f, {"/auto", "job.ksx", "/s:st.txt"}, display).exitCode, 101);
        EXPECT_EQ(StatusText(st), CStringTable::Load(384) + "\r\n");

        const SRunResult interactive = RunZwtWithEnvironment(f, {}, display, 20000);
        EXPECT_EQ(interactive.exitCode, 101);
        EXPECT_TRUE(QString::fromUtf8(interactive.err).contains(CStringTable::Load(1042).left(12)))
            << interactive.err.toStdString();
    }
}

// Outputs that are inputs, or each other, or no regular file: the run fails with the message that
// names both files, and every file stays as it was. A colliding status file is not written at all.
TEST(AutoRun, OutputsThatCollideWithInputsOrEachOtherWriteNothing)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    const QString ksx = exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_TRUE(QFile::link(f + "a.csv", f + "link.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(f + "fifo").constData(), 0600), 0);
    ASSERT_TRUE(WriteAllBytes(f + "out.txt", "earlier output"));
    const QStringList files = {"a.csv", "b.csv", "job.ksx", "out.txt"};
    QList<QByteArray> before;
    for (const QString& name : files)
        before.append(ReadAllBytes(f + name));
    auto message = [](int id, const QString& x, const QString& y = QString()) {
        return CStringTable::Load(id).replace("XXXX", x).replace("YYYY", y);
    };
    const struct {
        QStringList args;
        QString status; // empty: the status file is not written
        QString err;
    } cases[] = {
        {{"/o:" + f + "a.csv"}, message(1005, "タグ付きテキスト：" + f + "a.csv", "入力ファイル：" + f + "a.csv"), {}},
        {{"/o:link.csv", "/i:" + f + "link.csv"}, // relative output: from the program folder
         message(1005, "タグ付きテキスト：" + f + "link.csv", "入力ファイル：" + f + "link.csv"), {}},
        {{"/t:" + f + "job.ksx"}, message(1005, "出力テーブル：" + f + "job.ksx", "スタイルシート：job.ksx"), {}},
        {{"/o:" + f + "t.txt", "/t:" + f + "t.txt"},
         message(1005, "出力テーブル：" + f + "t.txt", "タグ付きテキスト：" + f + "t.txt"), {}},
        {{"/o:" + f + "fifo"}, message(1007, "タグ付きテキスト：" + f + "fifo"), {}},
        {{"/o:" + f + "sub.txt", "/t:" + f}, message(1007, "出力テーブル：" + f), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const SRunResult run = RunZwt(f, QStringList{"/auto", "job.ksx", "/s:st.txt"} + c.args, 20000);
        EXPECT_EQ(run.exitCode, 101);
        EXPECT_EQ(StatusText(f + "st.txt"), c.status + "\r\n");
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_EQ(ReadAllBytes(f + files[i]), before[i]) << files[i].toStdString();
        EXPECT_FALSE(QFile::exists(f + "t.txt"));
        EXPECT_FALSE(QFile::exists(f + "sub.txt"));
    }

    // The status file on the style sheet or on an input: not written; the message goes to standard
    // error and the log.
    for (const QString& status : {QString("job.ksx"), f + "b.csv", f + "link.csv", f + "fifo"}) {
        SCOPED_TRACE(status.toStdString());
        const SRunResult run = RunZwt(f, {"/auto", "job.ksx", "/s:" + status}, 20000);
        EXPECT_EQ(run.exitCode, 101);
        EXPECT_TRUE(QString::fromUtf8(run.err).contains("ステータスファイル：" + status)) << run.err.toStdString();
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_EQ(ReadAllBytes(f + files[i]), before[i]) << files[i].toStdString();
    }
    EXPECT_TRUE(LogText(home).contains("ステータスファイル：" + f + "b.csv"));
    (void)ksx;
}

// The installation's own files are inputs of every run: an output on the settings file, a script
// under sys/, the layout application (also through a link), a manual, the trace log or the status
// file fails the run with the message that names both, and every file stays as it was (the trace
// log only grows by the refusal's lines).
TEST(AutoRun, OutputsOnTheInstallationsOwnFilesWriteNothing)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    const QString real = QFileInfo(f).canonicalFilePath() + "/";
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    // The layout application in the program folder (a copy: a link would put the build's at stake
    // if the check failed) and a link to it; a manual as the help menu opens it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZWT_BUILD_DIR "/ptk7"), f + "ptk7"));
    ASSERT_TRUE(QFile::link(f + "ptk7", f + "k7.lnk"));
    ASSERT_TRUE(QDir().mkpath(f + "説明書"));
    ASSERT_TRUE(WriteAllBytes(f + "説明書/ZWTユーザーズガイド.html", "<html>guide</html>"));
    ASSERT_EQ(RunZwt(f, {"/auto", "job.ksx"}, 20000).exitCode, 100); // the trace log has lines
    const QString log = QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month());
    auto message = [](const QString& x, const QString& y) {
        return CStringTable::Load(1005).replace("XXXX", x).replace("YYYY", y);
    };
    const struct {
        QStringList args;
        QString status; // empty: the status file is not written, the message goes to standard error
        QString err;
    } cases[] = {
        {{"/o:zwt.ini", "/s:st.txt"}, message("タグ付きテキスト：" + f + "zwt.ini", "設定ファイル：" + f + "zwt.ini"), {}},
        {{"/o:sys/ext_exe/k7_cntrl.vbs", "/s:st.txt"},
         message("タグ付きテキスト：" + f + "sys/ext_exe/k7_cntrl.vbs",
                 "レイアウトソフトのプログラム：" + f + "sys/ext_exe/k7_cntrl.vbs"), {}},
        {{"/o:ptk7", "/s:st.txt"}, message("タグ付きテキスト：" + f + "ptk7", "レイアウトソフトのプログラム：" + f + "ptk7"), {}},
        {{"/t:k7.lnk", "/s:st.txt"}, message("出力テーブル：" + f + "k7.lnk", "レイアウトソフトのプログラム：" + f + "ptk7"), {}},
        {{"/o:説明書/ZWTユーザーズガイド.html", "/s:st.txt"},
         message("タグ付きテキスト：" + f + "説明書/ZWTユーザーズガイド.html",
                 "ユーザーズガイド：" + f + "説明書/ZWTユーザーズガイド.html"), {}},
        {{"/t:" + log, "/s:st.txt"}, message("出力テーブル：" + f + log, "ログファイル：" + f + log), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QMap<QString, QByteArray> before = Snapshot(f, "st.txt");
        const QByteArray logBefore = ReadAllBytes(f + log);
        const SRunResult run = RunZwt(f, QStringList{"/auto", "job.ksx"} + c.args, 20000);
        EXPECT_EQ(run.exitCode, 101);
        if (!c.status.isEmpty())
            EXPECT_EQ(StatusText(f + "st.txt"), c.status + "\r\n");
        else
            EXPECT_TRUE(QString::fromUtf8(run.err).contains(c.err)) << run.err.toStdString();
        EXPECT_TRUE(Snapshot(f, "st.txt") == before);
        EXPECT_TRUE(ReadAllBytes(f + log).startsWith(logBefore));
        EXPECT_FALSE(LogText(home).contains("r1-1")); // no record reached the log
    }
}

// A status file that is one of the run's outputs (named so by "/o:", "/t:" or the style sheet) is
// refused before anything is written, like one that is an input: the output keeps an earlier
// run's bytes, and the refusal goes to standard error and the log.
TEST(AutoRun, AStatusFileThatIsAnOutputIsRefusedAndKeepsItsBytes)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    const struct {
        QStringList args;
        QString status;
        QString output; // as the refusal names it
    } cases[] = {
        {{"/o:st.txt", "/s:st.txt"}, "st.txt", "タグ付きテキスト：" + f + "st.txt"},
        {{"/t:" + f + "st.txt", "/s:st.txt"}, "st.txt", "出力テーブル：" + f + "st.txt"},
        {{"/s:out.txt"}, "out.txt", "タグ付きテキスト：" + f + "out.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ASSERT_TRUE(WriteAllBytes(f + c.status, "an earlier run's output"));
        const QMap<QString, QByteArray> before = Snapshot(f, "");
        const SRunResult run = RunZwt(f, QStringList{"/auto", "job.ksx"} + c.args, 20000);
        EXPECT_EQ(run.exitCode, 101);
        const QString refusal = CStringTable::Load(1005).replace("XXXX", "ステータスファイル：" + c.status).replace("YYYY", c.output);
        EXPECT_EQ(ReadAllBytes(f + c.status), "an earlier run's output");
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(refusal)) << run.err.toStdString();
        EXPECT_TRUE(LogText(home).contains(QString(refusal).replace("\r\n", " ")));
        EXPECT_TRUE(Snapshot(f, "") == before);
    }
}

// The status file is checked as an output is, before anything is written: a style sheet that a
// window shows (1012) and a file whose lock another run holds (1006 naming it) keep their bytes, a
// name with a control character is refused (1013) and never made, each with the reason on standard
// error and in the log; a linked folder followed by ".." is the folder the system writes in.
TEST(AutoRun, AStatusFileIsCheckedAsAnOutputIs)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    const QString catalogue = f + "jobs/catalogue.ksx";
    ASSERT_TRUE(QDir().mkpath(f + "jobs"));
    ASSERT_TRUE(WriteAllBytes(catalogue, "window A's style sheet"));
    ASSERT_TRUE(WriteAllBytes(f + "held.tsv", "the other run's output"));
    QTemporaryDir runtime;
    CInstanceRegistry windowA(runtime.path() + "/zwt");
    ASSERT_EQ(windowA.Listen(), 0);
    ASSERT_EQ(windowA.PublishTitle("ZWT - " + catalogue, CInstanceRegistry::CanonicalPath(catalogue)), 0);
    CLockFile otherRun(f + "held.tsv.lock"); // as a run in its document step holds it
    ASSERT_EQ(otherRun.TryLock(), CLockFile::kLocked);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const struct {
        QString status;
        QString file; // the file the status names; its bytes stay
        QString refusal;
    } cases[] = {
        {catalogue, catalogue, CStringTable::Load(1012).replace("XXXX", catalogue)},
        {"held.tsv", f + "held.tsv", CStringTable::Load(1006).replace("XXXX", "held.tsv").replace("YYYY", pid)},
        {"st\ta.txt", f + "st\ta.txt",
         CStringTable::Load(1013).replace("XXXX", QStringLiteral("ステータスファイル：st\u2409a.txt"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        const QByteArray bytes = ReadAllBytes(c.file);
        const SRunResult run =
            RunZwtWithEnvironment(f, {"/auto", "job.ksx", "/s:" + c.status}, {"XDG_RUNTIME_DIR=" + runtime.path()});
        EXPECT_EQ(run.exitCode, 101);
        EXPECT_EQ(ReadAllBytes(c.file), bytes);
        EXPECT_EQ(QFile::exists(c.file), !bytes.isEmpty());
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(c.refusal)) << run.err.toStdString();
        EXPECT_TRUE(LogText(home).contains(QString(c.refusal).replace("\r\n", " ")));
        EXPECT_FALSE(QFile::exists(f + "out.txt"));
    }

    ASSERT_TRUE(QDir().mkpath(f + "b"));
    ASSERT_TRUE(QFile::link(f + "usr/work", f + "b/lw"));
    const SRunResult run = RunZwt(f, {"/auto", "job.ksx", "/s:b/lw/../log/st.txt"}, 20000);
    EXPECT_EQ(run.exitCode, 100) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(f + "usr/log/st.txt").isFile());
    EXPECT_FALSE(QFile::exists(f + "b/log"));
}

namespace {
// One run of a sequence: its arguments after the style sheet, and what it leaves.
struct SStatusRun {
    QStringList args;
    // The style sheet is a pipe that gives nothing, and SIGTERM comes once the run reads it.
    bool signalledWhileReading = false;
    int exitCode = -1;
    QByteArray status; // the status file's bytes after the run
    bool statusExists = false;
    QByteArray err; // its standard error
};

SStatusRun StatusRun(const QStringList& args, int exitCode = -1, const QByteArray& status = {})
{
    SStatusRun run;
    run.args = args;
    run.exitCode = exitCode;
    run.status = status;
    return run;
}

// Runs the program once for each of `runs`, one after the other, with "/s:<folder>/st.txt", in a
// mount namespace of its own where `folder` is a small memory file system that holds `earlier` as
// "st.txt" and is full to the last byte. False when there is no such namespace here (no user
// namespaces, no mount), with the reason in *why.
bool RunZwtWithStatusOnAFullDisk(const QString& workDir, const QString& folder, const QByteArray& earlier,
                                 QList<SStatusRun>& runs, QString* why)
{
    QTemporaryDir outside;
    WriteAllBytes(outside.filePath("earlier"), earlier);
    QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k zwt-full \"$1\" 2>/dev/null || exit 213\n"
        "cp \"$2/earlier\" \"$1/st.txt\" || exit 214\n"
        "cat /dev/zero > \"$1/fill\" 2>/dev/null\n"
        "folder=$1 kept=$2 zwt=$3\n");
    for (qsizetype i = 0; i < runs.size(); ++i) {
        QStringList words;
        for (const QString& arg : runs[i].args)
            words << "'" + QString(arg).replace("'", "'\\''") + "'";
        // Opening the pipe for writing waits until the run opens it to read; held open, it gives
        // nothing until the subshell ends.
        const QString run =
            runs[i].signalledWhileReading
                ? QStringLiteral("mkfifo \"$kept/job%2.ksx\" && (\"$zwt\" /auto \"$kept/job%2.ksx\" \"/s:$folder/st.txt\" %1 "
                                 "2> \"$kept/err%2\" & run=$!; exec 3> \"$kept/job%2.ksx\"; kill -TERM $run; wait $run; "
                                 "echo $? > \"$kept/rc%2\")\n")
                : QStringLiteral("\"$zwt\" /auto job.ksx \"/s:$folder/st.txt\" %1 2> \"$kept/err%2\"; echo $? > \"$kept/rc%2\"\n");
        script += (run + QStringLiteral("[ ! -e \"$folder/st.txt\" ] || cp \"$folder/st.txt\" \"$kept/st%2\"\n"))
                      .arg(words.join(' '))
                      .arg(i);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral("unshare"), {"--user", "--map-root-user", "--mount", "sh", "-c", script, "sh", folder,
                                        outside.path(), QStringLiteral(ZWT_BUILD_DIR "/zwt")});
    const bool ran = p.waitForStarted(10000) && p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit &&
                     p.exitCode() == 0;
    *why = QString::fromUtf8(p.readAllStandardError());
    if (!ran)
        return false;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        runs[i].exitCode = ReadAllBytes(outside.filePath(QStringLiteral("rc%1").arg(i))).trimmed().toInt();
        runs[i].status = ReadAllBytes(outside.filePath(QStringLiteral("st%1").arg(i)));
        runs[i].statusExists = QFile::exists(outside.filePath(QStringLiteral("st%1").arg(i)));
        runs[i].err = ReadAllBytes(outside.filePath(QStringLiteral("err%1").arg(i)));
    }
    return true;
}
} // namespace

// A status file the user may write where no new file can be made beside it (a folder they may not
// add files to, a full disk) is claimed and written where it stands, run after run: the earlier
// text gives way to nothing after a run that succeeds and to the failure's message after one that
// fails, also where a disk was full before the run began, and nothing new appears beside it (no
// lock file, no temporary file).
TEST(AutoRun, AStatusFileWhereNoNewFileCanBeMadeIsWrittenWhereItStands)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    const QByteArray earlier = CUtf16TextFile::Bom() + CUtf16TextFile::Encode(u"an earlier run's failure\r\n");
    const QByteArray failure =
        CUtf16TextFile::Bom() +
        CUtf16TextFile::Encode(CStringTable::Load(276).replace("XXXX", f + "gone/x.tsv\r\n" + CFileCalls::Reason(ENOENT)) + "\r\n");
    const QList<SStatusRun> expected = {StatusRun({}, 100), StatusRun({"/t:gone/x.tsv"}, 101, failure), StatusRun({}, 100),
                                        StatusRun({"/t:gone/x.tsv"}, 101, failure)};
    auto strip = [](QList<SStatusRun> runs) {
        for (SStatusRun& run : runs)
            run = StatusRun(run.args);
        return runs;
    };

    // A folder that takes no new file.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QDir().mkpath(f + "status"));
    ASSERT_TRUE(WriteAllBytes(f + "status/st.txt", earlier));
    for (const SStatusRun& want : expected) {
        SCOPED_TRACE("a folder that takes no new file: " + want.args.join(' ').toStdString());
        ASSERT_TRUE(QFile::setPermissions(f + "status", readOnly));
        const SRunResult run = RunZwtBoundByFileModes(f, QStringList{"/auto", "job.ksx", "/s:" + f + "status/st.txt"} + want.args);
        QFile::setPermissions(f + "status", readOnly | QFileDevice::WriteOwner);
        EXPECT_EQ(run.exitCode, want.exitCode) << run.err.toStdString();
        EXPECT_EQ(ReadAllBytes(f + "status/st.txt"), want.status);
        EXPECT_EQ(QDir(f + "status").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"st.txt"});
    }

    // A full disk.
    ASSERT_TRUE(QDir().mkpath(f + "full"));
    QList<SStatusRun> runs = strip(expected);
    QString why;
    if (!RunZwtWithStatusOnAFullDisk(f, f + "full", earlier, runs, &why))
        GTEST_SKIP() << "no mount namespace of its own here: " << why.toStdString();
    for (qsizetype i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("a full disk: " + std::to_string(i));
        EXPECT_EQ(runs[i].exitCode, expected[i].exitCode);
        EXPECT_EQ(runs[i].status, expected[i].status);
    }
}

// A status file that cannot take the text saying that the run is under way (an empty one on a full
// disk has no block to take it) refuses the run before its inputs are read: exit 101, the reason
// on standard error and in the log, and no output written. A failure that comes before that text
// (a wrong parameter) cannot write its message there either, nor can a signal that ends a run
// whose style sheet cannot be read yet write its own. Each time the empty file, which would read
// as a success, is removed, and standard error and the log say so.
TEST(AutoRun, AStatusFileThatCannotTakeTheFailureIsRemovedNotLeftEmpty)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_TRUE(QDir().mkpath(f + "full"));
    const QString status = f + "full/st.txt";
    const QString refusal = CStringTable::Load(1004).replace("XXXX", status + "\r\n" + CFileCalls::Reason(ENOSPC));
    const QString removed = CStringTable::Load(1090).replace("XXXX", status);
    const struct {
        SStatusRun run;
        int exitCode;
        QStringList said; // before 1090: the refusal, and what the status file could not take
    } cases[] = {
        {StatusRun({}), 101, {refusal}},
        {StatusRun({"/zz:1"}), 101, {refusal, CStringTable::Load(1002).replace("XXXX", "/zz:1")}},
        {[] {
             SStatusRun run;
             run.signalledWhileReading = true;
             return run;
         }(),
         128 + SIGTERM, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run.args.join(' ').toStdString() + (c.run.signalledWhileReading ? "SIGTERM" : ""));
        QList<SStatusRun> runs = {c.run};
        QString why;
        if (!RunZwtWithStatusOnAFullDisk(f, f + "full", QByteArray(), runs, &why))
            GTEST_SKIP() << "no mount namespace of its own here: " << why.toStdString();
        EXPECT_EQ(runs[0].exitCode, c.exitCode);
        EXPECT_FALSE(runs[0].statusExists) << runs[0].status.toHex().toStdString();
        const QString err = QString::fromUtf8(runs[0].err);
        const QString log = LogText(home);
        for (const QString& said : c.said + QStringList{removed}) {
            EXPECT_TRUE(err.contains(said)) << err.toStdString();
            EXPECT_TRUE(log.contains(QString(said).replace("\r\n", " "))) << log.toStdString();
        }
        EXPECT_FALSE(log.contains(QStringLiteral("★★★ 一括実行開始 ★★★")));
        EXPECT_FALSE(QFile::exists(f + "out.txt"));
    }
}

// A run ended by SIGKILL (the kernel's out-of-memory killer, a scheduler's hard stop) writes no
// end: from the moment it claimed its status file, that file says the run has not ended, naming
// its process and when it started, so a killed run never reads as a success. Here the run cannot
// end on its own (its table's script never ends): it is killed once its status says so.
TEST(AutoRun, ARunKilledWithSigkillLeavesAStatusSayingItHasNotEnded)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::RunawayProcessXml(f) + exectest::ExecutionXml(f, true));
    ASSERT_TRUE(WriteAllBytes(f + "st.txt", QByteArray())); // as an earlier successful run left it
    QProcess run;
    StartZwt(run, f, {"/auto", "job.ksx", "/s:st.txt"});
    ASSERT_TRUE(run.waitForStarted());
    const QString pid = QString::number(run.processId());
    const QString text = CStringTable::Load(1024).replace("XXXX", pid).replace("ZZZZ", "job.ksx") + "\r\n";
    const QString head = text.section("YYYY", 0, 0);
    QElapsedTimer clock;
    clock.start();
    while (!StatusText(f + "st.txt").startsWith(head) && run.state() == QProcess::Running && clock.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_TRUE(StatusText(f + "st.txt").startsWith(head)) << StatusText(f + "st.txt").toStdString();
    ExpectEndedBy(run, SIGKILL);
    const QString status = StatusText(f + "st.txt");
    const QString started = status.mid(head.size(), 19);
    EXPECT_EQ(status, QString(text).replace("YYYY", started));
    const QDateTime when = QDateTime::fromString(started, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    EXPECT_TRUE(when.isValid()) << started.toStdString();
    EXPECT_LE(qAbs(when.secsTo(QDateTime::currentDateTime())), 120) << started.toStdString();
}

// An output named through a link that leads to no file yet is written through the link; a link
// into a folder that is not there fails with that reason.
TEST(AutoRun, AnOutputThroughALinkThatLeadsNowhereIsWrittenThroughIt)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_TRUE(QFile::link("nothere.tsv", f + "dang.tsv"));
    ASSERT_TRUE(QFile::link(f + "gone/x.tsv", f + "lost.tsv"));
    const SRunResult run = RunZwt(f, {"/auto", "job.ksx", "/t:dang.tsv", "/s:st.txt"}, 20000);
    EXPECT_EQ(run.exitCode, 100) << StatusText(f + "st.txt").toStdString();
    EXPECT_TRUE(QFileInfo(f + "dang.tsv").isSymLink());
    EXPECT_FALSE(ReadAllBytes(f + "nothere.tsv").isEmpty());

    EXPECT_EQ(RunZwt(f, {"/auto", "job.ksx", "/t:lost.tsv", "/s:st.txt"}, 20000).exitCode, 101);
    EXPECT_EQ(StatusText(f + "st.txt"),
              CStringTable::Load(276).replace("XXXX", f + "lost.tsv\r\n" + CFileCalls::Reason(ENOENT)) + "\r\n");
    EXPECT_FALSE(QFile::exists(f + "gone"));
}

// A run never writes over the style sheet that a window of the program shows (window A, in its
// own process, found as the windows find each other): an output on that file, also through a
// link or a linked folder, ends 101 naming it before anything is written, and the file keeps its
// bytes.
TEST(AutoRun, AnOutputThatAWindowShowsIsRefusedAndKeepsItsBytes)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_TRUE(QDir().mkpath(f + "jobs"));
    ASSERT_TRUE(WriteAllBytes(f + "jobs/catalogue.ksx", "window A's style sheet"));
    ASSERT_TRUE(QFile::link(f + "jobs/catalogue.ksx", f + "alias.ksx"));
    ASSERT_TRUE(QFile::link(f + "jobs", f + "shelf"));
    QTemporaryDir runtime;
    CInstanceRegistry windowA(runtime.path() + "/zwt");
    ASSERT_EQ(windowA.Listen(), 0);
    const QString catalogue = f + "jobs/catalogue.ksx";
    ASSERT_EQ(windowA.PublishTitle("ZWT - " + catalogue, CInstanceRegistry::CanonicalPath(catalogue)), 0);
    for (const QString& output : {catalogue, f + "alias.ksx", f + "shelf/catalogue.ksx"}) {
        SCOPED_TRACE(output.toStdString());
        const SRunResult run =
            RunZwtWithEnvironment(f, {"/auto", "job.ksx", "/t:" + output, "/s:st.txt"}, {"XDG_RUNTIME_DIR=" + runtime.path()});
        EXPECT_EQ(run.exitCode, 101);
        EXPECT_EQ(StatusText(f + "st.txt"), CStringTable::Load(1012).replace("XXXX", output) + "\r\n");
        EXPECT_EQ(ReadAllBytes(catalogue), "window A's style sheet");
        EXPECT_FALSE(QFile::exists(f + "out.txt"));
    }
    // Once window A shows another file, the same run writes the table.
    ASSERT_EQ(windowA.PublishTitle("ZWT - " + f + "job.ksx", CInstanceRegistry::CanonicalPath(f + "job.ksx")), 0);
    EXPECT_EQ(RunZwtWithEnvironment(f, {"/auto", "job.ksx", "/t:" + catalogue}, {"XDG_RUNTIME_DIR=" + runtime.path()}).exitCode, 100);
    EXPECT_NE(ReadAllBytes(catalogue), "window A's style sheet");
}

// An output name with a control character, as a shell lets one through, is refused before
// anything is written: no file of that name, or of any other, appears.
TEST(AutoRun, AnOutputNameWithAControlCharacterWritesNothing)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    for (const QStringList& args : {QStringList{"/o:y.ptk\t"}, QStringList{"/t:t\r\n.tsv"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QMap<QString, QByteArray> before = Snapshot(f, "st.txt");
        const SRunResult run = RunZwt(f, QStringList{"/auto", "job.ksx", "/s:st.txt"} + args, 20000);
        EXPECT_EQ(run.exitCode, 101);
        EXPECT_TRUE(StatusText(f + "st.txt").startsWith(CStringTable::Load(1013).section("XXXX", 0, 0)))
            << StatusText(f + "st.txt").toStdString();
        EXPECT_TRUE(Snapshot(f, "st.txt") == before);
    }
}

// A run ended by SIGTERM or SIGINT while it reads its inputs (a large one here) ends by that
// signal, its status saying so in place of an older run's text, and the outputs as they were.
TEST(AutoRun, ARunEndedByASignalWhileItReadsItsInputsSaysSoInTheStatus)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    const QString large = f + "large.csv";
    ASSERT_TRUE(WriteAllBytes(large, exectest::CsvBytes(3, 1000000)));
    // The run is reading its inputs once it has opened this one: its records take a while.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(large).constData(), IN_OPEN), 0);
    ASSERT_TRUE(WriteAllBytes(f + "out.txt", "the last run's output"));
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAllBytes(f + "st.txt", CUtf16TextFile::Bom() + CUtf16TextFile::Encode(u"old\r\n")));
        QProcess run;
        StartZwt(run, f, {"/auto", "job.ksx", "/i:" + large, "/s:st.txt"});
        ASSERT_TRUE(run.waitForStarted());
        pollfd opened{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&opened, 1, 20000), 1) << "the run never read its input";
        char events[4096];
        (void)!::read(watch, events, sizeof events);
        ExpectEndedBy(run, c.signal);
        EXPECT_EQ(StatusText(f + "st.txt"),
                  CStringTable::Load(1009).replace("XXXX", "job.ksx").replace("YYYY", c.name) + "\r\n");
        EXPECT_EQ(ReadAllBytes(f + "out.txt"), "the last run's output");
        EXPECT_FALSE(LogText(home).contains(QStringLiteral("★★★ 一括実行開始 ★★★"))); // it was still reading
    }
    ::close(watch);
}

// Waits until the watches `turns` have seen an event each, in that order; false after 20 s.
bool WaitInTurn(int watch, const QList<int>& turns)
{
    qsizetype next = 0;
    QElapsedTimer clock;
    clock.start();
    alignas(inotify_event) char buffer[4096];
    while (next < turns.size() && clock.elapsed() < 20000) {
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, 100) != 1)
            continue;
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n && next < turns.size();) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->wd == turns[next])
                ++next;
        }
    }
    return next == turns.size();
}

// SIGTERM at a few early moments of a run on a large input (starting, once the style sheet's
// conversion table made the private folder, once the input is opened, once its conversion's work
// file is made) leaves nothing new anywhere in the installation or beside the job: no work file,
// no private folder, no lock. The run ends by the signal and the last run's output stays.
TEST(AutoRun, ARunEndedByASignalAtAnEarlyMomentLeavesNoNewFile)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::RunawayProcessXml(f, true) + exectest::ExecutionXml(f, true));
    const QString large = f + "large.csv";
    ASSERT_TRUE(WriteAllBytes(large, exectest::CsvBytes(3, 1000000)));
    ASSERT_TRUE(WriteAllBytes(f + "out.txt", "the last run's output"));
    // Every file and folder below the installation, the trace log aside.
    auto listing = [&] {
        QStringList names;
        QDirIterator it(f, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!it.fileName().startsWith(QLatin1String("monthlog")))
                names << path;
        }
        names.sort();
        return names;
    };
    const QStringList before = listing();
    enum Watched { kUsr, kInput, kWork };
    const struct {
        const char* moment;
        int ms;
        QList<int> turns; // the events to wait for, in turn, instead of the time
    } cases[] = {
        {"at once", 0, {}},
        {"after 20 ms", 20, {}},
        {"after 40 ms", 40, {}},
        {"the private folder is made", 0, {kUsr}},
        {"the input is opened", 0, {kInput}},
        {"the input's work file is made", 0, {kInput, kWork}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        const int watches[] = {::inotify_add_watch(watch, QFile::encodeName(f + "usr").constData(), IN_CREATE),
                               ::inotify_add_watch(watch, QFile::encodeName(large).constData(), IN_OPEN),
                               ::inotify_add_watch(watch, QFile::encodeName(f + "usr/work").constData(), IN_CREATE)};
        QList<int> turns;
        for (const int t : c.turns)
            turns << watches[t];
        QProcess run;
        StartZwt(run, f, {"/auto", "job.ksx", "/i:" + large});
        ASSERT_TRUE(run.waitForStarted());
        if (turns.isEmpty())
            QThread::msleep(c.ms);
        else
            EXPECT_TRUE(WaitInTurn(watch, turns)) << "the moment never came";
        ExpectEndedBy(run, SIGTERM);
        ::close(watch);
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(ReadAllBytes(f + "out.txt"), "the last run's output");
    }
}

// What stands at the status file's lock name and is no lock (a folder, a link that leads nowhere;
// a file the run may not open, its own or reached through a link into a folder it may not search,
// on which nobody holds a lock) refuses the run (1004 naming it as 1011 does, or with the system's
// reason under the lock's name), and that refusal replaces what the status file held, an empty
// file (an earlier success) or an earlier run's text; nothing at the lock's name is touched. The
// run meets file modes as any account does, root included.
TEST(AutoRun, SomethingAtTheStatusFilesLockNameIsNoLockAndTheRefusalIsWrittenThere)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    const QString st = f + "st.txt";
    const QString lock = st + ".lock";
    const QString inTheWay = CStringTable::Load(1011).section("YYYY", 0, 0);
    const QString denied = lock + "\r\n" + CFileCalls::Reason(EACCES);
    ASSERT_TRUE(QDir().mkdir(f + "shut"));
    ASSERT_TRUE(WriteAllBytes(f + "shut/st.txt.lock", ""));
    const struct {
        const char* what;
        std::function<bool()> make;
        QString named; // what the refusal says of it
    } things[] = {
        {"a folder", [&] { return QDir().mkdir(lock); }, inTheWay},
        {"a link that leads nowhere", [&] { return QFile::link(f + "nowhere", lock); }, inTheWay},
        {"a file it may not open",
         [&] { return WriteAllBytes(lock, "") && QFile::setPermissions(lock, QFileDevice::Permissions()); }, denied},
        {"a link into a folder it may not search",
         [&] { return QFile::link(f + "shut/st.txt.lock", lock) && QFile::setPermissions(f + "shut", QFileDevice::Permissions()); },
         denied},
    };
    for (const auto& thing : things) {
        for (const QByteArray& earlier : {QByteArray(), CUtf16TextFile::Bom() + CUtf16TextFile::Encode(u"old\r\n")}) {
            SCOPED_TRACE(std::string(thing.what) + (earlier.isEmpty() ? ", empty before" : ", a text before"));
            ASSERT_TRUE(WriteAllBytes(st, earlier));
            ASSERT_TRUE(thing.make());
            const SRunResult run = RunZwtBoundByFileModes(f, {"/auto", "job.ksx", "/s:" + st});
            QFile::setPermissions(f + "shut", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            EXPECT_EQ(run.exitCode, 101);
            const QString status = StatusText(st);
            EXPECT_TRUE(status.startsWith(CStringTable::Load(1004).section("XXXX", 0, 0) + st + "\r\n")) << status.toStdString();
            EXPECT_TRUE(status.contains(thing.named)) << status.toStdString();
            EXPECT_TRUE(QFileInfo(lock).isSymLink() || QFileInfo(lock).isDir() || ReadAllBytes(lock).isEmpty());
            EXPECT_FALSE(QFile::exists(f + "out.txt"));
            ASSERT_TRUE(QDir().rmdir(lock) || QFile::remove(lock));
        }
    }
}

namespace {
// The pipe `fifo` opened for writing once `run` has opened it to read; held open, it gives nothing.
// -1 when the run never opens it.
int PipeOnceTheRunReadsIt(QProcess& run, const QString& fifo)
{
    if (!run.waitForStarted())
        return -1;
    int pipe = -1;
    QElapsedTimer clock;
    clock.start();
    while ((pipe = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
           run.state() == QProcess::Running && clock.elapsed() < 20000)
        QThread::msleep(5);
    return pipe;
}
} // namespace

// A run whose style sheet cannot be read yet (a pipe nobody writes, as a file on a stalled mount)
// is ended by SIGTERM or SIGINT within about a second, by that signal, and message 1009 replaces
// what its status file held: nothing (an earlier success), an earlier run's text, no file at all,
// also where a folder at the lock's name makes the status file its own lock. Nothing else is
// written.
TEST(AutoRun, ARunWhoseStyleSheetCannotBeReadYetEndsAtASignalWithItsOwnStatus)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_TRUE(QFile::remove(f + "job.ksx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(f + "job.ksx").constData(), 0600), 0);
    const QString st = f + "st.txt";
    const QByteArray old = EarlierStatus();
    const struct {
        const char* what;
        int signal;
        const char* name;
        QByteArray earlier;
        bool missing; // no status file before
        bool lockInTheWay;
        bool kept; // no status: its bytes stay
    } cases[] = {
        {"after an earlier success", SIGTERM, "SIGTERM", {}, false, false, false},
        {"after an earlier failure", SIGINT, "SIGINT", old, false, false, false},
        {"without a status file", SIGTERM, "SIGTERM", {}, true, false, false},
        {"with a folder at the lock's name", SIGTERM, "SIGTERM", old, false, true, false},
        // /s: naming a database by mistake, before the style sheet tells its inputs
        {"over a file that is no status", SIGTERM, "SIGTERM", QByteArray("code,name\r\n1,pen\r\n"), false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(st);
        ASSERT_TRUE(c.missing || WriteAllBytes(st, c.earlier));
        ASSERT_TRUE(!c.lockInTheWay || QDir().mkdir(st + ".lock"));
        QProcess run;
        StartZwt(run, f, {"/auto", "job.ksx", "/s:" + st});
        const int pipe = PipeOnceTheRunReadsIt(run, f + "job.ksx");
        ASSERT_GE(pipe, 0) << "the run never read its style sheet";
        EXPECT_EQ(QFile::exists(st), !c.missing);
        EXPECT_EQ(ReadAllBytes(st), c.earlier);
        QElapsedTimer clock;
        clock.start();
        ExpectEndedBy(run, c.signal);
        EXPECT_LT(clock.elapsed(), 3000) << "about a second, with room for a busy machine";
        ::close(pipe);
        if (c.kept)
            EXPECT_EQ(ReadAllBytes(st), c.earlier);
        else
            EXPECT_EQ(StatusText(st), CStringTable::Load(1009).replace("XXXX", "job.ksx").replace("YYYY", c.name) + "\r\n");
        EXPECT_FALSE(QFile::exists(f + "out.txt"));
        EXPECT_FALSE(QFile::exists(st + ".lock") && !c.lockInTheWay);
        ASSERT_TRUE(!c.lockInTheWay || QDir().rmdir(st + ".lock"));
    }
}

// Until a run has compared its status file with its style sheet's files, it writes only over what
// may be an earlier status: a "/s:" that names a database, a table or a style sheet by mistake
// (UTF-16 ones begin with FF FE as a status does) keeps its bytes when a signal ends the run while
// its style sheet cannot be read yet, and when the run starts without its settings file; standard
// error (and the log, where the settings name it) says so with message 1094.
TEST(AutoRun, AFileNamedByMistakeAsTheStatusKeepsItsBytesUntilTheStyleSheetIsRead)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    const QString sheet = f + "sheet.ksx"; // a style sheet as the program saves one, not this run's
    ASSERT_TRUE(QFile::rename(f + "job.ksx", sheet));
    ASSERT_EQ(::mkfifo(QFile::encodeName(f + "job.ksx").constData(), 0600), 0);
    const struct {
        const char* what;
        QString path;
        QByteArray bytes;
    } files[] = {
        {"a UTF-16 database", f + "db16.csv", CStatusText::Bytes("id,name\r\n1,ペン\r\n")},
        {"a UTF-16 table", f + "table16.txt", CStatusText::Bytes("あ\tア\r\nい\tイ\r\n")},
        {"a UTF-16 style sheet", sheet, ReadAllBytes(sheet)},
        {"a Shift-JIS database", f + "a.csv", ReadAllBytes(f + "a.csv")},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        ASSERT_TRUE(WriteAllBytes(file.path, file.bytes));
        const QString kept = CStringTable::Load(1094).replace("XXXX", file.path);
        {
            SCOPED_TRACE("a signal while the style sheet is read");
            QProcess run;
            StartZwt(run, f, {"/auto", "job.ksx", "/s:" + file.path});
            const int pipe = PipeOnceTheRunReadsIt(run, f + "job.ksx");
            ASSERT_GE(pipe, 0) << "the run never read its style sheet";
            ExpectEndedBy(run, SIGTERM);
            ::close(pipe);
            EXPECT_EQ(ReadAllBytes(file.path), file.bytes);
            EXPECT_TRUE(QString::fromLocal8Bit(run.readAllStandardError()).contains(kept));
            EXPECT_TRUE(LogText(home).contains(QString(kept).replace("\r\n", " ")));
        }
        {
            SCOPED_TRACE("a start without the settings file");
            ASSERT_TRUE(QFile::rename(f + "zwt.ini", f + "zwt.ini.aside"));
            const SRunResult run = RunZwt(f, {"/auto", "job.ksx", "/s:" + file.path});
            ASSERT_TRUE(QFile::rename(f + "zwt.ini.aside", f + "zwt.ini"));
            EXPECT_EQ(run.exitCode, 101);
            EXPECT_EQ(ReadAllBytes(file.path), file.bytes);
            const QString err = QString::fromUtf8(run.err);
            EXPECT_TRUE(err.contains(CStringTable::Load(239).section("\r\n", 0, 0)));
            EXPECT_TRUE(err.contains(kept)) << err.toStdString();
        }
        EXPECT_FALSE(QFile::exists(file.path + ".lock"));
        EXPECT_FALSE(QFile::exists(f + "out.txt"));
    }
}

namespace {
// Whether the process `pid` runs the program and has waited in the kernel, without a break, for
// `ms` (as in a look at a file on a mount whose server does not answer); false once it ended.
bool WaitsInTheKernel(qint64 pid, int ms)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    QElapsedTimer clock, waiting;
    clock.start();
    while (clock.elapsed() < 20000) {
        const QByteArray stat = ReadAllBytes(proc + "stat");
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || stat.mid(close + 2, 1) == "Z")
            return false;
        const bool inKernel = ReadAllBytes(proc + "comm").trimmed() == "zwt" && stat.mid(close + 2, 1) == "D";
        if (!inKernel)
            waiting.invalidate();
        else if (!waiting.isValid())
            waiting.start();
        else if (waiting.elapsed() >= ms)
            return true;
        QThread::msleep(10);
    }
    return false;
}
} // namespace

// A run whose style sheet lies on a mount that does not answer (a FUSE mount whose server never
// replies, made in a namespace of the run's own) waits in its first look at the style sheet, before
// it has compared the status file with anything but the files it was given. A signal then ends it by
// that signal, and message 1009 replaces what its status file held: nothing (an earlier success,
// which would read as this run's), an earlier run's text, no file at all.
TEST(AutoRun, ARunWhoseStyleSheetLiesOnAStalledMountEndsAtASignalWithItsOwnStatus)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_TRUE(QDir().mkdir(f + "stalled"));
    const QString ksx = f + "stalled/job.ksx";
    const QString st = f + "st.txt";
    // The mount's device stays open in the run (descriptor 3), unread: every request waits.
    const QString script = QStringLiteral(
        "exec 3<>/dev/fuse || exit 213\n"
        "mount -i -t fuse -o fd=3,rootmode=40000,user_id=0,group_id=0 zwt-stalled \"$1\" 2>/dev/null || exit 214\n"
        "exec \"$2\" /auto \"$1/job.ksx\" \"/s:$3\"\n");
    const struct {
        const char* what;
        int signal;
        const char* name;
        bool missing;
        QByteArray earlier;
    } cases[] = {
        {"after an earlier success", SIGTERM, "SIGTERM", false, {}},
        {"after an earlier failure", SIGHUP, "SIGHUP", false, EarlierStatus(ksx)},
        {"without a status file", SIGINT, "SIGINT", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(st);
        ASSERT_TRUE(c.missing || WriteAllBytes(st, c.earlier));
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        run.setProcessEnvironment(env);
        run.setChildProcessModifier([] {
            for (int s : {SIGTERM, SIGINT, SIGHUP})
                ::signal(s, SIG_DFL);
        });
        run.setWorkingDirectory(f);
        run.start(QStringLiteral("unshare"), {"--user", "--map-root-user", "--mount", "sh", "-c", script, "sh", f + "stalled",
                                              QStringLiteral(ZWT_BUILD_DIR "/zwt"), st});
        ASSERT_TRUE(run.waitForStarted());
        if (!WaitsInTheKernel(run.processId(), 200)) {
            run.kill();
            run.waitForFinished();
            if (run.exitStatus() == QProcess::NormalExit && (run.exitCode() == 213 || run.exitCode() == 214))
                GTEST_SKIP() << "no FUSE mount of its own here: " << run.readAllStandardError().toStdString();
            FAIL() << "the run never waited on its style sheet";
        }
        EXPECT_EQ(ReadAllBytes(st), c.earlier);
        QElapsedTimer clock;
        clock.start();
        ExpectEndedBy(run, c.signal);
        EXPECT_LT(clock.elapsed(), 3000) << "about a second, with room for a busy machine";
        EXPECT_EQ(StatusText(st), CStringTable::Load(1009).replace("XXXX", ksx).replace("YYYY", c.name) + "\r\n");
        EXPECT_FALSE(QFile::exists(st + ".lock"));
        EXPECT_FALSE(QFile::exists(f + "out.txt"));
    }
}

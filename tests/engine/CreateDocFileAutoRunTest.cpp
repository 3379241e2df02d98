// The document step of batch runs of the built executable: ended by a signal while the layout
// application's control script works, nothing the run started writes the document afterwards;
// runs at once take the layout application in turn.
#include "platform/PtkDocument.h"
#include "tests/core/PtkTestHome.h"
#include "tests/engine/ExampleJob.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
// A control script that hands its work to ptk7 in a process of its own, not by exec, after the
// pause that the file "pause" beside it gives, noting both pids: the kind of script that leaves
// a grandchild behind when its own process is killed.
const QByteArray kPausingScript = "#!/bin/sh\n"
                                  "here=$(dirname -- \"$0\")\n"
                                  "echo $$ > \"$here/script.pid\"\n"
                                  "(sleep \"$(cat \"$here/pause\")\"; exec \"${ZWT_PTK7:-$here/../../ptk7}\" \"$@\") &\n"
                                  "echo $! > \"$here/importer.pid\"\n"
                                  "wait $!\n";

// Gone, or a zombie nobody has reaped yet.
bool IsGone(qint64 pid)
{
    const QByteArray stat = ReadAllBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

bool BecomesGone(qint64 pid, int withinMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!IsGone(pid) && clock.elapsed() < withinMs)
        QThread::msleep(20);
    return IsGone(pid);
}

class CreateDocFileAutoRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
            GTEST_SKIP() << "built without the executable";
        ASSERT_EQ(examplejob::WriteStyleSheet(home), Work("catalogue.ksx"));
        ASSERT_TRUE(WriteAllBytes(Script("k7_cntrl.vbs"), kPausingScript));
    }
    ~CreateDocFileAutoRunTest() override
    {
        for (const char* name : {"script.pid", "importer.pid"}) {
            const qint64 pid = ReadAllBytes(Script(name)).trimmed().toLongLong();
            if (pid > 0 && !IsGone(pid))
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    QString Work(const QString& name) const { return home.FilePath("usr/work/" + name); }
    QString Script(const QString& name) const { return home.FilePath("sys/ext_exe/" + name); }
    void SetPause(int seconds) const { WriteAllBytes(Script("pause"), QByteArray::number(seconds)); }
    QStringList StagingFolders() const
    {
        return QDir(Work("")).entryList({".zwt_staging.*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList Args() const { return {"/auto", Work("catalogue.ksx"), "/s:" + Work("status.txt")}; }

    // Starts the run and waits until its control script has handed the import on; the pid of the
    // process that becomes ptk7, or 0.
    qint64 StartUntilImporting(QProcess& run)
    {
        QFile::remove(Script("script.pid"));
        QFile::remove(Script("importer.pid"));
        StartZwt(run, home.Path(), Args());
        if (!run.waitForStarted())
            return 0;
        qint64 importer = 0;
        QElapsedTimer clock;
        clock.start();
        while (importer <= 0 && clock.elapsed() < 30000 && run.state() == QProcess::Running) {
            QThread::msleep(20);
            importer = ReadAllBytes(Script("importer.pid")).trimmed().toLongLong();
        }
        return importer;
    }

    CPtkTestHome home;
};
} // namespace

// SIGTERM, SIGINT and SIGHUP end the control script and what it started with the run, long before
// it would have ended; after
// SIGKILL the grandchild survives and saves its document, but only into the killed run's private
// folder, which the next run removes. The document stays the earlier one byte for byte until a
// run that stands puts its own in place.
TEST_F(CreateDocFileAutoRunTest, ARunEndedWhileTheLayoutApplicationWorksLeavesTheDocumentAlone)
{
    const QString document = home.MakeDocument("usr/work/カタログ.ptk", {"本文"}, {"an earlier run's"});
    ASSERT_FALSE(document.isEmpty());
    const QByteArray earlier = ReadAllBytes(document);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(sig);
        // Long enough that only an end by the run ends the script's work in time.
        SetPause(sig == SIGKILL ? 2 : 60);
        QProcess run;
        const qint64 importer = StartUntilImporting(run);
        ASSERT_GT(importer, 0) << "the control script never ran: " << run.readAllStandardError().toStdString();
        const qint64 script = ReadAllBytes(Script("script.pid")).trimmed().toLongLong();
        ::kill(pid_t(run.processId()), sig);
        ASSERT_TRUE(run.waitForFinished(5000));
        EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(run.exitCode(), sig);
        EXPECT_TRUE(BecomesGone(script, 5000)) << "the control script " << script << " still runs";
        if (sig != SIGKILL) {
            EXPECT_TRUE(BecomesGone(importer, 5000)) << "the importer " << importer << " still runs";
            EXPECT_EQ(StagingFolders(), QStringList());
        } else {
            // Nothing ends the orphan: it imports after its pause and saves where it was told.
            EXPECT_FALSE(IsGone(importer));
            EXPECT_TRUE(BecomesGone(importer, 20000)) << "the orphan " << importer << " never ended";
            const QStringList left = StagingFolders();
            ASSERT_EQ(left.size(), 1);
            EXPECT_NE(CPtkTestHome::SectionText(Work(left[0] + "/カタログ.ptk"), "本文"), "<none>");
        }
        EXPECT_EQ(ReadAllBytes(document), earlier);
    }

    SetPause(0);
    const SRunResult next = RunZwt(home.Path(), Args());
    EXPECT_EQ(next.exitCode, 100) << next.err.toStdString();
    EXPECT_NE(ReadAllBytes(document), earlier);
    EXPECT_NE(CPtkTestHome::SectionText(document, "本文"), "<none>");
    EXPECT_EQ(StagingFolders(), QStringList());
}

namespace {
// A control script that waits at a gate before it hands its work to ptk7, noting while it waits:
// the layout step of the run that reached it first stays open as long as the test wants.
QByteArray GatedScript(const QString& gate)
{
    const QByteArray g = QFile::encodeName(gate);
    return "#!/bin/sh\n"
           "here=$(dirname -- \"$0\")\n"
           ": > '" + g + "/importing.'$$\n"
           "while [ ! -e '" + g + "/open' ]; do sleep 0.05; done\n"
           "rm -f '" + g + "/importing.'$$\n"
           "exec \"${ZWT_PTK7:-$here/../../ptk7}\" \"$@\"\n";
}

QString TraceLogPath(const QString& home)
{
    return home + QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month());
}

QString TraceLog(const QString& home) { return ReadUtf16Text(TraceLogPath(home)); }

// Polls for up to a minute: a run under load may take its time to reach a step, and that is no fault.
template <class F>
bool Eventually(F condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 60000)
        QThread::msleep(20);
    return condition();
}
} // namespace

// Runs of one account at once, each in an installation and with outputs of its own, take PT-K7 in
// turn: while the first run's document step is held at the gate, the others wait for its turn
// (their logs say for which process), none meets its PT-K7 or asks about it; a signal ends a
// waiting run at once, and the others end 100 with their documents once the gate opens.
TEST_F(CreateDocFileAutoRunTest, RunsAtOnceTakePtk7InTurn)
{
    const QString gate = home.FilePath("gate");
    ASSERT_TRUE(QDir().mkpath(gate));
    struct Run {
        std::unique_ptr<CTestHome> own; // null for the fixture's installation
        QString path;
        QProcess process;
    };
    std::vector<std::unique_ptr<Run>> runs;
    ScopedEnv env;
    for (int i = 0; i < 3; ++i) {
        auto run = std::make_unique<Run>();
        if (i > 0) {
            run->own = std::make_unique<CTestHome>();
            ASSERT_EQ(examplejob::WriteStyleSheet(*run->own), run->own->FilePath("usr/work/catalogue.ksx"));
        }
        run->path = run->own ? run->own->Path() : home.Path();
        ASSERT_TRUE(WriteAllBytes(run->path + "sys/ext_exe/k7_cntrl.vbs", GatedScript(gate)));
        QFile::link(QStringLiteral(ZWT_BUILD_DIR "/ptk7"), run->path + "ptk7");
        runs.push_back(std::move(run));
    }
    struct OpenGate {
        QString path;
        ~OpenGate() { WriteAllBytes(path + "/open", ""); } // no run stays held when the test fails
    } opener{gate};
    auto start = [&](Run& run) {
        env.Set("ZWT_HOME", QFile::encodeName(run.path));
        StartZwt(run.process, run.path,
                 {"/auto", run.path + "usr/work/catalogue.ksx", "/s:" + run.path + "usr/work/status.txt"});
        return run.process.waitForStarted();
    };
    auto importing = [&] { return QDir(gate).entryList({"importing.*"}, QDir::Files); };

    ASSERT_TRUE(start(*runs[0]));
    ASSERT_TRUE(Eventually([&] { return importing().size() == 1; })) << runs[0]->process.readAllStandardError().toStdString();
    const QString waitLine = QStringLiteral("waiting for process %1,").arg(runs[0]->process.processId());
    for (int i = 1; i < 3; ++i) {
        ASSERT_TRUE(start(*runs[i]));
        ASSERT_TRUE(Eventually([&] { return TraceLog(runs[i]->path).contains(waitLine); }))
            << TraceLog(runs[i]->path).toStdString();
    }
    EXPECT_EQ(importing().size(), 1); // the first run alone is in its document step

    Run& ended = *runs[2];
    ::kill(pid_t(ended.process.processId()), SIGTERM);
    ASSERT_TRUE(ended.process.waitForFinished(10000));
    EXPECT_EQ(ended.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(ended.process.exitCode(), SIGTERM);
    EXPECT_TRUE(ReadUtf16Text(ended.path + "usr/work/status.txt").contains(u"SIGTERM"));

    ASSERT_TRUE(WriteAllBytes(gate + "/open", ""));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Run& run = *runs[i];
        ASSERT_TRUE(run.process.waitForFinished(60000));
        EXPECT_EQ(run.process.exitCode(), 100) << ReadUtf16Text(run.path + "usr/work/status.txt").toStdString()
                                               << run.process.readAllStandardError().toStdString();
        EXPECT_NE(CPtkTestHome::SectionText(run.path + "usr/work/カタログ.ptk", "本文"), "<none>");
        EXPECT_FALSE(TraceLog(run.path).contains(u"CheckOpenDocuments() [ERROR]"));
    }
    EXPECT_FALSE(QFile::exists(ended.path + "usr/work/カタログ.ptk"));
}

// The user's PT-K7 with a document open, stopped (Ctrl+Z) while a run starts: the run waits for it
// and says for which process, never starts a PT-K7 beside it, and once it goes on ends 101 with
// 9701 naming it; the user's PT-K7 keeps its socket and its document. A signal ends such a wait.
TEST_F(CreateDocFileAutoRunTest, ARunWaitsForTheUsersStoppedPtk7AndNamesIt)
{
    // The installation's PT-K7 notes every start for automation.
    const QString starts = home.FilePath("automation-starts");
    QFile::remove(home.FilePath("ptk7"));
    ASSERT_TRUE(WriteAllBytes(home.FilePath("ptk7"), "#!/bin/sh\n[ \"$1\" = /automation ] && echo $$ >> '" +
                                                         QFile::encodeName(starts) + "'\nexec '" ZWT_BUILD_DIR "/ptk7' \"$@\"\n"));
    ASSERT_TRUE(QFile::setPermissions(home.FilePath("ptk7"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(home.StartHolder({home.MakeDocument("user.ptk", {"S"})}));
    const qint64 user = home.HolderPid();
    struct GoOn {
        qint64 pid;
        ~GoOn() { ::kill(pid_t(pid), SIGCONT); }
    } goOn{user};
    const QString waitLine = QStringLiteral("PT-K7: process %1 holds PT-K7 and does not answer; waiting for it").arg(user);
    for (const int sig : {0, SIGTERM}) {
        SCOPED_TRACE(sig);
        QFile::remove(TraceLogPath(home.Path()));
        ASSERT_EQ(::kill(pid_t(user), SIGSTOP), 0);
        QProcess run;
        StartZwt(run, home.Path(), Args());
        ASSERT_TRUE(run.waitForStarted());
        ASSERT_TRUE(Eventually([&] { return TraceLog(home.Path()).contains(waitLine); }))
            << TraceLog(home.Path()).toStdString() << run.readAllStandardError().toStdString();
        if (sig != 0)
            ::kill(pid_t(run.processId()), sig);
        else
            ::kill(pid_t(user), SIGCONT);
        ASSERT_TRUE(run.waitForFinished(60000));
        if (sig != 0) {
            EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
            EXPECT_EQ(run.exitCode(), sig);
            ::kill(pid_t(user), SIGCONT);
        } else {
            EXPECT_EQ(run.exitCode(), 101);
            const QString status = ReadUtf16Text(Work("status.txt"));
            EXPECT_TRUE(status.startsWith(u"PT-K7が別途動作中です。")) << status.toStdString();
            EXPECT_TRUE(status.contains(QStringLiteral("プロセス %1（開いている文書 1 件）").arg(user))) << status.toStdString();
        }
        CPtkAutomationClient app;
        ASSERT_TRUE(app.Connect(5000));
        EXPECT_EQ(app.ServerProcessId(), user);
        app.Disconnect();
        EXPECT_EQ(CPtkTestHome::OpenDocumentCount(), 1);
        EXPECT_FALSE(QFile::exists(starts)) << "a PT-K7 was started beside the user's";
    }
}

// The PT-K7 a run starts may take its time to take its name (longer here than the five seconds a
// run once gave it): the run waits for that one process, says so in its log, starts no second
// PT-K7 beside it, and ends 100 with its document.
TEST_F(CreateDocFileAutoRunTest, ARunWaitsForTheSlowPtk7ItStarted)
{
    const QString starts = home.FilePath("automation-starts");
    const QString go = home.FilePath("go");
    QFile::remove(home.FilePath("ptk7"));
    ASSERT_TRUE(WriteAllBytes(home.FilePath("ptk7"), "#!/bin/sh\nif [ \"$1\" = /automation ]; then echo $$ >> '" +
                                                         QFile::encodeName(starts) + "'; while [ ! -e '" +
                                                         QFile::encodeName(go) + "' ]; do sleep 0.05; done; fi\nexec '" ZWT_BUILD_DIR
                                                         "/ptk7' \"$@\"\n"));
    ASSERT_TRUE(QFile::setPermissions(home.FilePath("ptk7"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    struct Go {
        QString path;
        ~Go() { WriteAllBytes(path, ""); } // no stand-in stays held when the test fails
    } opener{go};
    SetPause(0);
    QProcess run;
    StartZwt(run, home.Path(), Args());
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(Eventually([&] { return TraceLog(home.Path()).contains(u"started for this step, to take PT-K7's name"); }))
        << TraceLog(home.Path()).toStdString() << run.readAllStandardError().toStdString();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000 && run.state() == QProcess::Running)
        QThread::msleep(50);
    ASSERT_TRUE(WriteAllBytes(go, ""));
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 100) << ReadUtf16Text(Work("status.txt")).toStdString() << run.readAllStandardError().toStdString();
    const QList<QByteArray> started = ReadAllBytes(starts).split('\n');
    ASSERT_EQ(started.size(), 2) << ReadAllBytes(starts).toStdString(); // one line, then the end
    const QString log = TraceLog(home.Path());
    EXPECT_TRUE(log.contains(QStringLiteral("PT-K7: waiting for process %1, started for this step, to take PT-K7's name")
                                 .arg(QString::fromLatin1(started[0]))))
        << log.toStdString();
    EXPECT_NE(CPtkTestHome::SectionText(Work("カタログ.ptk"), "本文"), "<none>");
}

// The user's PT-K7 whose socket is gone (a cleaner of the temporary folder removed it) cannot be
// reached: a run ends 101 at once with 9711 naming its process, never waits for it, and leaves it
// running.
TEST_F(CreateDocFileAutoRunTest, ARunRefusesAPtk7WhoseSocketIsGoneAtOnce)
{
    ASSERT_TRUE(home.StartHolder({home.MakeDocument("user.ptk", {"S"})}));
    const qint64 user = home.HolderPid();
    struct End {
        qint64 pid;
        ~End() { ::kill(pid_t(pid), SIGTERM); }
    } end{user};
    ASSERT_TRUE(QFile::remove(CPtkAutomationClient::SocketPath()));
    const SRunResult run = RunZwt(home.Path(), Args());
    EXPECT_EQ(run.exitCode, 101) << run.err.toStdString();
    const QString status = ReadUtf16Text(Work("status.txt"));
    EXPECT_TRUE(status.startsWith(QStringLiteral("PT-K7（プロセス %1）は動作していますが、接続に使うソケットがなくなっているため").arg(user)))
        << status.toStdString();
    EXPECT_TRUE(status.contains(CPtkAutomationClient::SocketPath()));
    EXPECT_FALSE(TraceLog(home.Path()).contains(u"waiting for it"));
    EXPECT_EQ(::kill(pid_t(user), 0), 0);
}

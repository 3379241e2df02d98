// The document step of batch runs of the built executable, ended by a signal while the layout
// application's control script works: nothing the run started writes the document afterwards.
#include "platform/PtkDocument.h"
#include "tests/core/PtkTestHome.h"
#include "tests/engine/ExampleJob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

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

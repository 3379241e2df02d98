#include "platform/ChildProcessGroup.h"
#include "platform/OwnFiles.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <climits>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QStringList Entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The copy's wait status once it ended within 5 s; -1 (and the copy killed) when it did not.
int WaitFor(pid_t copy)
{
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (::waitpid(copy, &status, WNOHANG) == 0) {
        if (clock.elapsed() > 5000) {
            ::kill(copy, SIGKILL);
            ::waitpid(copy, nullptr, 0);
            return -1;
        }
        QThread::msleep(10);
    }
    return status;
}
} // namespace

// Only the plain files of the names given go, with their writer's temporary names where asked
// (the name cut short where the whole would be too long); the folder stays while anything else
// is in it.
TEST(OwnFiles, OnlyTheNamedPlainFilesAndTheirTemporaryNamesGo)
{
    QTemporaryDir dir;
    const QString f = dir.path();
    const QString longName = QString(NAME_MAX - 2, u'x') + ".t";
    const QString cutTemp = longName.left(NAME_MAX - 7) + ".k3j9q0";
    for (const QString& name : {QStringLiteral("doc.ptk"), QStringLiteral("doc.ptk.ab12cd"), QStringLiteral("doc.ptk.AB12CD"),
                                QStringLiteral("doc.ptk.ab12c"), QStringLiteral("doc.ptk.ab12cd.x"), QStringLiteral("do.ab12cd"),
                                QStringLiteral("other.txt"), longName, cutTemp})
        ASSERT_TRUE(WriteAllBytes(f + "/" + name, "x")) << name.toStdString();
    ASSERT_TRUE(QDir().mkdir(f + "/sub"));
    ASSERT_TRUE(QFile::link(f + "/other.txt", f + "/link"));

    COwnFiles::RemoveFolder(f, {"doc.ptk", longName, "sub", "link"}, true);
    EXPECT_EQ(Entries(f), QStringList({"do.ab12cd", "doc.ptk.AB12CD", "doc.ptk.ab12c", "doc.ptk.ab12cd.x", "link", "other.txt", "sub"}));
    EXPECT_TRUE(QFileInfo::exists(f + "/other.txt"));

    // Without "written" a temporary name is somebody else's.
    ASSERT_TRUE(WriteAllBytes(f + "/doc.ptk.ab12cd", "x"));
    COwnFiles::RemoveFolder(f, {"doc.ptk.AB12CD", "doc.ptk"}, false);
    EXPECT_TRUE(QFileInfo::exists(f + "/doc.ptk.ab12cd"));
    EXPECT_FALSE(QFileInfo::exists(f + "/doc.ptk.AB12CD"));

    // A private folder loses every plain file, and itself once nothing else is left.
    const QString own = f + "/own";
    ASSERT_TRUE(QDir().mkdir(own));
    ASSERT_TRUE(WriteAllBytes(own + "/a", "x"));
    ASSERT_TRUE(WriteAllBytes(own + "/b.ab12cd", "x"));
    COwnFiles::RemovePrivateFolder(own);
    EXPECT_FALSE(QFileInfo::exists(own));
}

// A terminating signal takes every entry: a work file, a folder's own files (a child still
// rewriting one of them is ended first) and the folder, a private folder; what somebody else put
// there and an entry dropped before stay.
TEST(OwnFiles, ASignalRemovesEveryEntryAfterEndingTheChildren)
{
    QTemporaryDir dir;
    const QString f = dir.path();
    const QString work = f + "/work_1.txt", kept = f + "/kept.txt", staging = f + "/staging", own = f + "/own";
    ASSERT_TRUE(QDir().mkdir(staging));
    ASSERT_TRUE(WriteAllBytes(staging + "/memo.txt", "the user's"));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t copy = ::fork();
    if (copy == 0) {
        ::close(pipeFds[0]);
        for (int s : {SIGTERM, SIGINT, SIGHUP})
            std::signal(s, SIG_DFL);
        COwnFiles::AddFile(work);
        COwnFiles::Drop(COwnFiles::AddFile(kept));
        if (!WriteAllBytes(work, "") || !WriteAllBytes(kept, "kept") || ::mkdir(QFile::encodeName(own).constData(), 0700) != 0)
            ::_exit(2);
        COwnFiles::AddPrivateFolder(own);
        COwnFiles::AddFolder(staging, {"doc.ptk"}, true);
        if (!WriteAllBytes(own + "/copy.txt", "plain") || !WriteAllBytes(staging + "/doc.ptk.x1y2z3", "half"))
            ::_exit(3);
        // A child that keeps making the document until it is ended.
        const pid_t self = ::getpid();
        const pid_t writer = ::fork();
        if (writer == 0) {
            CChildProcessGroup::PrepareChild(self);
            const QByteArray doc = QFile::encodeName(staging + "/doc.ptk");
            ::execlp("sh", "sh", "-c", "while :; do : > \"$1\"; done", "sh", doc.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        CChildProcessGroup::Add(writer);
        for (int i = 0; !QFileInfo::exists(staging + "/doc.ptk"); ++i) {
            if (i > 2000)
                ::_exit(5);
            QThread::msleep(5);
        }
        const char ready = 1;
        if (::write(pipeFds[1], &ready, 1) != 1)
            ::_exit(4);
        for (;;)
            ::pause();
    }
    ::close(pipeFds[1]);
    pollfd ready{pipeFds[0], POLLIN, 0};
    char byte = 0;
    const bool told = copy > 0 && ::poll(&ready, 1, 10000) == 1 && ::read(pipeFds[0], &byte, 1) == 1;
    ::close(pipeFds[0]);
    if (!told && copy > 0) {
        ::kill(copy, SIGKILL);
        ::waitpid(copy, nullptr, 0);
    }
    ASSERT_TRUE(told);
    EXPECT_TRUE(QFileInfo::exists(work));
    ::kill(copy, SIGTERM);
    const int status = WaitFor(copy);
    ASSERT_NE(status, -1) << "still running 5 s after the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    QThread::msleep(50); // a writer that outlived its group would make the document again meanwhile
    EXPECT_EQ(Entries(f), QStringList({"kept.txt", "staging"}));
    EXPECT_EQ(Entries(staging), QStringList{"memo.txt"});
}

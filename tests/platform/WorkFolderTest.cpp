#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/FolderMark.h"
#include "platform/WorkFolder.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(WorkFolder, PrivatePerProcessAndRemovedWhenItsProcessIsGone)
{
    QTemporaryDir dir;
    const QString own = CWorkFolder::Path(dir.path());
    EXPECT_EQ(own, dir.path() + "/zwt_work." + QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(CWorkFolder::Path(dir.path() + "/"), own);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(WriteAllBytes(own + "/plain.txt", "secret"));

    // A marked folder of a process that is gone, one of a process that runs, one that is no
    // private folder at all (another mode) and a user's folder of that name (no mark; umask 077
    // makes every folder private): only the first goes.
    QProcess done;
    done.start("true", {});
    ASSERT_TRUE(done.waitForStarted());
    const qint64 gone = done.processId();
    ASSERT_TRUE(done.waitForFinished());
    const QString dead = dir.path() + "/zwt_work." + QString::number(gone);
    const QString alive = dir.path() + "/zwt_work." + QString::number(::getppid());
    const QString shared = dir.path() + "/zwt_work.999999999";
    const QString users = dir.path() + "/zwt_work.999999998";
    for (const QString& path : {dead, alive, shared, users}) {
        ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
        ASSERT_TRUE(WriteAllBytes(path + "/copy.txt", "x"));
        if (path != users) {
            ASSERT_EQ(CFolderMark::Write(path, {}, true), 0);
        }
    }
    ::chmod(QFile::encodeName(shared).constData(), 0755);
    CWorkFolder::RemoveStale(dir.path());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(alive));
    EXPECT_TRUE(QFileInfo::exists(shared));
    EXPECT_TRUE(QFileInfo::exists(users + "/copy.txt"));
    EXPECT_TRUE(QFileInfo::exists(own + "/plain.txt"));

    CWorkFolder::RemoveOwn();
    EXPECT_FALSE(QFileInfo::exists(own));
}

// A private folder that cannot be made is known at once, with the system's reason; a later
// call that makes it forgets the failure.
TEST(WorkFolder, AFolderThatCannotBeMadeSaysWhy)
{
    QTemporaryDir dir;
    CFileCalls::Reset();
    CFileCalls::FailCall(CFileCalls::kMkdir, 1, ENOSPC);
    const QString path = CWorkFolder::Path(dir.path());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(CWorkFolder::Failure(path), CFileReason::Text(ENOSPC));
    EXPECT_EQ(CWorkFolder::Path(dir.path()), path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(CWorkFolder::Failure(path).isEmpty());
    CWorkFolder::RemoveOwn();
}

// A folder of this process's id that is not the program's (no mark) is never used: it counts as a
// folder that cannot be made, and keeps its files.
TEST(WorkFolder, AFolderOfItsNameWithoutTheMarkIsNotUsed)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/zwt_work." + QString::number(QCoreApplication::applicationPid());
    ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
    ASSERT_TRUE(WriteAllBytes(path + "/mine.txt", "the user's"));
    EXPECT_EQ(CWorkFolder::Path(dir.path()), path);
    EXPECT_EQ(CWorkFolder::Failure(path), CFileReason::Text(EEXIST));
    CWorkFolder::RemoveOwn();
    EXPECT_EQ(ReadAllBytes(path + "/mine.txt"), "the user's");
}

// SIGTERM to a program that made its folder (an idle window that opened a style sheet) removes
// the folder with its working copies.
TEST(WorkFolder, ASignalRemovesTheFolder)
{
    QTemporaryDir dir;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t copy = ::fork();
    if (copy == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGTERM, SIG_DFL);
        if (!WriteAllBytes(CWorkFolder::Path(dir.path()) + "/table.txt", "plain text"))
            ::_exit(2);
        const char ready = 1;
        if (::write(pipeFds[1], &ready, 1) != 1)
            ::_exit(3);
        for (;;)
            ::pause();
    }
    ::close(pipeFds[1]);
    char ready = 0;
    const bool told = copy > 0 && ::read(pipeFds[0], &ready, 1) == 1;
    ::close(pipeFds[0]);
    ASSERT_TRUE(told);
    EXPECT_EQ(QDir(dir.path()).entryList({"zwt_work.*"}, QDir::Dirs).size(), 1);
    ::kill(copy, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(copy, &status, 0), copy);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

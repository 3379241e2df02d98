#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/WorkFolder.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

    // A folder of a process that is gone, one of a process that runs, and one that is no private
    // folder at all (another mode): only the first goes.
    QProcess done;
    done.start("true", {});
    ASSERT_TRUE(done.waitForStarted());
    const qint64 gone = done.processId();
    ASSERT_TRUE(done.waitForFinished());
    const QString dead = dir.path() + "/zwt_work." + QString::number(gone);
    const QString alive = dir.path() + "/zwt_work." + QString::number(::getppid());
    const QString shared = dir.path() + "/zwt_work.999999999";
    for (const QString& path : {dead, alive, shared}) {
        ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), path == shared ? 0755 : 0700), 0);
        ASSERT_TRUE(WriteAllBytes(path + "/copy.txt", "x"));
    }
    ::chmod(QFile::encodeName(shared).constData(), 0755);
    CWorkFolder::RemoveStale(dir.path());
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(alive));
    EXPECT_TRUE(QFileInfo::exists(shared));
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

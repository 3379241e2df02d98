#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/LockFile.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

// A lock is held while its process runs; a lock left by a process that is gone is taken over;
// the lock goes with Unlock.
TEST(LockFile, HeldWhileItsProcessRunsAndTakenOverAfter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt.lock");
    {
        CLockFile first(path);
        ASSERT_EQ(first.TryLock(), CLockFile::kLocked);
        EXPECT_TRUE(ReadAllBytes(path).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        CLockFile second(path);
        EXPECT_EQ(second.TryLock(), CLockFile::kHeld);
        EXPECT_EQ(second.HolderPid(), QCoreApplication::applicationPid());
    }
    EXPECT_FALSE(QFile::exists(path));

    QProcess done;
    done.start("true", {});
    ASSERT_TRUE(done.waitForStarted());
    const qint64 gone = done.processId();
    ASSERT_TRUE(done.waitForFinished());
    ASSERT_TRUE(WriteAllBytes(path, QByteArray::number(gone) + "\nzwt\nhost\n"));
    CLockFile taker(path);
    EXPECT_EQ(taker.TryLock(), CLockFile::kLocked);
    taker.Unlock();
    EXPECT_FALSE(QFile::exists(path));
}

// A lock that cannot be made says why, and leaves no file that would block the next run.
TEST(LockFile, EachFailingCallSaysWhyAndLeavesNoLock)
{
    for (CFileCalls::Kind kind : {CFileCalls::kOpen, CFileCalls::kWrite, CFileCalls::kFlush, CFileCalls::kClose}) {
        SCOPED_TRACE(int(kind));
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt.lock");
        CFileCalls::Reset();
        CFileCalls::FailCall(kind, 1, ENOSPC);
        CLockFile lock(path);
        EXPECT_EQ(lock.TryLock(), CLockFile::kFailed);
        EXPECT_EQ(lock.ErrorCode(), ENOSPC);
        EXPECT_EQ(lock.ErrorString(), CFileReason::Text(ENOSPC));
        EXPECT_FALSE(QFile::exists(path));
    }
    CFileCalls::Reset();
}

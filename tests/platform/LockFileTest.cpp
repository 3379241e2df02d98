#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/LockFile.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// umask for the scope, as a strict account sets it.
struct ScopedUmask {
    explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old); }
    mode_t old;
};
} // namespace

// Asking whether a lock is held makes, changes and keeps nothing: no file at the name, a free
// file (a killed run's), a folder or a FIFO at the name are not held, and nothing new appears; a
// lock that is held is told with its holder, and once it is let go the file is free again.
TEST(LockFile, AskingWhetherALockIsHeldChangesNothing)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    ASSERT_TRUE(WriteAllBytes(d + "free.lock", "2147483646\nzwt\nhost\n"));
    ASSERT_TRUE(QDir().mkpath(d + "folder.lock"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "fifo.lock").constData(), 0600), 0);
    const QStringList before = QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const char* name : {"missing.lock", "free.lock", "folder.lock", "fifo.lock"}) {
        CLockFile probe(d + name);
        EXPECT_FALSE(probe.IsHeld()) << name;
    }
    EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(ReadAllBytes(d + "free.lock"), "2147483646\nzwt\nhost\n");

    CLockFile run(d + "held.lock");
    ASSERT_EQ(run.TryLock(), CLockFile::kLocked);
    CLockFile probe(d + "held.lock");
    EXPECT_TRUE(probe.IsHeld());
    EXPECT_EQ(probe.HolderPid(), QCoreApplication::applicationPid());
    run.Unlock();
    EXPECT_FALSE(probe.IsHeld());
    EXPECT_FALSE(QFile::exists(d + "held.lock"));
}

// Whatever file is found at the lock's name (one a killed run left, naming a process that is gone,
// a reused or a live unrelated process; a user's own file, also a read-only one) is locked and
// kept byte for byte; while it is locked a second lock is refused and told which process of this
// program holds it, whatever the file says. A lock made where no file was is readable by every
// account whatever the umask, names its process and goes with Unlock.
TEST(LockFile, AFileFoundAtTheLocksNameIsLockedAndKept)
{
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    const struct {
        const char* what;
        QByteArray bytes; // empty: no file at the lock's name
        mode_t mode;
    } cases[] = {
        {"none", {}, 0},
        {"a killed run's", "2147483646\nzwt\nhost\n", 0644},
        {"a reused pid's", "1\nzwt\nvm\n", 0644},
        {"this process's, without a lock", self + "\nzwt\nhost\n", 0644},
        {"a user's notes", "notes\n", 0644},
        {"a user's read-only notes", "notes", 0444},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt.lock");
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(WriteAllBytes(path, c.bytes));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        }
        {
            const ScopedUmask strict(077);
            CLockFile lock(path);
            ASSERT_EQ(lock.TryLock(), CLockFile::kLocked);
            if (c.bytes.isEmpty()) {
                EXPECT_EQ(ModeOf(path), mode_t(0644));
                EXPECT_TRUE(ReadAllBytes(path).startsWith(self + '\n'));
            }
            CLockFile second(path);
            EXPECT_EQ(second.TryLock(), CLockFile::kHeld);
            EXPECT_EQ(second.HolderPid(), QCoreApplication::applicationPid());
        }
        if (c.bytes.isEmpty()) {
            EXPECT_FALSE(QFile::exists(path));
        } else {
            EXPECT_EQ(ReadAllBytes(path), c.bytes);
            EXPECT_EQ(ModeOf(path), c.mode);
        }
    }
}

// Something that is no file at the lock's name (a link that leads nowhere or in a circle, a folder,
// a pipe) is named and left as it is; no lock is taken, and nothing waits on the pipe.
TEST(LockFile, WhatIsNoFileAtTheLocksNameIsNamedAndKept)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
        QString named;
    } cases[] = {
        {"a dangling link", [&](const QString& p) { return QFile::link(d + "gone/away", p); }, "リンク先のないシンボリックリンク"},
        {"a link in a circle", [&](const QString& p) { return ::symlink(QFile::encodeName(p).constData(), QFile::encodeName(p).constData()) == 0; },
         "リンク先のないシンボリックリンク"},
        {"a folder", [&](const QString& p) { return QDir().mkdir(p); }, "フォルダ"},
        {"a pipe", [&](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "通常のファイルではないもの"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = d + QString::number(++n) + ".lock";
        ASSERT_TRUE(c.make(path));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        CLockFile lock(path);
        EXPECT_EQ(lock.TryLock(), CLockFile::kInTheWay);
        EXPECT_EQ(lock.InTheWay(), c.named);
        lock.Unlock();
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_FALSE(QFile::exists(d + "gone"));
}

// A file at the lock's name that this account may not open (another account's, made with umask
// 077) is no lock it can take: where the system's lock table shows a lock on it (a run of an
// account that may open it) it is held, by that process; otherwise the lock fails with the
// system's reason, as a found file, not as a folder that takes no file. The file stays as it was.
TEST(LockFile, AFileThisAccountMayNotOpenIsHeldOnlyWhereTheLockTableSaysSo)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = dir.filePath("out.txt.lock");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_TRUE(WriteAllBytes(path, "notes"));
    const int held = ::open(name.constData(), O_RDONLY | O_CLOEXEC); // opened before its mode shuts it
    ASSERT_GE(held, 0);
    ASSERT_EQ(::chmod(name.constData(), 0), 0);
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "a lock on it" : "no lock on it");
        ASSERT_EQ(::flock(held, locked ? LOCK_EX | LOCK_NB : LOCK_UN), 0);
        // The child meets file modes as an account without rights does, also where this runs as root.
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(10);
            CLockFile lock(path);
            const CLockFile::Result result = lock.TryLock();
            if (result == CLockFile::kHeld)
                ::_exit(lock.HolderPid() == ::getppid() ? 1 : 11);
            if (result == CLockFile::kFailed)
                ::_exit(lock.ErrorCode() == EACCES && !lock.IsMakingRefused() ? 2 : 12);
            ::_exit(20 + result);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), locked ? 1 : 2);
    }
    ::close(held);
    EXPECT_EQ(ModeOf(path), mode_t(0));
    EXPECT_EQ(QFileInfo(path).size(), 5);
}

// The kernel gives a lock back when its process ends, however it ends: a lock an operator's
// wrapper holds (no process id in the file) is refused while it runs and free once it is killed.
// No child process started while a lock is held keeps it.
TEST(LockFile, ALockGoesWithItsProcessAndStaysOutOfChildProcesses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("list.tsv.lock");
    ASSERT_TRUE(WriteAllBytes(path, "")); // the wrapper's file
    QProcess wrapper;
    wrapper.start("sh", {"-c", "exec 9<\"$0\" && flock -n 9 && echo locked && exec sleep 60", path});
    wrapper.waitForReadyRead(10000);
    ASSERT_EQ(wrapper.readAllStandardOutput(), QByteArray("locked\n"));
    {
        CLockFile lock(path);
        EXPECT_EQ(lock.TryLock(), CLockFile::kHeld);
        EXPECT_EQ(lock.HolderPid(), 0);
    }
    ::kill(pid_t(wrapper.processId()), SIGKILL);
    ASSERT_TRUE(wrapper.waitForFinished(10000));
    EXPECT_TRUE(QFile::exists(path));

    CLockFile taken(path);
    EXPECT_EQ(taken.TryLock(), CLockFile::kLocked);
    const QString made = dir.filePath("out.txt.lock");
    CLockFile own(made);
    ASSERT_EQ(own.TryLock(), CLockFile::kLocked);
    QProcess child;
    child.start("sleep", {"60"});
    ASSERT_TRUE(child.waitForStarted());
    taken.Unlock();
    own.Unlock();
    for (const QString& p : {path, made}) {
        SCOPED_TRACE(p.toStdString());
        CLockFile next(p);
        EXPECT_EQ(next.TryLock(), CLockFile::kLocked);
    }
    child.kill();
    child.waitForFinished();
}

// A lock that cannot be made says why, and leaves no file that would block the next run.
TEST(LockFile, EachFailingCallSaysWhyAndLeavesNoLock)
{
    for (CFileCalls::Kind kind : {CFileCalls::kOpen, CFileCalls::kWrite}) {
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

// A lock made empty (a program's name in the private runtime folder) is taken where nothing may
// be written, and whoever holds it is named, also another program.
TEST(LockFile, ALockMadeEmptyNeedsNoWriteAndNamesAnyHolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("PTK7.Application.lock");
    CFileCalls::Reset();
    CFileCalls::FailCall(CFileCalls::kWrite, 1, ENOSPC);
    {
        CLockFile lock(path, CLockFile::kMakeEmptyWhereMissing);
        EXPECT_EQ(lock.TryLock(), CLockFile::kLocked);
        EXPECT_EQ(ReadAllBytes(path), QByteArray());
        EXPECT_EQ(ModeOf(path), mode_t(0644));
    }
    CFileCalls::Reset();
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(WriteAllBytes(path, ""));
    QProcess wrapper; // the flock process itself holds the lock while its command runs
    wrapper.start("flock", {"-n", path, "sh", "-c", "echo locked && exec cat"});
    wrapper.waitForReadyRead(10000);
    ASSERT_EQ(wrapper.readAllStandardOutput(), QByteArray("locked\n"));
    CLockFile refused(path, CLockFile::kMakeEmptyWhereMissing);
    EXPECT_EQ(refused.TryLock(), CLockFile::kHeld);
    EXPECT_EQ(refused.HolderPid(), wrapper.processId());
    CLockFile probe(path, CLockFile::kMakeEmptyWhereMissing);
    EXPECT_TRUE(probe.IsHeld());
    EXPECT_EQ(probe.HolderPid(), wrapper.processId());
    wrapper.closeWriteChannel();
    EXPECT_TRUE(wrapper.waitForFinished(10000));
}

// A lock refused just as its holder lets go, before the lock table is read, is not blamed on
// another program: it is tried again and taken, or, where another run took it meanwhile, that run
// is named. A save's question is answered the same way.
TEST(LockFile, ARefusalAsTheHolderLetsGoTakesTheLockOrNamesTheNewHolder)
{
    struct SeamOff {
        ~SeamOff() { CLockFile::BeforeHolderLook({}); }
    } seamOff;
    for (const bool takenMeanwhile : {false, true}) {
        SCOPED_TRACE(takenMeanwhile ? "another run took it meanwhile" : "let go");
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt.lock");
        for (const bool asking : {false, true}) {
            SCOPED_TRACE(asking ? "IsHeld" : "TryLock");
            CLockFile first(path), other(path), next(path);
            ASSERT_EQ(first.TryLock(), CLockFile::kLocked);
            int looks = 0;
            CLockFile::BeforeHolderLook([&] {
                if (looks++ > 0)
                    return;
                first.Unlock();
                if (takenMeanwhile)
                    other.TryLock();
            });
            const pid_t self = ::getpid();
            if (asking) {
                EXPECT_EQ(next.IsHeld(), takenMeanwhile);
            } else {
                EXPECT_EQ(next.TryLock(), takenMeanwhile ? CLockFile::kHeld : CLockFile::kLocked);
            }
            EXPECT_EQ(next.HolderPid(), takenMeanwhile ? self : 0);
            EXPECT_GE(looks, 1);
            CLockFile::BeforeHolderLook({});
        }
    }
}

// Another process asking whether a lock is held (IsHeld's shared lock of a moment) just as a
// program tries it does not hold it: the try is made again and takes the lock, where it was
// refused in the asker's name (a PT-K7 starting while a run looks for one ended at once).
TEST(LockFile, ALockTriedWhileAnotherAsksWhetherItIsHeldIsTaken)
{
    struct SeamOff {
        ~SeamOff() { CLockFile::BeforeHolderLook({}); }
    } seamOff;
    for (const CLockFile::Making making : {CLockFile::kMakeWhereMissing, CLockFile::kMakeEmptyWhereMissing}) {
        SCOPED_TRACE(int(making));
        QTemporaryDir dir;
        const QString path = dir.filePath("PTK7.Application.lock");
        ASSERT_TRUE(WriteAllBytes(path, "")); // left by an instance that was killed
        int asking = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(asking, 0);
        ASSERT_EQ(::flock(asking, LOCK_SH | LOCK_NB), 0);
        int looks = 0;
        CLockFile::BeforeHolderLook([&] {
            if (looks++ == 0)
                ::close(std::exchange(asking, -1)); // the question is answered
        });
        CLockFile lock(path, making);
        EXPECT_EQ(lock.TryLock(), CLockFile::kLocked);
        EXPECT_GE(looks, 1);
        CLockFile::BeforeHolderLook({});
        if (asking >= 0)
            ::close(asking);
    }
}

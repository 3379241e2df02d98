#include "platform/LockFile.h"

#include "platform/FileCalls.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {
// Each turn either takes the lock or finds that the run holding it removed its file meanwhile.
constexpr int kAttempts = 8;
// A refused lock whose holder the lock table does not name (it let go in between) is asked again
// this often, a moment apart.
constexpr int kHolderLooks = 20;
constexpr long kHolderPauseNs = 10'000'000;
constexpr mode_t kMode = 0644;
std::function<void()> g_beforeHolderLook;

void PauseBeforeLookingAgain()
{
    const timespec pause{0, kHolderPauseNs};
    ::nanosleep(&pause, nullptr);
}

// The lock files this process made, for a terminating signal to remove as Unlock would: plain
// buffers, since a signal handler may only make async-signal-safe calls.
struct SMadeLock {
    std::atomic<bool> used{false};
    std::atomic<int> fd{-1};
    char path[PATH_MAX];
};
SMadeLock g_made[32];

bool IsFileAt(int fd, const char* path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::stat(path, &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

void RemoveMadeLocks(int)
{
    for (SMadeLock& made : g_made) {
        const int fd = made.fd.load();
        if (fd >= 0 && IsFileAt(fd, made.path))
            ::unlink(made.path);
    }
}

// The slot of a made lock, or -1 when none is free or the path does not fit (the file then stays
// after a signal, as after a kill, and blocks nobody).
int Publish(int fd, const QByteArray& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < int(std::size(g_made)); ++i) {
        bool free = false;
        if (!g_made[i].used.compare_exchange_strong(free, true))
            continue;
        std::memcpy(g_made[i].path, path.constData(), size_t(path.size()) + 1);
        g_made[i].fd.store(fd);
        CTerminationSignals::Add(RemoveMadeLocks);
        return i;
    }
    return -1;
}

void Withdraw(int slot)
{
    if (slot < 0)
        return;
    g_made[slot].fd.store(-1);
    g_made[slot].used.store(false);
}
} // namespace

CLockFile::CLockFile(const QString& path, Making making) : m_path(QFile::encodeName(path)), m_making(making) {}

CLockFile::~CLockFile() { Unlock(); }

CLockFile::Result CLockFile::Fail(int error)
{
    m_errno = error != 0 ? error : EIO;
    m_error = CFileCalls::Reason(m_errno);
    return kFailed;
}

CLockFile::Result CLockFile::TryLock()
{
    if (m_fd >= 0)
        return kLocked;
    m_holder = 0;
    m_error.clear();
    m_inTheWay.clear();
    m_errno = 0;
    m_makingRefused = false;
    int looks = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (looks > 0)
            PauseBeforeLookingAgain();
        // A signal finds the file made here known (Publish), or none made.
        const CTerminationSignals::Holdback holdback;
        bool made = m_making != kExistingOnly;
        int fd = -1;
        if (made)
            fd = CFileCalls::Open(m_path.constData(), O_RDWR | O_CREAT | O_EXCL, kMode);
        else
            errno = EEXIST; // only what is there is locked
        if (fd < 0) {
            if (errno != EEXIST) {
                m_makingRefused = true;
                return Fail(errno);
            }
            made = false;
            fd = OpenFound();
            if (fd < 0 && !m_inTheWay.isEmpty())
                return kInTheWay;
            if (fd < 0 && errno == ENOENT && m_making != kExistingOnly)
                continue; // the run that made it removed it meanwhile
            if (fd < 0)
                return FailToOpen(errno);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK)
                m_holder = LookForHolder(fd);
            else if (made)
                CFileCalls::Unlink(m_path.constData()); // nobody holds it: this lock made it a moment ago
            ::close(fd);
            if (error == EWOULDBLOCK && m_holder == 0 && ++looks < kHolderLooks) {
                --attempt; // not a turn lost to a removed file
                continue;
            }
            return error == EWOULDBLOCK ? kHeld : Fail(error);
        }
        if (!IsAtPath(fd)) {
            ::close(fd);
            continue;
        }
        if (made && WriteOwner(fd) != 0) {
            const int error = errno;
            CFileCalls::Unlink(m_path.constData());
            ::close(fd);
            m_makingRefused = true;
            return Fail(error);
        }
        m_fd = fd;
        m_made = made;
        m_slot = made ? Publish(fd, m_path) : -1;
        return kLocked;
    }
    return Fail(EAGAIN);
}

// The made file gets its mode whatever the umask, and its owner's process id, program and host
// (none in a lock made empty).
int CLockFile::WriteOwner(int fd)
{
    if (::fchmod(fd, kMode) != 0)
        return 1;
    if (m_making == kMakeEmptyWhereMissing)
        return 0;
    const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    return CFileCalls::WriteAll(fd, text.constData(), size_t(text.size())) == 0 ? 0 : 1;
}

bool CLockFile::IsAtPath(int fd) const { return IsFileAt(fd, m_path.constData()); }

// What stands at the lock's name, opened read-only when it is a file (a link to one is followed:
// its target is locked, never written). A link that leads nowhere, a folder or a device is in the
// way: it is not opened, so that nothing blocks on it or acts on the open.
int CLockFile::OpenFound()
{
    struct stat named {};
    if (::stat(m_path.constData(), &named) != 0) {
        const int error = errno;
        struct stat link {};
        if ((error == ENOENT || error == ELOOP) && ::lstat(m_path.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            m_inTheWay = QStringLiteral("リンク先のないシンボリックリンク");
        errno = error;
        return -1;
    }
    if (!S_ISREG(named.st_mode)) {
        m_inTheWay = S_ISDIR(named.st_mode) ? QStringLiteral("フォルダ") : QStringLiteral("通常のファイルではないもの");
        return -1;
    }
    int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A file that is itself the lock is one this process may write, if not read.
    if (fd < 0 && errno == EACCES && m_making == kExistingOnly)
        fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat held {};
    if (fd >= 0 && (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode))) {
        ::close(fd);
        m_inTheWay = QStringLiteral("通常のファイルではないもの"); // replaced since the look above
        return -1;
    }
    return fd;
}

namespace {
// The process of the flock on the file `st`, as the system's lock table ("/proc/locks") names it
// by the file's device and inode; 0 when it names none (or a process this one cannot see, with
// *held set). Only an exclusive lock is held: a shared one is another process asking whether it
// is held (IsHeld), which lets go at once.
qint64 TableHolder(const struct stat& st, bool* held = nullptr)
{
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray id = QString::asprintf("%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                                            static_cast<unsigned long long>(st.st_ino))
                              .toLatin1();
    for (const QByteArray& line : table.readAll().split('\n')) {
        // "1: FLOCK  ADVISORY  WRITE 4711 fe:00:123456 0 EOF"; a waiter's line has "->" after "1:".
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 5 && f[1] == "FLOCK" && f[3] == "WRITE" && f[5] == id) {
            if (held)
                *held = true;
            return f[4].toLongLong();
        }
    }
    return 0;
}

// Whether `pid` runs this program: the same executable, or one of the same name (a copy that
// another account starts, whose executable this account may not look at).
bool RunsThisProgram(qint64 pid)
{
    const QByteArray proc = "/proc/" + QByteArray::number(pid);
    struct stat other {}, self {};
    if (::stat(proc + "/exe", &other) == 0 && ::stat("/proc/self/exe", &self) == 0 && other.st_dev == self.st_dev &&
        other.st_ino == self.st_ino)
        return true;
    auto comm = [](const QByteArray& path) {
        QFile f(QString::fromLatin1(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
    };
    const QByteArray name = comm(proc + "/comm");
    return !name.isEmpty() && name == comm("/proc/self/comm");
}

// The process id on the first line of a lock file, or 0.
qint64 WrittenPid(int fd)
{
    char first[32];
    const ssize_t n = ::pread(fd, first, sizeof first, 0);
    const QByteArray head(first, n > 0 ? n : 0);
    const qsizetype end = head.indexOf('\n');
    bool ok = false;
    const qint64 written = end > 0 ? head.left(end).toLongLong(&ok) : 0;
    return ok && written > 0 ? written : 0;
}
} // namespace

// A file at the lock's name that this account may not open may still be another's lock (a run of
// another account that can open it): the system's lock table tells, by the file's identity.
CLockFile::Result CLockFile::FailToOpen(int error)
{
    struct stat st {};
    bool held = false;
    if ((error == EACCES || error == EPERM) && ::stat(m_path.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        const qint64 holder = TableHolder(st, &held);
        if (held) {
            m_holder = holder > 0 && RunsThisProgram(holder) ? holder : 0;
            return kHeld;
        }
    }
    return Fail(error);
}

// Only the system's lock table tells who holds a lock: a process id in the file alone proves
// nothing (it may be reused, or from another namespace, or a killed run's that another run took
// over). The holder it names is a run of this program when it runs this program or made the file.
qint64 CLockFile::Holder(int fd) const
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return 0;
    const qint64 holder = TableHolder(st);
    if (holder <= 0)
        return 0;
    return m_making == kMakeEmptyWhereMissing || RunsThisProgram(holder) || WrittenPid(fd) == holder ? holder : 0;
}

qint64 CLockFile::LookForHolder(int fd) const
{
    if (g_beforeHolderLook)
        g_beforeHolderLook();
    return Holder(fd);
}

void CLockFile::BeforeHolderLook(std::function<void()> act) { g_beforeHolderLook = std::move(act); }

bool CLockFile::IsHeld()
{
    m_holder = 0;
    if (m_fd >= 0)
        return false;
    for (int look = 0; look < kHolderLooks; ++look) {
        if (look > 0)
            PauseBeforeLookingAgain();
        // A run that holds a lock keeps its file at the name; what is no file there is not opened.
        struct stat st {};
        if (::stat(m_path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool held = false;
        // A shared lock is refused only while a run holds its exclusive one; it is let go at once.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
                ::flock(fd, LOCK_UN);
            } else if (errno == EWOULDBLOCK) {
                held = true;
                m_holder = LookForHolder(fd);
            }
        }
        ::close(fd);
        if (!held || m_holder != 0 || look + 1 == kHolderLooks)
            return held;
    }
    return false;
}

void CLockFile::Unlock()
{
    if (m_fd < 0)
        return;
    Withdraw(std::exchange(m_slot, -1));
    // Removed while still locked, so that no other run locks a file that is about to go.
    if (m_made && IsAtPath(m_fd))
        CFileCalls::Unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_made = false;
}

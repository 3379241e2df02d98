#include "platform/StagingFolder.h"

#include "platform/ChildProcessGroup.h"
#include "platform/FileCalls.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kPrefix = QStringLiteral(".zwt_staging.");
constexpr int kNameTries = 100;
// Turns of emptying a folder: a child killed a moment ago may still finish the call that adds a file.
constexpr int kRemoveTurns = 20;

// The folders of this process, for a terminating signal: plain buffers, since a signal handler
// may only make async-signal-safe calls.
struct SFolder {
    std::atomic<bool> used{false};
    std::atomic<bool> live{false};
    char path[PATH_MAX];
};
SFolder g_folders[16];

bool IsDotName(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// Removes a folder that holds files only. Async-signal-safe.
void RemoveFlat(const char* path)
{
    for (int turn = 0; turn < kRemoveTurns; ++turn) {
        const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        alignas(dirent64) char buffer[4096];
        ssize_t n = 0;
        while ((n = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (!IsDotName(entry->d_name))
                    ::unlinkat(fd, entry->d_name, 0);
            }
        }
        ::close(fd);
        if (::rmdir(path) == 0 || errno != ENOTEMPTY)
            return;
        const timespec pause{0, 5'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

void RemoveAtSignal(int)
{
    CChildProcessGroup::KillAll();
    for (SFolder& folder : g_folders) {
        if (folder.live.load())
            RemoveFlat(folder.path);
    }
}

// The slot of a made folder, or -1 when none is free or the path does not fit (the folder then
// stays after a signal, as after a kill, until RemoveStale).
int Publish(const QByteArray& path)
{
    if (path.size() >= PATH_MAX || CTerminationSignals::Add(RemoveAtSignal) != 0)
        return -1;
    for (int i = 0; i < int(std::size(g_folders)); ++i) {
        bool free = false;
        if (!g_folders[i].used.compare_exchange_strong(free, true))
            continue;
        std::memcpy(g_folders[i].path, path.constData(), size_t(path.size()) + 1);
        g_folders[i].live.store(true);
        return i;
    }
    return -1;
}

// True while `fd` is still the folder at `path` (a stale-folder cleaner may have removed it
// between its making and its lock).
bool IsFolderAt(int fd, const QByteArray& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
} // namespace

CStagingFolder::~CStagingFolder() { Remove(); }

int CStagingFolder::Make(const QString& folder)
{
    Remove();
    m_error.clear();
    QByteArray base = QFile::encodeName(folder);
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    base += '/' + QFile::encodeName(kPrefix) + QByteArray::number(QCoreApplication::applicationPid()) + ".XXXXXX";
    for (int i = 0; i < kNameTries; ++i) {
        QByteArray path = base;
        if (!::mkdtemp(path.data())) {
            m_error = CFileCalls::Reason(errno);
            return 1;
        }
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            m_error = CFileCalls::Reason(errno);
            ::rmdir(path.constData());
            return 1;
        }
        // A file system without these locks leaves the folder unlocked: nobody can take it then.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (locked && IsFolderAt(fd, path)) {
            m_fd = fd;
            m_path = QFile::decodeName(path);
            m_slot = Publish(path);
            return 0;
        }
        ::close(fd); // a cleaner of stale folders took it: another name
    }
    m_error = CFileCalls::Reason(EEXIST);
    return 1;
}

void CStagingFolder::Remove()
{
    if (m_path.isEmpty())
        return;
    RemoveFlat(QFile::encodeName(m_path).constData());
    if (m_slot >= 0) {
        g_folders[m_slot].live.store(false);
        g_folders[m_slot].used.store(false);
    }
    ::close(m_fd);
    m_fd = -1;
    m_slot = -1;
    m_path.clear();
}

void CStagingFolder::RemoveStale(const QString& folder)
{
    const QDir dir(folder);
    const auto filters = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    for (const QString& name : dir.entryList({kPrefix + u'*'}, filters)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        // Only a folder of this account's that nobody holds: its owner is gone.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemoveFlat(path.constData());
        ::close(fd);
    }
}

bool CStagingFolder::IsStagingFolderName(const QString& name) { return name.startsWith(kPrefix); }

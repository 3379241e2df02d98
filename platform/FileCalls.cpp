/*
 * Puts a counting gate in front of the system calls that write files. Each counted wrapper asks
 * Injected first; on a planned failure it returns -1 with the planned errno and the real operation
 * does not run, except that Close still releases the descriptor. WriteAll goes through Write, so
 * each of its rounds counts as one kWrite. The counts and the plan share one mutex.
 */
#include "platform/FileCalls.h"

#include "platform/FileReason.h"

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// kAny is the last enumerator and its slot holds the total, so a new kind belongs before it.
constexpr int kKinds = CFileCalls::kAny + 1;

std::mutex g_mutex;
int g_calls[kKinds] = {};
int g_failKind = -1;
int g_failAt = 0; // the count of g_failKind at which the call fails
int g_failError = 0;
std::atomic<bool> g_planned{false}; // read first, so that a run without a test pays nothing more

// Counts the call; true (with errno set) when it is the one planned to fail.
bool Injected(CFileCalls::Kind kind)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    ++g_calls[kind];
    ++g_calls[CFileCalls::kAny];
    if (!g_planned.load(std::memory_order_relaxed))
        return false;
    // The kAny slot was raised above too, so a plan for kAny compares the total. A g_failKind of
    // -1 matches neither test and never becomes an index.
    if ((g_failKind == kind || g_failKind == CFileCalls::kAny) && g_calls[g_failKind] == g_failAt) {
        // A plan fails one call only; a retry reaches the system.
        g_planned = false;
        errno = g_failError;
        return true;
    }
    return false;
}
} // namespace

int CFileCalls::Open(const char* path, int flags, mode_t mode)
{
    if (Injected(kOpen))
        return -1;
    return ::open(path, flags | O_CLOEXEC, mode);
}

ssize_t CFileCalls::Write(int fd, const void* data, size_t size)
{
    if (Injected(kWrite))
        return -1;
    return ::write(fd, data, size);
}

int CFileCalls::WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    // A short write moves on: of 10 bytes with 4 taken, the next round offers 6. Size 0 returns 0
    // without a call.
    while (size > 0) {
        const ssize_t n = Write(fd, p, size);
        if (n > 0) {
            p += n;
            size -= size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        return -1;
    }
    return 0;
}

int CFileCalls::Flush(int fd)
{
    if (Injected(kFlush))
        return -1;
    return ::fdatasync(fd);
}

int CFileCalls::Link(int fd, const char* path)
{
    if (Injected(kLink))
        return -1;
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    // The /proc entry is a symbolic link to the open file; without AT_SYMLINK_FOLLOW linkat would
    // try to link that entry itself.
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

int CFileCalls::Rename(const char* from, const char* to)
{
    if (Injected(kRename))
        return -1;
    return ::rename(from, to);
}

int CFileCalls::Mkdir(const char* path, mode_t mode)
{
    if (Injected(kMkdir))
        return -1;
    return ::mkdir(path, mode);
}

int CFileCalls::Close(int fd)
{
    if (Injected(kClose)) {
        ::close(fd); // the descriptor is gone whatever close reports, as on the system
        return -1;
    }
    return ::close(fd);
}

void CFileCalls::Drop(int fd)
{
    // Kept over the cleanup, so the caller can still read the first failure's number.
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

void CFileCalls::Unlink(const char* path)
{
    const int saved = errno;
    ::unlink(path);
    errno = saved;
}

QString CFileCalls::Reason(int error) { return CFileReason::Text(error); }

bool CFileCalls::IsAccessError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        return true;
    default:
        return false;
    }
}

void CFileCalls::FailCall(Kind kind, int n, int error)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_failKind = kind;
    // After 3 counted writes, n = 2 gives 5: the next write passes as the 4th, the one after
    // fails.
    g_failAt = g_calls[kind] + n;
    g_failError = error;
    // An n of 0 or less cancels an earlier plan.
    g_planned = n > 0;
}

int CFileCalls::Calls(Kind kind)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_calls[kind];
}

void CFileCalls::Reset()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    std::fill(std::begin(g_calls), std::end(g_calls), 0);
    g_planned = false;
    g_failKind = -1;
}

#include "platform/OwnFiles.h"

#include "platform/ChildProcessGroup.h"
#include "platform/TerminationSignals.h"

#include <QFile>
#include <QList>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Turns of emptying a folder: a child killed a moment ago may still finish the call that adds a file.
constexpr int kRemoveTurns = 20;
constexpr size_t kWriterTail = 7; // ".xxxxxx" of CFileWriter's temporary names

// What to remove, in plain buffers: a signal handler may only make async-signal-safe calls.
struct SWhat {
    const char* folder;
    const char* names; // each ended by NUL, the list by an empty name
    bool every;        // every plain file in the folder
    bool written;      // the names' temporary names too
    bool andFolder;    // the folder itself once it is empty
};

enum : int { kFree, kFilling, kLive };
struct SEntry {
    std::atomic<int> state{kFree};
    pid_t owner = 0; // a forked child's copy of its parent's entries is not its own
    bool every = false, written = false, andFolder = false;
    char folder[PATH_MAX];
    char names[1024];
};
SEntry g_entries[64];
std::atomic<bool> g_removing{false}; // a signal's removal has begun: no slot is filled again

void Pause()
{
    const timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
}

bool IsDotName(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// "<name>.<six of a-z and 0-9>", the name cut where the whole would pass the system's limit.
bool IsTempNameOf(const char* entry, const char* name)
{
    const size_t length = std::strlen(entry), nameLength = std::strlen(name);
    if (length <= kWriterTail || entry[length - kWriterTail] != '.')
        return false;
    for (size_t i = length - kWriterTail + 1; i < length; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    const size_t stem = length - kWriterTail;
    if (stem > nameLength || std::memcmp(entry, name, stem) != 0)
        return false;
    return stem == nameLength || (stem > 0 && nameLength + kWriterTail > NAME_MAX);
}

bool IsOwn(const SWhat& what, const char* entry)
{
    if (what.every)
        return true;
    for (const char* name = what.names; *name; name += std::strlen(name) + 1) {
        if (std::strcmp(entry, name) == 0 || (what.written && IsTempNameOf(entry, name)))
            return true;
    }
    return false;
}

bool RemovePlainFile(int folderFd, const char* name)
{
    struct stat st {};
    return ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           ::unlinkat(folderFd, name, 0) == 0;
}

// One look into the folder; whether it removed anything.
bool RemoveFiles(const SWhat& what)
{
    const int fd = ::open(what.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    if (!what.every && !what.written) {
        for (const char* name = what.names; *name; name += std::strlen(name) + 1)
            removed = RemovePlainFile(fd, name) || removed;
        ::close(fd);
        return removed;
    }
    alignas(dirent64) char buffer[4096];
    ssize_t n = 0;
    while ((n = ::getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (!IsDotName(entry->d_name) && IsOwn(what, entry->d_name))
                removed = RemovePlainFile(fd, entry->d_name) || removed;
        }
    }
    ::close(fd);
    return removed;
}

void Remove(const SWhat& what)
{
    for (int turn = 0; turn < kRemoveTurns; ++turn) {
        const bool removed = RemoveFiles(what);
        if (!what.andFolder || ::rmdir(what.folder) == 0 || errno != ENOTEMPTY)
            return;
        if (!removed && turn > 0)
            return; // what is left is not this process's
        Pause();
    }
}

void RemoveAtSignal(int)
{
    g_removing.store(true);
    CChildProcessGroup::KillAll();
    const pid_t self = ::getpid();
    for (int look = 0; look < 2; ++look) {
        bool any = false;
        for (SEntry& entry : g_entries) {
            if (entry.state.load() != kLive || entry.owner != self)
                continue;
            any = true;
            Remove({entry.folder, entry.names, entry.every, entry.written, entry.andFolder});
        }
        if (!any)
            return;
        if (look == 0)
            Pause(); // a killed child may still be finishing a file
    }
}

// The names, each ended by NUL, and an empty name; empty when they do not fit in `size` bytes.
QByteArray NameList(const QStringList& names, size_t size)
{
    QByteArray list;
    for (const QString& name : names)
        list += QFile::encodeName(name) + '\0';
    list += '\0';
    return size_t(list.size()) <= size ? list : QByteArray();
}

int Add(const QByteArray& folder, const QStringList& names, bool every, bool written, bool andFolder)
{
    const QByteArray list = NameList(names, sizeof SEntry::names);
    if (folder.isEmpty() || folder.size() >= PATH_MAX || list.isEmpty() || CTerminationSignals::Add(RemoveAtSignal) != 0)
        return -1;
    for (int i = 0; i < int(std::size(g_entries)); ++i) {
        SEntry& entry = g_entries[i];
        int free = kFree;
        if (!entry.state.compare_exchange_strong(free, kFilling))
            continue;
        // Once the removal has begun it may be reading this slot's earlier entry.
        if (g_removing.load()) {
            entry.state.store(kFree);
            return -1;
        }
        std::memcpy(entry.folder, folder.constData(), size_t(folder.size()) + 1);
        std::memcpy(entry.names, list.constData(), size_t(list.size()));
        entry.owner = ::getpid();
        entry.every = every;
        entry.written = written;
        entry.andFolder = andFolder;
        entry.state.store(kLive);
        return i;
    }
    return -1;
}

QByteArray Cleaned(const QString& folder)
{
    QByteArray f = QFile::encodeName(folder);
    while (f.size() > 1 && f.endsWith('/'))
        f.chop(1);
    return f;
}
} // namespace

int COwnFiles::AddFile(const QString& path, bool written)
{
    // Split as the system reads the path: ".." and links stay for it to follow.
    const QByteArray bytes = QFile::encodeName(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray name = bytes.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return -1;
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : bytes.left(slash);
    return Add(folder, {QFile::decodeName(name)}, false, written, false);
}

int COwnFiles::AddFolder(const QString& folder, const QStringList& names, bool written)
{
    return Add(Cleaned(folder), names, false, written, true);
}

int COwnFiles::AddPrivateFolder(const QString& folder) { return Add(Cleaned(folder), {}, true, false, true); }

void COwnFiles::Drop(int ticket)
{
    if (ticket >= 0 && ticket < int(std::size(g_entries)))
        g_entries[ticket].state.store(kFree);
}

void COwnFiles::RemoveFolder(const QString& folder, const QStringList& names, bool written)
{
    const QByteArray path = Cleaned(folder);
    const QByteArray list = NameList(names, size_t(-1));
    Remove({path.constData(), list.constData(), false, written, true});
}

void COwnFiles::RemovePrivateFolder(const QString& folder)
{
    const QByteArray path = Cleaned(folder);
    Remove({path.constData(), "", true, false, true});
}

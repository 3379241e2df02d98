#include "core/InterruptedStatus.h"

#include "core/StatusText.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "platform/FileWriter.h"
#include "platform/TerminationSignals.h"
#include "platform/TextTemplate.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kMsgInterrupted = 1009;
constexpr int kMsgStatusRemoved = 1090, kMsgNoStatusKept = 1094, kCaption = 1001;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr const char16_t* kSignalNames[] = {u"SIGTERM", u"SIGINT", u"SIGHUP"};

// A message as standard error and the trace log show it.
struct SSaid {
    QByteArray err;
    QByteArray log;
};

struct SNote {
    QByteArray path;
    QByteArray bytes[3]; // for each of kSignals
    SSaid removed;       // message 1090
    SSaid kept;          // message 1094
    bool filesChecked = true;
    CStatusText::SFile found; // before the files are checked: the file as Arm found it
};
// Arm fills the slot that is not armed and then publishes it, so a handler never reads a
// half-composed note.
SNote g_notes[2];
std::atomic<const SNote*> g_armed{nullptr};
int g_next = 0;
CFileWriter::Claim g_claim; // the status file's, while armed

// The bytes written before the first failure.
size_t WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= size_t(n);
    }
    return size_t(p - bytes.constData());
}

void Say(const SSaid& said)
{
    (void)WriteAll(STDERR_FILENO, said.err);
    CTraceLog::AppendAtSignal(said.log);
}

// A status file that this handler opened, that holds nothing and that could take nothing (a full
// disk) would read as a success: it is removed, where it is still the file at the path, and
// standard error and the log say so (message 1090).
void RemoveIfEmpty(int fd, const SNote& note)
{
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_size != 0 ||
        ::stat(note.path.constData(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
        return;
    if (::unlink(note.path.constData()) != 0)
        return;
    Say(note.removed);
}

// Before the run's files are known, only a file that holds nothing, or that Arm found to hold a
// status and that is still that file as Arm found it, is taken for an earlier run's status: any
// other may be one of the style sheet's own files named by mistake.
bool MayBeAStatus(int fd, const SNote& note)
{
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode))
        return false;
    if (held.st_size == 0)
        return true;
    const CStatusText::SFile& found = note.found;
    return found.mayBeAStatus && found.exists && held.st_dev == found.dev && held.st_ino == found.ino &&
           held.st_size == found.size && held.st_mtim.tv_sec == found.modified.tv_sec &&
           held.st_mtim.tv_nsec == found.modified.tv_nsec;
}

void WriteNote(int signal)
{
    const SNote* note = g_armed.load();
    if (!note)
        return;
    const QByteArray* bytes = nullptr;
    for (int i = 0; i < 3; ++i) {
        if (kSignals[i] == signal)
            bytes = &note->bytes[i];
    }
    if (!bytes)
        return;
    // Written over what the file holds (the text that says the run is under way, or before that an
    // earlier run's), into the room it holds, then cut to what was written: on a full disk a file
    // with text never becomes empty, which would read as a success.
    const int fd = ::open(note->path.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    if (!note->filesChecked && !MayBeAStatus(fd, *note)) {
        ::close(fd);
        Say(note->kept);
        return;
    }
    if (const size_t written = WriteAll(fd, *bytes); written > 0)
        (void)::ftruncate(fd, off_t(written));
    else
        RemoveIfEmpty(fd, *note);
    ::close(fd);
}

// Message `id` naming `path`, as standard error and the trace log show a message.
SSaid Said(int id, const QString& path, int line)
{
    const QString caption = CStringTable::Load(kCaption);
    const QString text = TextTemplate::ReplaceTokens(CStringTable::Load(id), {{QStringLiteral("XXXX"), path}});
    return {(caption + QStringLiteral(": ") + text + QStringLiteral("\n")).toLocal8Bit(),
            CTraceLog::ComposeAtSignal(__FILE__, line,
                                       caption + QStringLiteral("：") + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")))};
}

QString StatusText(const char16_t* signalName, const QString& ksxPath)
{
    return TextTemplate::ReplaceTokens(CStringTable::Load(kMsgInterrupted),
                                       {{QStringLiteral("XXXX"), ksxPath}, {QStringLiteral("YYYY"), QString::fromUtf16(signalName)}});
}
} // namespace

int CInterruptedStatus::Arm(const QString& statusPath, const QString& ksxPath, QString* why, bool filesChecked)
{
    g_claim.reset();
    CFileWriter::Claim claim;
    if (CFileWriter::ClaimFile(statusPath, &claim, why) != 0) {
        Disarm();
        return 1;
    }
    g_claim = std::move(claim);
    SNote& note = g_notes[g_next];
    g_next ^= 1;
    note.path = QFile::encodeName(statusPath);
    note.filesChecked = filesChecked;
    note.found = filesChecked ? CStatusText::SFile() : CStatusText::Examine(statusPath);
    for (int i = 0; i < 3; ++i)
        note.bytes[i] = CStatusText::Bytes(StatusText(kSignalNames[i], ksxPath) + QStringLiteral("\r\n"));
    note.removed = Said(kMsgStatusRemoved, statusPath, __LINE__);
    note.kept = Said(kMsgNoStatusKept, statusPath, __LINE__);
    g_armed.store(&note);
    CTerminationSignals::Add(WriteNote);
    return 0;
}

void CInterruptedStatus::Disarm()
{
    g_armed.store(nullptr);
    CTerminationSignals::Remove(WriteNote);
    g_claim.reset();
}

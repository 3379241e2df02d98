#include "core/InterruptedStatus.h"

#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "platform/FileWriter.h"
#include "platform/TerminationSignals.h"
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kMsgInterrupted = 1009;
constexpr int kMsgStatusRemoved = 1090, kCaption = 1001;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr const char16_t* kSignalNames[] = {u"SIGTERM", u"SIGINT", u"SIGHUP"};

struct SNote {
    QByteArray path;
    QByteArray bytes[3]; // for each of kSignals
    QByteArray removed;    // message 1090, as standard error shows it
    QByteArray removedLog; // and as the trace log does
    bool filesChecked = true;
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
    (void)WriteAll(STDERR_FILENO, note.removed);
    CTraceLog::AppendAtSignal(note.removedLog);
}

// Before the run's files are known, a file whose bytes do not begin as a status does is no earlier
// run's status: it may be one of the style sheet's own files named by mistake.
bool MayBeAStatus(int fd)
{
    struct stat held {};
    if (::fstat(fd, &held) != 0 || held.st_size == 0)
        return true;
    unsigned char head[2] = {0, 0};
    return ::pread(fd, head, 2, 0) == 2 && head[0] == 0xFF && head[1] == 0xFE;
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
    const int fd = ::open(note->path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    if (!note->filesChecked && !MayBeAStatus(fd)) {
        ::close(fd);
        return;
    }
    if (const size_t written = WriteAll(fd, *bytes); written > 0)
        (void)::ftruncate(fd, off_t(written));
    else
        RemoveIfEmpty(fd, *note);
    ::close(fd);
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
    for (int i = 0; i < 3; ++i)
        note.bytes[i] = CUtf16TextFile::Bom() + CUtf16TextFile::Encode(StatusText(kSignalNames[i], ksxPath) + QStringLiteral("\r\n"));
    const QString caption = CStringTable::Load(kCaption);
    const QString removed =
        TextTemplate::ReplaceTokens(CStringTable::Load(kMsgStatusRemoved), {{QStringLiteral("XXXX"), statusPath}});
    note.removed = (caption + QStringLiteral(": ") + removed + QStringLiteral("\n")).toLocal8Bit();
    note.removedLog = CTraceLog::ComposeAtSignal(__FILE__, __LINE__,
                                                 caption + QStringLiteral("：") + QString(removed).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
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

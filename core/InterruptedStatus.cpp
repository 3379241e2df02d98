#include "core/InterruptedStatus.h"

#include "core/StringTable.h"
#include "platform/FileWriter.h"
#include "platform/TerminationSignals.h"
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kMsgInterrupted = 1009;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr const char16_t* kSignalNames[] = {u"SIGTERM", u"SIGINT", u"SIGHUP"};

struct SNote {
    QByteArray path;
    QByteArray bytes[3]; // for each of kSignals
};
// Arm fills the slot that is not armed and then publishes it, so a handler never reads a
// half-composed note.
SNote g_notes[2];
std::atomic<const SNote*> g_armed{nullptr};
int g_next = 0;
CFileWriter::Claim g_claim; // the status file's, while armed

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
    // Written over the text that says the run is under way, into the room it holds, then cut to
    // what was written: on a full disk the file never becomes empty, which would read as a success.
    const int fd = ::open(note->path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const char* p = bytes->constData();
    size_t left = size_t(bytes->size());
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= size_t(n);
    }
    if (p != bytes->constData())
        (void)::ftruncate(fd, off_t(p - bytes->constData()));
    ::close(fd);
}

QString StatusText(const char16_t* signalName, const QString& ksxPath)
{
    return TextTemplate::ReplaceTokens(CStringTable::Load(kMsgInterrupted),
                                       {{QStringLiteral("XXXX"), ksxPath}, {QStringLiteral("YYYY"), QString::fromUtf16(signalName)}});
}
} // namespace

int CInterruptedStatus::Arm(const QString& statusPath, const QString& ksxPath, QString* why)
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
    for (int i = 0; i < 3; ++i)
        note.bytes[i] = CUtf16TextFile::Bom() + CUtf16TextFile::Encode(StatusText(kSignalNames[i], ksxPath) + QStringLiteral("\r\n"));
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

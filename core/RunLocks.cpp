/*
 * Takes one lock file for each output of a run, all or none, and turns a failed attempt into a
 * message. LockPath derives the lock's name from the output's resolved path, Lock tries the paths
 * in list order, and Hold ties each lock taken to an entry in a process-wide set that IsHeldHere
 * reads. That set is shared between threads and is used under HeldMutex. Releasing a lock, through
 * Unlock or when its holder goes, also removes its entry.
 */
#include "core/RunLocks.h"

#include "core/MessageAlert.h"
#include "core/RunFileCheck.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "platform/FileCalls.h"
#include "platform/LockFile.h"
#include "platform/ResolvedPath.h"
#include "platform/TextTemplate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <climits>
#include <mutex>

namespace {
constexpr int kMsgHeldByRun = 1006, kMsgHeldByOther = 1008, kMsgInTheWay = 1011, kCaption = 1001;
constexpr int kMsgCannotWrite = 276, kCaptionCannotWrite = 275;
const QLatin1String kSuffix(".lock");
constexpr int kDigestChars = 16;

// The lock paths this process holds. Never destroyed: a lock held in a static (the status file's)
// goes at the program's end, after this file's statics would.
std::mutex& HeldMutex()
{
    static auto* mutex = new std::mutex; // writers on worker threads ask
    return *mutex;
}

// Does not lock by itself: the caller must hold HeldMutex for as long as it uses the set.
QSet<QString>& HeldHere()
{
    static auto* held = new QSet<QString>;
    return *held;
}

// `name` cut to at most `bytes` bytes of the file system's encoding, never inside a character.
QString CutToBytes(QString name, qsizetype bytes)
{
    while (!name.isEmpty() && QFile::encodeName(name).size() > bytes) {
        // Removes one UTF-16 unit at a time. If that was the second half of a surrogate pair, the
        // first half is left at the end and has to go too.
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name;
}
} // namespace

CRunLocks::CRunLocks() = default;

CRunLocks::~CRunLocks() = default;

// Works on the resolved path, so an output reached through a link and the same output named
// directly share one lock.
QString CRunLocks::LockPath(const QString& output)
{
    const QString real = CResolvedPath::Of(output);
    const qsizetype slash = real.lastIndexOf(u'/');
    const QString folder = real.left(slash + 1);
    const QString name = real.mid(slash + 1);
    const QByteArray bytes = QFile::encodeName(name);
    // NAME_MAX counts bytes, not characters. Where it is 255, a name of up to 250 bytes takes the
    // suffix unchanged; 84 characters of three bytes each, 252 bytes, are already too long.
    if (bytes.size() + kSuffix.size() <= NAME_MAX)
        return real + kSuffix;
    // The head of the name keeps the lock recognisable beside its file; the hash of the whole
    // name keeps two long names that share a head apart.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(kDigestChars);
    // With a NAME_MAX of 255 the head gets 255 - 5 - 16 - 1 = 233 bytes, the 1 being for the "~",
    // so the finished name just fits.
    const QString head = CutToBytes(name, NAME_MAX - kSuffix.size() - kDigestChars - 1);
    return folder + head + u'~' + QString::fromLatin1(digest) + kSuffix;
}

CRunLocks::Held CRunLocks::Hold(const QString& lockPath, std::unique_ptr<CLockFile> lock)
{
    {
        const std::lock_guard<std::mutex> guard(HeldMutex());
        HeldHere().insert(lockPath);
    }
    // The path is captured by value because the deleter runs long after this call. It takes the
    // entry out before deleting the lock, so the set does not list a lock that is already gone,
    // and the mutex is free again by the time the lock's destructor runs.
    return Held(lock.release(), [lockPath](CLockFile* held) {
        {
            const std::lock_guard<std::mutex> guard(HeldMutex());
            HeldHere().remove(lockPath);
        }
        delete held;
    });
}

// Compares the text exactly, so the argument must be a path as LockPath makes it.
bool CRunLocks::IsHeldHere(const QString& lockPath)
{
    const std::lock_guard<std::mutex> guard(HeldMutex());
    return HeldHere().contains(lockPath);
}

// Returns 0 with every output locked, or 1 with none: locks from an earlier call go first, and the
// first failure drops those taken so far.
int CRunLocks::Lock(const CRunFileCheck& files)
{
    Unlock();
    for (const CRunFileCheck::File& file : files.Files()) {
        if (!file.write)
            continue;
        const QString lockPath = LockPath(file.path);
        auto lock = std::make_unique<CLockFile>(lockPath);
        const CLockFile::Result locked = lock->TryLock();
        if (locked == CLockFile::kLocked) {
            m_locks.push_back(Hold(lockPath, std::move(lock)));
            continue;
        }
        // Comes before the message, so the other outputs are not kept locked while it is shown.
        // The failed lock is not in m_locks and stays alive for Refusal to read its details.
        Unlock();
        Refusal(file.path, lockPath, *lock, locked).Show();
        ZWT_TRACE("CRunLocks::Lock");
        ZWT_LOG(1, QStringLiteral("CRunLocks::Lock() [ERROR] %1: %2").arg(file.path, lockPath));
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

void CRunLocks::Unlock() { m_locks.clear(); }

// The cases run from the most specific to the general: a holder with a known process number, a
// holder without one, something in the lock's place, an access error, and last any other error,
// marked by text 0.
CRunLocks::SRefusal CRunLocks::Refusal(const QString& output, const QString& lockPath, const CLockFile& lock,
                                       CLockFile::Result result)
{
    if (result == CLockFile::kHeld && lock.HolderPid() > 0)
        return {kMsgHeldByRun, kCaption, output, QString::number(lock.HolderPid()), {}, {}};
    if (result == CLockFile::kHeld)
        return {kMsgHeldByOther, kCaption, output, lockPath, {}, {}};
    if (result == CLockFile::kInTheWay)
        return {kMsgInTheWay, kCaption, output, lock.InTheWay(), lockPath, {}};
    // When making the lock file was refused, the message names the output, the file the user
    // knows, and the reason is kept apart.
    const QString named = lock.IsMakingRefused() ? output : lockPath;
    const QString reason = lock.IsMakingRefused() ? lock.ErrorString() : QString();
    if (CFileCalls::IsAccessError(lock.ErrorCode()))
        return {kMsgCannotWrite, kCaptionCannotWrite, named + QStringLiteral("\r\n") + lock.ErrorString(), {}, {}, reason};
    return {0, 0, named, lock.ErrorString(), {}, reason};
}

QString CRunLocks::SRefusal::Text() const
{
    // Text 0 has no string table entry; x and y then hold the file and the system's error, which
    // Show hands to ShowFileError.
    if (text == 0)
        return x + QStringLiteral("\r\n") + y;
    return TextTemplate::ReplaceTokens(CStringTable::Load(text), {{QStringLiteral("XXXX"), x},
                                                                 {QStringLiteral("YYYY"), y},
                                                                 {QStringLiteral("ZZZZ"), z}});
}

void CRunLocks::SRefusal::Show() const
{
    if (text == 0)
        CMessageAlert::ShowFileError(x, y);
    else
        CMessageAlert(nullptr, text, caption, MessageType::kError, x, y, z);
}

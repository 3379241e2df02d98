#include "core/FileOwnerCheck.h"

#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "platform/ResolvedPath.h"

#include <cerrno>

namespace {
constexpr int kMsgShownToRun = 1012, kMsgShownToSave = 1044;
constexpr int kCaptionRun = 1001, kCaptionSave = 271;

// The failures of a lock file that only say that the folder takes no new file.
bool LacksRoomForAFile(int error)
{
    return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

// A file found at the lock's name that this account may not open, and that nobody holds (CLockFile
// says kHeld where the system's lock table names a holder).
bool IsUnopenableLockFile(const CLockFile& lock, CLockFile::Result result)
{
    return result == CLockFile::kFailed && !lock.IsMakingRefused() &&
           (lock.ErrorCode() == EACCES || lock.ErrorCode() == EPERM);
}
} // namespace

CFileOwnerCheck::CFileOwnerCheck(CZWTApp& app, Writer writer) : m_app(app), m_writer(writer) {}

CFileOwnerCheck::~CFileOwnerCheck() = default;

int CFileOwnerCheck::Check(const QString& path, bool shownHere) { return AskOwners(path, shownHere, Ask::kCheck); }

int CFileOwnerCheck::Claim(const QString& path, bool shownHere) { return AskOwners(path, shownHere, Ask::kClaim); }

int CFileOwnerCheck::ClaimInPlace(const QString& path) { return AskOwners(path, false, Ask::kClaimInPlace); }

int CFileOwnerCheck::AskOwners(const QString& path, bool shownHere, Ask ask)
{
    const QString resolved = CResolvedPath::Of(path);
    if (resolved.isEmpty())
        return 0;
    // The window would replace the run's output, or the save the window's work, at its next save.
    if (!shownHere && m_app.Services().IsShownByAnotherInstance(resolved))
        return Refuse(path, {m_writer == Writer::kRun ? kMsgShownToRun : kMsgShownToSave, kCaptionRun, path, {}, {}, {}});
    QString lockPath = CRunLocks::LockPath(resolved);
    // This process's own run, save or status, under the lock it took for it.
    if (CRunLocks::IsHeldHere(lockPath))
        return 0;
    auto lock = std::make_unique<CLockFile>(lockPath);
    if (ask == Ask::kCheck)
        return lock->IsHeld() ? Refuse(path, CRunLocks::Refusal(path, lockPath, *lock, CLockFile::kHeld)) : 0;
    CLockFile::Result result = lock->TryLock();
    if (ask == Ask::kClaimInPlace && result == CLockFile::kFailed && lock->IsMakingRefused() &&
        LacksRoomForAFile(lock->ErrorCode()))
        result = LockItself(resolved, lock, lockPath);
    if (result == CLockFile::kLocked) {
        // Kept under the lock file's name either way, so that every write of this file is this
        // claim's own.
        m_claims.push_back(CRunLocks::Hold(CRunLocks::LockPath(resolved), std::move(lock)));
        return 0;
    }
    // Something at the lock's name that is no lock (a folder, a link that leads nowhere), or a file
    // there that this account may not open and on which nobody holds a lock, refuses the claim, but
    // nobody owns the file: where it can be, the file itself is held, so that the refusal can still
    // be written into it in place.
    if (ask == Ask::kClaimInPlace && (result == CLockFile::kInTheWay || IsUnopenableLockFile(*lock, result))) {
        const CRunLocks::SRefusal refusal = CRunLocks::Refusal(path, lockPath, *lock, result);
        if (LockItself(resolved, lock, lockPath) == CLockFile::kLocked)
            m_claims.push_back(CRunLocks::Hold(CRunLocks::LockPath(resolved), std::move(lock)));
        return Refuse(path, refusal);
    }
    // A save's own write meets what its folder refuses, and names it with the file as a save does.
    if (!m_pRefusal && result == CLockFile::kFailed && lock->IsMakingRefused())
        return 0;
    // A write whose claim the system refused is no licence to write.
    return Refuse(path, CRunLocks::Refusal(path, lockPath, *lock, result));
}

// No lock file can be made beside a file written in place: the file itself is locked instead. Its
// result replaces that of `lock` (then this lock, and `lockPath` where another holds it) unless it
// failed too, when the lock file's failure is the one to tell.
CLockFile::Result CFileOwnerCheck::LockItself(const QString& resolved, std::unique_ptr<CLockFile>& lock, QString& lockPath)
{
    auto itself = std::make_unique<CLockFile>(resolved, CLockFile::kExistingOnly);
    const CLockFile::Result result = itself->TryLock();
    if (result != CLockFile::kLocked && result != CLockFile::kHeld)
        return CLockFile::kFailed;
    lock = std::move(itself);
    m_bClaimedItself = result == CLockFile::kLocked;
    if (result == CLockFile::kHeld)
        lockPath = resolved;
    return result;
}

int CFileOwnerCheck::Refuse(const QString& path, CRunLocks::SRefusal refusal) const
{
    if (refusal.caption == kCaptionRun && m_writer == Writer::kSave)
        refusal.caption = kCaptionSave;
    QString line = refusal.Text();
    if (m_pRefusal) // the writer names its file; a reason of the file's own place follows it as is
        *m_pRefusal = refusal.reason.isEmpty() ? line : refusal.reason;
    else
        refusal.Show();
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    ZWT_LOG(1, QStringLiteral("CFileOwnerCheck [ERROR] %1: %2").arg(path, line));
    return 1;
}

int CFileOwnerCheck::ClaimForWrite(CZWTApp& app, const QString& target, CFileWriter::Claim* claim, QString* why)
{
    CFileOwnerCheck owners(app, Writer::kRun);
    owners.m_pRefusal = why;
    if (owners.Claim(target) != 0)
        return 1;
    if (!owners.m_claims.empty())
        *claim = owners.m_claims.front();
    return 0;
}

void CFileOwnerCheck::InstallWriterCheck(CZWTApp& app)
{
    CFileWriter::SetClaimCheck([&app](const QString& target, CFileWriter::Claim* claim, QString* why) {
        return ClaimForWrite(app, target, claim, why);
    });
}

void CFileOwnerCheck::RemoveWriterCheck() { CFileWriter::SetClaimCheck({}); }

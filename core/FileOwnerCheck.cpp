#include "core/FileOwnerCheck.h"

#include "core/MessageAlert.h"
#include "core/RunLocks.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "platform/LockFile.h"
#include "platform/ResolvedPath.h"
#include "platform/TextTemplate.h"

namespace {
constexpr int kMsgShownToRun = 1012, kMsgShownToSave = 1044, kMsgHeldByRun = 1006, kMsgHeldByOther = 1008;
constexpr int kCaptionRun = 1001, kCaptionSave = 271;
} // namespace

CFileOwnerCheck::CFileOwnerCheck(CZWTApp& app, Writer writer) : m_app(app), m_writer(writer) {}

CFileOwnerCheck::~CFileOwnerCheck() = default;

int CFileOwnerCheck::Check(const QString& path, bool shownHere) { return Ask(path, shownHere, false); }

int CFileOwnerCheck::Claim(const QString& path, bool shownHere) { return Ask(path, shownHere, true); }

int CFileOwnerCheck::Ask(const QString& path, bool shownHere, bool claim)
{
    const QString resolved = CResolvedPath::Of(path);
    if (resolved.isEmpty())
        return 0;
    // The window would replace the run's output, or the save the window's work, at its next save.
    if (!shownHere && m_app.Services().IsShownByAnotherInstance(resolved))
        return Refuse(m_writer == Writer::kRun ? kMsgShownToRun : kMsgShownToSave, path);
    const QString lockPath = CRunLocks::LockPath(resolved);
    // This process's own run, save or status, under the lock it took for it.
    if (CRunLocks::IsHeldHere(lockPath))
        return 0;
    auto lock = std::make_unique<CLockFile>(lockPath);
    bool held = false;
    if (claim) {
        const CLockFile::Result result = lock->TryLock();
        if (result == CLockFile::kLocked) {
            m_claims.push_back(CRunLocks::Hold(lockPath, std::move(lock)));
            return 0;
        }
        // A write whose claim the system refused is no licence to write: it fails with the
        // system's reason. (A save reports its own failure when its write meets the same.)
        if (m_pRefusal && result == CLockFile::kFailed)
            return RefuseUnclaimed(path, lockPath, lock->ErrorString());
        if (m_pRefusal && result == CLockFile::kInTheWay)
            return RefuseUnclaimed(path, lockPath, lock->InTheWay());
        held = result == CLockFile::kHeld;
    } else {
        held = lock->IsHeld();
    }
    if (!held)
        return 0;
    if (lock->HolderPid() > 0)
        return Refuse(kMsgHeldByRun, path, QString::number(lock->HolderPid()));
    return Refuse(kMsgHeldByOther, path, lockPath);
}

int CFileOwnerCheck::Refuse(int text, const QString& x, const QString& y) const
{
    QString line;
    if (m_pRefusal) {
        *m_pRefusal = TextTemplate::ReplaceTokens(CStringTable::Load(text), {{QStringLiteral("XXXX"), x},
                                                                            {QStringLiteral("YYYY"), y}});
        line = *m_pRefusal;
    } else {
        line = CMessageAlert(nullptr, text, m_writer == Writer::kRun ? kCaptionRun : kCaptionSave,
                             MessageType::kError, x, y)
                   .m_strText;
    }
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    ZWT_LOG(1, QStringLiteral("CFileOwnerCheck [ERROR] %1: %2").arg(x, line));
    return 1;
}

int CFileOwnerCheck::RefuseUnclaimed(const QString& path, const QString& lockPath, const QString& why) const
{
    *m_pRefusal = why;
    ZWT_LOG(1, QStringLiteral("CFileOwnerCheck [ERROR] %1: %2: %3").arg(path, lockPath, why));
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

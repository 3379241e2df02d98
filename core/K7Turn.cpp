/*
 * Lets all takes in one process share a single lock on PT-K7's turn. The lock, the number of open
 * takes and the current step's number are file-wide; each object keeps only a flag and the number
 * of the step it took in. The first Take goes through Wait, which polls the lock file, while
 * nested ones just raise the count. The last Give, or an EndStep, releases the lock. Nothing
 * guards this state, so it must stay on one thread.
 */
#include "core/K7Turn.h"

#include "core/K7WaitProgress.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "platform/LockFile.h"
#include "platform/PtkAutomationClient.h"
#include "platform/RuntimeFolder.h"

#include <QThread>
#include <memory>

namespace {
constexpr int kPauseMs = 50;
constexpr int kMsgCannotMake = 9707, kMsgInTheWay = 9708, kMsgNoRuntimeFolder = 9709, kCaption = 9702;

// The one lock of this process, how many takes share it, and which step they belong to.
std::unique_ptr<CLockFile> g_lock;
int g_depth = 0;
unsigned g_step = 0;

QString Waiting(qint64 holder)
{
    return holder > 0 ? QStringLiteral("プロセス %1 が PT-K7 を使っています。使い終わるのを待っています...").arg(holder)
                      : QStringLiteral("ほかのプログラムが PT-K7 を使っています。使い終わるのを待っています...");
}
} // namespace

CK7Turn::~CK7Turn() { Give(); }

// A take counts only in the step it was made in: one made in step 0 reads as not taken once
// EndStep has moved g_step to 1, so its late Give cannot lower the count of a newer take.
bool CK7Turn::IsTaken() const { return m_bTaken && m_step == g_step; }

CK7Turn::Result CK7Turn::Take()
{
    if (IsTaken())
        return kTaken;
    if (g_depth == 0) {
        // A failed or cancelled wait returns before the count and the flag change, so Give has no
        // lock to release afterwards.
        if (const Result waited = Wait(); waited != kTaken)
            return waited;
    }
    ++g_depth;
    m_bTaken = true;
    m_step = g_step;
    return kTaken;
}

void CK7Turn::Give()
{
    if (!IsTaken()) {
        m_bTaken = false; // a step that ended took it back already
        return;
    }
    m_bTaken = false;
    if (--g_depth == 0)
        g_lock.reset();
}

void CK7Turn::EndStep()
{
    if (g_depth == 0)
        return;
    g_depth = 0;
    ++g_step;
    g_lock.reset();
}

CK7Turn::Result CK7Turn::Wait()
{
    const QString path = CPtkAutomationClient::TurnLockPath();
    if (path.isEmpty()) {
        const QStringList refused = CRuntimeFolder::Find().refused;
        ZWT_LOG(1, QStringLiteral("PT-K7 [ERROR] no runtime folder of this user for PT-K7's turn: %1")
                       .arg(refused.join(QStringLiteral("; "))));
        CMessageAlert(nullptr, kMsgNoRuntimeFolder, kCaption, MessageType::kError, refused.join(QStringLiteral("\r\n")));
        return kFailed;
    }
    auto lock = std::make_unique<CLockFile>(path);
    std::unique_ptr<CK7WaitProgress> progress;
    // Still -1 after the loop when the lock came at the first try, which leaves out the closing
    // log line.
    qint64 named = -1;
    for (;;) {
        const CLockFile::Result result = lock->TryLock();
        if (result == CLockFile::kLocked)
            break;
        if (result != CLockFile::kHeld) {
            const bool inTheWay = result == CLockFile::kInTheWay;
            const QString why = inTheWay ? lock->InTheWay() : lock->ErrorString();
            ZWT_LOG(1, QStringLiteral("PT-K7 [ERROR] its turn cannot be taken: %1: %2").arg(path, why));
            CMessageAlert(nullptr, inTheWay ? kMsgInTheWay : kMsgCannotMake, kCaption, MessageType::kError, path, why);
            return kFailed;
        }
        // Made only once the lock is found held, so a free turn opens no window.
        if (!progress)
            progress = std::make_unique<CK7WaitProgress>(QStringLiteral("PT-K7 の順番を待っています..."));
        if (const qint64 holder = lock->HolderPid(); holder != named) {
            named = holder;
            ZWT_LOG(1, holder > 0 ? QStringLiteral("PT-K7: waiting for process %1, whose layout step holds PT-K7").arg(holder)
                                  : QStringLiteral("PT-K7: waiting for another program that holds PT-K7's turn (%1)").arg(path));
            progress->Say(Waiting(holder));
        }
        if (progress->Cancelled()) {
            ZWT_LOG(1, QStringLiteral("PT-K7: the wait for PT-K7 was cancelled"));
            return kCancelled;
        }
        QThread::msleep(kPauseMs);
    }
    if (named != -1)
        ZWT_LOG(1, QStringLiteral("PT-K7: its turn has come"));
    g_lock = std::move(lock);
    return kTaken;
}

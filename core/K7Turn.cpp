#include "core/K7Turn.h"

#include "core/MessageAlert.h"
#include "core/ProgressWindow.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "platform/LockFile.h"
#include "platform/PtkAutomationClient.h"

#include <QThread>
#include <memory>

namespace {
constexpr int kPauseMs = 50;
constexpr int kMsgCannotMake = 9707, kMsgInTheWay = 9708, kCaption = 9702;

// The one lock of this process and how many takes share it.
std::unique_ptr<CLockFile> g_lock;
int g_depth = 0;

QString Waiting(qint64 holder)
{
    return holder > 0 ? QStringLiteral("プロセス %1 が PT-K7 を使っています。使い終わるのを待っています...").arg(holder)
                      : QStringLiteral("ほかのプログラムが PT-K7 を使っています。使い終わるのを待っています...");
}

// The progress window the wait shows its text in: the one shown, whose text comes back
// afterwards, or (interactively) one of its own for the wait.
class CWaitProgress {
public:
    CWaitProgress() : m_app(CZWTApp::Instance())
    {
        if (!m_app || m_app->IsAutoMode())
            return;
        if (const CProgressWindow* shown = m_app->GetProgress()) {
            m_bRestore = true;
            m_text = shown->SubText();
            m_lower = shown->SubLower();
            m_upper = shown->SubUpper();
            return;
        }
        m_app->ShowProgress(QStringLiteral("PT-K7"), QStringLiteral("PT-K7 の順番を待っています..."), 0, 1, 1);
        m_bOwn = m_app->GetProgress() != nullptr;
    }
    ~CWaitProgress()
    {
        if (m_bOwn)
            m_app->CloseProgress();
        else if (m_bRestore && m_app->GetProgress())
            m_app->SetProgress(m_text, m_lower, m_upper, 1);
    }
    void Say(const QString& text)
    {
        if (m_app)
            m_app->SetProgress(text, 0, 0, 1);
    }
    bool Cancelled() { return m_app && m_app->IsProgressCancelled(); }

private:
    CZWTApp* m_app;
    bool m_bOwn = false, m_bRestore = false;
    QString m_text;
    int m_lower = 0, m_upper = 0;
};
} // namespace

CK7Turn::~CK7Turn() { Give(); }

CK7Turn::Result CK7Turn::Take()
{
    if (m_bTaken)
        return kTaken;
    if (g_depth == 0) {
        if (const Result waited = Wait(); waited != kTaken)
            return waited;
    }
    ++g_depth;
    m_bTaken = true;
    return kTaken;
}

void CK7Turn::Give()
{
    if (!m_bTaken)
        return;
    m_bTaken = false;
    if (--g_depth == 0)
        g_lock.reset();
}

CK7Turn::Result CK7Turn::Wait()
{
    const QString path = CPtkAutomationClient::TurnLockPath();
    if (path.isEmpty()) {
        ZWT_LOG(1, QStringLiteral("PT-K7 [ERROR] no runtime folder of this user for PT-K7's turn"));
        return kFailed;
    }
    auto lock = std::make_unique<CLockFile>(path);
    std::unique_ptr<CWaitProgress> progress;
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
        if (!progress)
            progress = std::make_unique<CWaitProgress>();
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

#include "core/K7CommandProc.h"

#include "core/K7WaitProgress.h"
#include "core/MessageAlert.h"
#include "core/PTK7DialogService.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "platform/ChildProcessGroup.h"
#include "platform/FileReason.h"
#include "platform/ProcessLauncher.h"
#include "platform/PtkAutomationClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Kind = CPtkAutomationClient::Kind;
constexpr int kApp = CPtkAutomationClient::kApplication;
constexpr int kMsgEndedEarly = 9710, kMsgCutOff = 9711, kCaption = 9702;
// How often a wait looks at the instance's lock, the progress window and a cancel; after how long
// a wait for an answer is told.
constexpr int kAnswerSliceMs = 100;
constexpr int kPauseMs = 20;
constexpr int kTellAfterMs = 1000;

// Dispatch ids of the automation interface.
enum : int { kPropVisible = 1, kPropAlerts = 2, kDocuments = 6, kQuit = 12, kDocCount = 3, kDocOpen = 4,
             kDocSections = 4, kDocClose = 5, kSecCount = 4, kSecFirst = 8, kSecNext = 9 };

// When the process started, in clock ticks since the system's start (field 22 of its stat line):
// with its id, it tells one process from a later one that got the same id. 0 when unknown.
qulonglong StartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19].toULongLong() : 0; // field 22 is the 20th after the name
}

// The instances this program started, children of this process, by process id and start time;
// once one has ended, how (its wait status). A child is reaped here only, so its process id is
// never another's while it is listed as not ended.
struct Started {
    qint64 pid;
    qulonglong start;
    bool ended = false;
    int status = 0; // -1: ended, but reaped elsewhere
};
QMutex g_startedMutex;
QList<Started> g_started;

void RememberStarted(qint64 pid)
{
    QMutexLocker lock(&g_startedMutex);
    // Those that ended before are of no more use; nothing waits for them.
    g_started.removeIf([](const Started& s) { return s.ended; });
    g_started.append({pid, StartTime(pid)});
}

// Collects the ends of the children started here; call with g_startedMutex held.
void Reap()
{
    for (Started& s : g_started) {
        if (s.ended)
            continue;
        int status = 0;
        const pid_t done = ::waitpid(pid_t(s.pid), &status, WNOHANG);
        if (done == pid_t(s.pid) || (done < 0 && errno == ECHILD)) {
            CChildProcessGroup::Remove(s.pid);
            s.ended = true;
            s.status = done < 0 ? -1 : status;
        }
    }
}

bool WasStartedHere(qint64 pid)
{
    QMutexLocker lock(&g_startedMutex);
    Reap();
    for (const Started& s : g_started)
        if (s.pid == pid && !s.ended && s.start == StartTime(pid))
            return pid > 0;
    return false;
}

// Whether the child `pid` started here has ended; `status` gets how.
bool HasEnded(qint64 pid, int* status = nullptr)
{
    QMutexLocker lock(&g_startedMutex);
    Reap();
    for (const Started& s : g_started)
        if (s.pid == pid) {
            if (status)
                *status = s.status;
            return s.ended;
        }
    return true;
}

// A child started here that has not ended yet (the last one started); 0 when none.
qint64 LivingStartedHere()
{
    QMutexLocker lock(&g_startedMutex);
    Reap();
    for (auto s = g_started.crbegin(); s != g_started.crend(); ++s)
        if (!s->ended)
            return s->pid;
    return 0;
}

// How a child ended, for the log, and as the message says it.
QString HowEnded(int status)
{
    if (status == -1)
        return QStringLiteral("ended (how is not known)");
    if (WIFSIGNALED(status))
        return QStringLiteral("was ended by signal %1 (%2)")
            .arg(WTERMSIG(status))
            .arg(CProcessLauncher::SignalName(WTERMSIG(status)));
    return QStringLiteral("ended with exit code %1").arg(WEXITSTATUS(status));
}

QString HowEndedText(int status)
{
    if (status == -1)
        return QStringLiteral("終わり方は不明");
    if (WIFSIGNALED(status))
        return QStringLiteral("シグナル %1（%2）").arg(WTERMSIG(status)).arg(CProcessLauncher::SignalName(WTERMSIG(status)));
    return QStringLiteral("終了コード %1").arg(WEXITSTATUS(status));
}

// A wait for PT-K7: for the answer of an instance that holds its name, for an instance started
// here to take the name, or for one to let go of it. Only whether it lives decides; how long it
// takes only decides when the log and the progress window say for which process the run waits
// (after a second of the same wait).
class CAnswerWait {
public:
    enum For { kNothing, kAnswer, kStart, kEnd };
    // `ending`: the instance was asked to end, and the wait is for it to let go of its name.
    explicit CAnswerWait(const CPtkAutomationClient& app, bool ending = false) : m_app(app), m_ending(ending) {}

    // Asked while an answer is late: true to wait on.
    bool GoOn()
    {
        qint64 holder = 0;
        if (!CPtkAutomationClient::InstanceLives(&holder)) {
            if (m_told != kNothing)
                ZWT_LOG(1, QStringLiteral("PT-K7: the instance waited for has ended"));
            m_told = m_waiting = kNothing;
            return false; // nothing owns the name: no answer comes any more
        }
        return !Note(holder > 0 ? holder : m_app.ServerProcessId(), kAnswer);
    }
    // The attach succeeded: 0.
    int Answered() const
    {
        if (m_told != kNothing)
            ZWT_LOG(1, QStringLiteral("PT-K7: process %1 answers").arg(m_app.ServerProcessId()));
        return 0;
    }
    // Between two attempts to connect, while an instance lives (`lives`), or while `child`, started
    // here, lives without the name: on its way to it (`starting`), or out of it. True when the
    // wait was cancelled.
    bool Pause(bool lives, qint64 child = 0, bool starting = false)
    {
        QThread::msleep(kPauseMs);
        qint64 holder = 0;
        if (lives && CPtkAutomationClient::InstanceLives(&holder))
            return Note(holder, m_ending ? kEnd : kAnswer);
        if (child > 0)
            return Note(child, starting ? kStart : kEnd);
        return IsCancelledNow();
    }
    bool IsCancelled() const { return m_cancelled; }

private:
    // The wait is `what` for the instance `pid` (0: unknown); true when the wait was cancelled.
    bool Note(qint64 pid, For what)
    {
        if (what != m_waiting) {
            m_waiting = what;
            m_timer.start();
        }
        if (m_told != what && m_timer.elapsed() >= kTellAfterMs) {
            m_told = what;
            const QString process = pid > 0 ? QStringLiteral("（プロセス %1）").arg(pid) : QStringLiteral(" ");
            if (what == kEnd)
                Tell(QStringLiteral("PT-K7: waiting for process %1 to end").arg(pid),
                     QStringLiteral("PT-K7 の終了を待っています..."),
                     QStringLiteral("PT-K7%1の終了を待っています...").arg(process));
            else if (what == kStart)
                Tell(QStringLiteral("PT-K7: waiting for process %1, started for this step, to take PT-K7's name (%2)")
                         .arg(pid)
                         .arg(CPtkAutomationClient::ServerName()),
                     QStringLiteral("PT-K7 の起動を待っています..."),
                     QStringLiteral("PT-K7%1の起動を待っています...").arg(process));
            else
                Tell(pid > 0 ? QStringLiteral("PT-K7: process %1 holds PT-K7 and does not answer; waiting for it").arg(pid)
                             : QStringLiteral("PT-K7: the instance that holds PT-K7 (%1) does not answer; waiting for it")
                                   .arg(CPtkAutomationClient::OwnerLockPath()),
                     QStringLiteral("PT-K7 の応答を待っています..."),
                     pid > 0 ? QStringLiteral("PT-K7%1が応答しません。応答を待っています...").arg(process)
                             : QStringLiteral("PT-K7 が応答しません。応答を待っています..."));
        }
        return IsCancelledNow();
    }
    // The log line, and the wait's progress window (its own, titled by the first wait told) with its text.
    void Tell(const QString& logLine, const QString& title, const QString& text)
    {
        ZWT_LOG(1, logLine);
        if (!m_progress)
            m_progress = std::make_unique<CK7WaitProgress>(title);
        m_progress->Say(text);
    }
    bool IsCancelledNow()
    {
        CZWTApp* zwt = CZWTApp::Instance();
        // A shown progress window stays painted meanwhile, and its キャンセル counts.
        if (m_progress ? m_progress->Cancelled() : zwt && zwt->IsProgressShown() && zwt->IsProgressCancelled()) {
            if (!m_cancelled)
                ZWT_LOG(1, QStringLiteral("PT-K7: the wait for PT-K7 was cancelled"));
            m_cancelled = true;
        }
        return m_cancelled;
    }

    const CPtkAutomationClient& m_app;
    QElapsedTimer m_timer;
    std::unique_ptr<CK7WaitProgress> m_progress;
    const bool m_ending;
    For m_waiting = kNothing, m_told = kNothing;
    bool m_cancelled = false;
};

// Waits until the instance asked to end has let go of its name: 0; kCancelled.
int AwaitEnd(const CPtkAutomationClient& app)
{
    CAnswerWait wait(app, true);
    while (CPtkAutomationClient::InstanceLives())
        if (wait.Pause(true))
            return CK7CommandProc::kCancelled;
    return 0;
}

// Asks the instance to end and waits until it has let go of its name, so that nothing the step
// starts next meets it on its way out: 0; 1 when the call failed; kCancelled.
int Quit(CPtkAutomationClient& app)
{
    QVariant none;
    if (!app.Invoke(kApp, kQuit, Kind::Call, {}, none))
        return 1;
    app.Disconnect();
    return AwaitEnd(app);
}
} // namespace

CK7CommandProc::CK7CommandProc(const QString& docPath) : m_strDocPath(docPath) {}

CK7CommandProc::~CK7CommandProc() = default;

QString CK7CommandProc::ApplicationPath()
{
    const QString env = qEnvironmentVariable("ZWT_PTK7");
    if (!env.isEmpty())
        return env;
    const CZWTApp* app = CZWTApp::Instance();
    const QString folder = app && const_cast<CZWTApp*>(app)->GetINI()
                               ? const_cast<CZWTApp*>(app)->GetINI()->GetProgramFolder()
                               : CZWTINI::DefaultProgramFolder();
    const QString inProgramFolder = InstalledPath(folder);
    if (QFileInfo(inProgramFolder).isExecutable() || !QCoreApplication::instance())
        return inProgramFolder;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ptk7");
    return QFileInfo(beside).isExecutable() ? beside : inProgramFolder;
}

QString CK7CommandProc::InstalledPath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("ptk7"));
}

void CK7CommandProc::CollectEnded()
{
    QMutexLocker lock(&g_startedMutex);
    Reap();
}

qint64 CK7CommandProc::Launch()
{
    const QString program = ApplicationPath();
    QByteArray path = QFile::encodeName(program);
    QByteArray automation("/automation");
    char* const argv[] = {path.data(), automation.data(), nullptr};
    // A child of this process, so that its end and how it ended are known, in a session of its
    // own: a terminal's Ctrl+C for the run does not reach it. It ends with this process however
    // this process ends, SIGKILL included (the kernel's parent-death signal), so that no PT-K7 a
    // run started serves the next run as if it were the user's; the parent-death signal follows
    // the thread that forks, so PT-K7 steps run on the main thread. The child tells an exec that
    // failed through `report`; one that succeeded closes it. Signals are held across the fork, so
    // that no handler of this program runs in the child; it starts with them as a new program has
    // them.
    auto cannotStart = [&program](int error) {
        ZWT_LOG(1, QStringLiteral("PT-K7 cannot be started: %1 (%2)").arg(program, CFileReason::Text(error)));
        return qint64(0);
    };
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return cannotStart(errno);
    sigset_t all, held;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &held);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        // Clear of the standard input and output, which are given /dev/null below.
        const int tell = report[1] > 1 ? report[1] : ::fcntl(report[1], F_DUPFD_CLOEXEC, 2);
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the run ended before the line above took effect
            ::_exit(127);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            if (sig != SIGKILL && sig != SIGSTOP)
                ::sigaction(sig, &byDefault, nullptr);
        int error = 0;
        const int flags[] = {O_RDONLY, O_WRONLY};
        for (int fd = 0; fd < 2 && error == 0; ++fd) {
            const int opened = ::open("/dev/null", flags[fd]);
            if (opened < 0)
                error = errno;
            else if (opened != fd && (::dup2(opened, fd) < 0 || ::close(opened) != 0))
                error = errno;
        }
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (error == 0) {
            ::execve(path.constData(), argv, environ);
            error = errno;
        }
        while (::write(tell, &error, sizeof error) < 0 && errno == EINTR) {
        }
        ::_exit(127);
    }
    const int forkError = pid < 0 ? errno : 0;
    ::pthread_sigmask(SIG_SETMASK, &held, nullptr);
    ::close(report[1]);
    int error = forkError;
    if (pid > 0) {
        ssize_t got = 0;
        while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (got != ssize_t(sizeof error))
            error = 0;
        else // it never became PT-K7
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    ::close(report[0]);
    if (error != 0)
        return cannotStart(error);
    RememberStarted(pid);
    // A signal that ends the run ends what a wrapper of PT-K7 started beside it too.
    CChildProcessGroup::Add(pid);
    return pid;
}

int CK7CommandProc::Attach(CPtkAutomationClient& app, Attaching attaching, QString* ended)
{
    // One that runs already is not used, and none is started beside it.
    if (attaching == kStartOne && CPtkAutomationClient::InstanceLives())
        return 1;
    CAnswerWait wait(app);
    // One started here that has not ended is on its way to the name (or out of it): none is
    // started beside it, however long it takes.
    qint64 starting = LivingStartedHere();
    qint64 started = 0; // by this attach
    for (;;) {
        if (app.Connect(kAnswerSliceMs, [&wait] { return wait.GoOn(); }))
            return wait.Answered();
        if (wait.IsCancelled())
            return Cancel(started);
        if (app.IsCutOff()) {
            ZWT_LOG(1, QStringLiteral("PT-K7 [ERROR] it cannot be reached: %1").arg(app.ErrorString()));
            return kCutOff;
        }
        // An instance owns the name but takes no call (it is starting, or on its way out), or one
        // started here has not taken the name yet, or has let go of it and is on its way out.
        const bool lives = CPtkAutomationClient::InstanceLives();
        int status = 0;
        if (starting != 0 && HasEnded(starting, &status)) {
            if (starting == started && !lives) {
                ZWT_LOG(1, QStringLiteral("PT-K7 [ERROR] process %1 (%2), started for this step, %3 before it could be reached")
                               .arg(started)
                               .arg(ApplicationPath(), HowEnded(status)));
                if (ended)
                    *ended = HowEndedText(status);
                return 1;
            }
            starting = LivingStartedHere();
        }
        if (lives || starting != 0) {
            if (wait.Pause(lives, starting, starting == started))
                return Cancel(started);
            continue;
        }
        if (attaching == kRunningOnly || started != 0)
            return 1;
        started = starting = Launch();
        if (started == 0)
            return 1;
    }
}

int CK7CommandProc::Cancel(qint64 started)
{
    // An instance this wait started serves nobody now.
    if (started != 0 && !HasEnded(started)) {
        ZWT_LOG(1, QStringLiteral("PT-K7: process %1, started for this step, is ended").arg(started));
        ::kill(-pid_t(started), SIGTERM);
    }
    return kCancelled;
}

int CK7CommandProc::FailToReach(const CPtkAutomationClient& app, int attached, const QString& ended)
{
    // No box in the turn: the step is over.
    if (attached == kCutOff) {
        CK7Turn::EndStep();
        CMessageAlert(nullptr, kMsgCutOff, kCaption, MessageType::kError,
                      app.CutOffProcess() > 0 ? QString::number(app.CutOffProcess()) : QStringLiteral("?"),
                      CPtkAutomationClient::SocketPath());
        return 1;
    }
    const QString program = ApplicationPath();
    if (!ended.isEmpty()) {
        CK7Turn::EndStep();
        CMessageAlert(nullptr, kMsgEndedEarly, kCaption, MessageType::kError, program, ended);
        return 1;
    }
    ZWT_LOG(1, QStringLiteral("PT-K7 does not answer: %1").arg(app.ErrorString()));
    if (const int error = CFileReason::ExecError(program); error != 0) {
        CK7Turn::EndStep();
        ShowCannotStart(program, CFileReason::Text(error));
    }
    return 1;
}

int CK7CommandProc::StartInstance(CPtkAutomationClient& app) { return Attach(app, kStartOne); }

void CK7CommandProc::ShowCannotStart(const QString& program, const QString& why)
{
    CMessageAlert(nullptr, 9703, 9702, MessageType::kError, program, why);
}

int CK7CommandProc::GetApplication(CPtkAutomationClient& app) { return Attach(app, kUseRunningOrStart); }

int CK7CommandProc::TakeTurn()
{
    if (const CK7Turn::Result turn = m_turn.Take(); turn != CK7Turn::kTaken) {
        if (turn == CK7Turn::kCancelled) {
            m_bCancel = true;
            return 0;
        }
        return 1;
    }
    return 0;
}

int CK7CommandProc::CheckOpenDocuments()
{
    ZWT_TRACE("CK7CommandProc::CheckOpenDocuments");
    if (const int taken = TakeTurn(); taken != 0 || m_bCancel) {
        if (taken != 0)
            ZWT_TRACE_ERROR();
        return taken;
    }
    // The process the person said to end, should it still hold documents once the turn is back.
    qint64 toEnd = -1;
    for (;;) {
        CPtkAutomationClient app;
        QString ended;
        if (const int attached = Attach(app, kUseRunningOrStart, &ended); attached != 0) {
            if (attached == kCancelled) {
                m_bCancel = true;
                return 0;
            }
            ZWT_TRACE_ERROR();
            return FailToReach(app, attached, ended);
        }
        const int documents = app.GetObject(kApp, kDocuments);
        int count = 0;
        if (documents == 0 || !app.GetInt(documents, kDocCount, count)) {
            ZWT_TRACE_ERROR();
            ZWT_LOG(1, QStringLiteral("PT-K7 (process %1) does not tell its documents: %2")
                           .arg(app.ServerProcessId())
                           .arg(app.ErrorString()));
            return 1;
        }
        if (count < 1)
            return 0;
        // In this turn no run of this account uses PT-K7: its documents are the user's.
        const qint64 process = app.ServerProcessId();
        ZWT_LOG(1, QStringLiteral("PT-K7 (process %1) has %2 documents open").arg(process).arg(count));
        if (process == toEnd && process > 0) {
            if (const int ended = Quit(app); ended != 0) {
                if (ended == kCancelled) {
                    m_bCancel = true;
                    return 0;
                }
                ZWT_TRACE_ERROR();
                return 1;
            }
            return 0;
        }
        // No box in the turn: a question left open (a desk left for the night) would keep every
        // other run of the account waiting. What the turn found is looked at again once it is back.
        app.Disconnect();
        CK7Turn::EndStep();
        const int answer = CPTK7DialogService::Current().AskOpenDocuments(process, count);
        if (answer == CPTK7DialogService::kCancel) {
            m_bCancel = true;
            return 0;
        }
        if (answer == CPTK7DialogService::kNoAnswer) {
            ZWT_TRACE_ERROR();
            return 1;
        }
        if (const int taken = TakeTurn(); taken != 0 || m_bCancel) {
            if (taken != 0)
                ZWT_TRACE_ERROR();
            return taken;
        }
        // Retry looks again; the end of PT-K7 holds only for the process the person was asked about.
        toEnd = answer == CPTK7DialogService::kEndApplication ? process : -1;
    }
}

int CK7CommandProc::GetSectionList()
{
    const int result = ReadSectionList();
    // The layout application's part is over: a box the caller shows comes after the turn.
    m_turn.Give();
    return result;
}

int CK7CommandProc::ReadSectionList()
{
    ZWT_TRACE("CK7CommandProc::GetSectionList");
    m_aSectionNames.clear();
    if (m_strDocPath.isEmpty())
        return 0;
    if (CheckOpenDocuments() != 0) {
        ZWT_TRACE_ERROR();
        QuitApplication();
        return 1;
    }
    if (m_bCancel)
        return 0;
    QStringList names;
    {
        CPtkAutomationClient app;
        bool ours = false;
        int doc = 0;
        int attached = 1;
        auto fail = [&] {
            ZWT_LOG(1, QStringLiteral("PT-K7: %1").arg(app.ErrorString()));
            return false;
        };
        auto list = [&]() -> bool {
            attached = GetApplication(app);
            if (attached == kCancelled)
                return false;
            if (attached != 0)
                return fail();
            ours = IsStartedHere(app);
            QVariant none;
            // A user's PT-K7 keeps its window and boxes as the user set them.
            if (ours
                && (!app.Invoke(kApp, kPropVisible, Kind::Put, {false}, none)
                    || !app.Invoke(kApp, kPropAlerts, Kind::Put, {false}, none)))
                return fail();
            const int documents = app.GetObject(kApp, kDocuments);
            QString path = m_strDocPath;
            path.replace(u'\\', u'/');
            doc = documents ? app.GetObject(documents, kDocOpen, {path}, Kind::Call) : 0;
            const int sections = doc ? app.GetObject(doc, kDocSections) : 0;
            int count = 0;
            if (sections == 0 || !app.GetInt(sections, kSecCount, count) || count < 1)
                return fail();
            QVariant name;
            if (!app.Invoke(sections, kSecFirst, Kind::Call, {}, name))
                return fail();
            for (int i = 0; i < count; ++i) {
                names.append(name.toString());
                if (i + 1 < count && !app.Invoke(sections, kSecNext, Kind::Call, {name.toString()}, name))
                    return fail();
            }
            return true;
        };
        bool listed = list();
        if (attached == kCancelled) {
            m_bCancel = true;
            return 0;
        }
        const bool connected = app.IsConnected();
        if (listed && ours) {
            const int ended = Quit(app);
            if (ended == kCancelled) {
                m_bCancel = true;
                return 0;
            }
            listed = ended == 0 || fail();
        } else if (connected && !ours) {
            // The user's instance is left as it was found: running, without the document read here.
            QVariant none;
            if (doc != 0 && !app.Invoke(doc, kDocClose, Kind::Call, {}, none))
                ZWT_LOG(1, QStringLiteral("PT-K7: %1 stays open (%2)").arg(m_strDocPath, app.ErrorString()));
            ZWT_LOG(1, QStringLiteral("PT-K7 (process %1) was not started by this program and is left running")
                           .arg(app.ServerProcessId()));
        }
        app.Disconnect();
        if (!listed) {
            ZWT_TRACE_ERROR();
            // One that was started here but never answered is ended too.
            if (ours || !connected)
                QuitApplication();
            return 1;
        }
    }
    m_aSectionNames = names;
    return 0;
}

bool CK7CommandProc::IsStartedHere(const CPtkAutomationClient& app)
{
    return WasStartedHere(app.ServerProcessId());
}

int CK7CommandProc::QuitApplication()
{
    ZWT_TRACE("CK7CommandProc::QuitApplication");
    // Without a runtime folder no instance can have been started here (it would have had no name
    // to listen on), and the failure that brought this run here is told already.
    if (CPtkAutomationClient::TurnLockPath().isEmpty())
        return 0;
    // An instance this program started may serve another run's turn once this one's has ended.
    CK7Turn turn;
    if (turn.Take() != CK7Turn::kTaken)
        return 1;
    // Nothing is started only to be ended: where none runs, there is nothing to end. One that
    // does not answer is waited for: it may be one this program started.
    CPtkAutomationClient app;
    if (const int attached = Attach(app, kRunningOnly); attached != 0) {
        if (attached == kCancelled)
            ZWT_LOG(1, QStringLiteral("PT-K7 is left running: the wait for it was cancelled"));
        if (attached == kCutOff) {
            // Nothing can ask it to quit; one started here is ended by its process.
            const qint64 pid = app.CutOffProcess();
            if (WasStartedHere(pid) && ::kill(pid_t(pid), SIGTERM) == 0) {
                ZWT_LOG(1, QStringLiteral("PT-K7 (process %1), which cannot be reached, is ended").arg(pid));
                return AwaitEnd(app) == 0 ? 0 : 1;
            }
            ZWT_LOG(1, QStringLiteral("PT-K7 (process %1), which cannot be reached, is left running").arg(pid));
        }
        return attached == kCancelled || attached == kCutOff ? 1 : 0;
    }
    // One that the user runs (with documents open or not) is never ended behind their back.
    const qint64 pid = app.ServerProcessId();
    if (!IsStartedHere(app)) {
        const int documents = app.GetObject(kApp, kDocuments);
        int count = -1;
        if (documents == 0 || !app.GetInt(documents, kDocCount, count))
            count = -1;
        ZWT_LOG(1, QStringLiteral("PT-K7 (process %1, open documents: %2) was not started by this program and is left running")
                       .arg(pid)
                       .arg(count < 0 ? QStringLiteral("?") : QString::number(count)));
        return 1;
    }
    if (const int ended = Quit(app); ended != 0) {
        if (ended == kCancelled)
            ZWT_LOG(1, QStringLiteral("PT-K7 is left running: the wait for its end was cancelled"));
        else
            ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

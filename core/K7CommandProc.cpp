#include "core/K7CommandProc.h"

#include "core/K7WaitProgress.h"
#include "core/MessageAlert.h"
#include "core/PTK7DialogService.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "platform/FileReason.h"
#include "platform/PtkAutomationClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QPair>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <csignal>
#include <memory>

namespace {
using Kind = CPtkAutomationClient::Kind;
constexpr int kApp = CPtkAutomationClient::kApplication;
constexpr int kStartAttempts = 5;
constexpr int kStartWaitMs = 5000; // for a started instance to take the name
// How often a wait looks at the instance's lock, the progress window and a cancel; after how long
// a wait for an answer is told.
constexpr int kAnswerSliceMs = 100;
constexpr int kPauseMs = 20;
constexpr int kTellAfterMs = 1000;

// Dispatch ids of the automation interface.
enum : int { kPropVisible = 1, kPropAlerts = 2, kDocuments = 6, kQuit = 12, kDocCount = 3, kDocOpen = 4,
             kDocSections = 4, kDocClose = 5, kSecCount = 4, kSecFirst = 8, kSecNext = 9 };

bool ProcessAlive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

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

// The instances this program started, by process id and start time.
QMutex g_startedMutex;
QSet<QPair<qint64, qulonglong>> g_started;

void RememberStarted(qint64 pid)
{
    QMutexLocker lock(&g_startedMutex);
    g_started.insert({pid, StartTime(pid)});
}

bool WasStartedHere(qint64 pid)
{
    QMutexLocker lock(&g_startedMutex);
    return pid > 0 && g_started.contains({pid, StartTime(pid)});
}

// A wait for PT-K7 while an instance holds its name: for its answer, or for its socket while it
// starts or goes. Only whether it lives decides; how long it takes only decides when the log and
// the progress window say for which process the run waits.
class CAnswerWait {
public:
    // `ending`: the instance was asked to end, and the wait is for it to let go of its name.
    explicit CAnswerWait(const CPtkAutomationClient& app, bool ending = false) : m_app(app), m_ending(ending) {}

    // Asked while an answer is late: true to wait on.
    bool GoOn()
    {
        qint64 holder = 0;
        if (!CPtkAutomationClient::InstanceLives(&holder)) {
            if (m_told)
                ZWT_LOG(1, QStringLiteral("PT-K7: the instance waited for has ended"));
            m_told = false;
            return false; // nothing owns the name: no answer comes any more
        }
        return !Note(holder > 0 ? holder : m_app.ServerProcessId());
    }
    // The attach succeeded: 0.
    int Answered() const
    {
        if (m_told)
            ZWT_LOG(1, QStringLiteral("PT-K7: process %1 answers").arg(m_app.ServerProcessId()));
        return 0;
    }
    // Between two attempts to connect, while an instance lives (`lives`) or one started here
    // takes the name; true when the wait was cancelled.
    bool Pause(bool lives)
    {
        QThread::msleep(kPauseMs);
        qint64 holder = 0;
        if (lives && CPtkAutomationClient::InstanceLives(&holder))
            return Note(holder);
        return IsCancelledNow();
    }
    bool IsCancelled() const { return m_cancelled; }

private:
    // The instance `pid` (0: unknown) does not answer; true when the wait was cancelled.
    bool Note(qint64 pid)
    {
        if (!m_timer.isValid())
            m_timer.start();
        if (!m_told && m_timer.elapsed() >= kTellAfterMs) {
            m_told = true;
            if (m_ending)
                Tell(QStringLiteral("PT-K7: waiting for process %1 to end").arg(pid),
                     QStringLiteral("PT-K7 の終了を待っています..."),
                     pid > 0 ? QStringLiteral("PT-K7（プロセス %1）の終了を待っています...").arg(pid)
                             : QStringLiteral("PT-K7 の終了を待っています..."));
            else
                Tell(pid > 0 ? QStringLiteral("PT-K7: process %1 holds PT-K7 and does not answer; waiting for it").arg(pid)
                             : QStringLiteral("PT-K7: the instance that holds PT-K7 (%1) does not answer; waiting for it")
                                   .arg(CPtkAutomationClient::OwnerLockPath()),
                     QStringLiteral("PT-K7 の応答を待っています..."),
                     pid > 0 ? QStringLiteral("PT-K7（プロセス %1）が応答しません。応答を待っています...").arg(pid)
                             : QStringLiteral("PT-K7 が応答しません。応答を待っています..."));
        }
        return IsCancelledNow();
    }
    // The log line, and the wait's own progress window with its title and text.
    void Tell(const QString& logLine, const QString& title, const QString& text)
    {
        ZWT_LOG(1, logLine);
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
    bool m_told = false, m_cancelled = false;
};

// Asks the instance to end and waits until it has let go of its name, so that nothing the step
// starts next meets it on its way out: 0; 1 when the call failed; kCancelled.
int Quit(CPtkAutomationClient& app)
{
    QVariant none;
    if (!app.Invoke(kApp, kQuit, Kind::Call, {}, none))
        return 1;
    app.Disconnect();
    CAnswerWait wait(app, true);
    while (CPtkAutomationClient::InstanceLives())
        if (wait.Pause(true))
            return CK7CommandProc::kCancelled;
    return 0;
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

qint64 CK7CommandProc::Launch()
{
    const QString program = ApplicationPath();
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("/automation")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        ZWT_LOG(1, QStringLiteral("PT-K7 cannot be started: %1 (%2)")
                       .arg(program, CFileReason::StartFailure(program, process.errorString())));
        return 0;
    }
    RememberStarted(pid);
    return pid;
}

int CK7CommandProc::Attach(CPtkAutomationClient& app, Attaching attaching)
{
    // One that runs already is not used, and none is started beside it.
    if (attaching == kStartOne && CPtkAutomationClient::InstanceLives())
        return 1;
    CAnswerWait wait(app);
    qint64 started = 0;
    QElapsedTimer starting;
    int starts = 0;
    for (;;) {
        if (app.Connect(kAnswerSliceMs, [&wait] { return wait.GoOn(); }))
            return wait.Answered();
        if (wait.IsCancelled())
            return kCancelled;
        // An instance owns the name but takes no call (it is starting, or on its way out), or the
        // one started here has not taken the name yet.
        const bool lives = CPtkAutomationClient::InstanceLives();
        if (lives || (started != 0 && ProcessAlive(started) && starting.elapsed() < kStartWaitMs)) {
            if (wait.Pause(lives))
                return kCancelled;
            continue;
        }
        if (attaching == kRunningOnly || (attaching == kStartOne && starts > 0) || starts == kStartAttempts)
            return 1;
        ++starts;
        started = Launch();
        starting.restart();
    }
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
        if (const int attached = GetApplication(app); attached != 0) {
            if (attached == kCancelled) {
                m_bCancel = true;
                return 0;
            }
            ZWT_TRACE_ERROR();
            ZWT_LOG(1, QStringLiteral("PT-K7 does not answer: %1").arg(app.ErrorString()));
            const QString program = ApplicationPath();
            if (const int error = CFileReason::ExecError(program); error != 0) {
                CK7Turn::EndStep();
                ShowCannotStart(program, CFileReason::Text(error));
            }
            return 1;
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
        return attached == kCancelled ? 1 : 0;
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

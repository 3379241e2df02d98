#include "core/K7CommandProc.h"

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

namespace {
using Kind = CPtkAutomationClient::Kind;
constexpr int kApp = CPtkAutomationClient::kApplication;
constexpr int kStartAttempts = 5;
constexpr int kStartWaitMs = 5000;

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

bool Quit(CPtkAutomationClient& app)
{
    QVariant none;
    return app.Invoke(kApp, kQuit, Kind::Call, {}, none);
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

bool CK7CommandProc::StartInstance(CPtkAutomationClient& app)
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
        return false;
    }
    RememberStarted(pid);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kStartWaitMs) {
        if (app.Connect(1000))
            return true;
        // An instance that ended (another one took the name, or it failed) will never answer.
        if (!ProcessAlive(pid))
            return app.Connect(1000);
        // A shown progress window stays painted while the new instance starts.
        if (CZWTApp* zwt = CZWTApp::Instance(); zwt && zwt->IsProgressShown())
            zwt->IsProgressCancelled();
        QThread::msleep(20);
    }
    return false;
}

void CK7CommandProc::ShowCannotStart(const QString& program, const QString& why)
{
    CMessageAlert(nullptr, 9703, 9702, MessageType::kError, program, why);
}

bool CK7CommandProc::GetApplication(CPtkAutomationClient& app)
{
    if (app.Connect(1000))
        return true;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt)
        if (StartInstance(app))
            return true;
    return false;
}

int CK7CommandProc::CheckOpenDocuments()
{
    ZWT_TRACE("CK7CommandProc::CheckOpenDocuments");
    if (const CK7Turn::Result turn = m_turn.Take(); turn != CK7Turn::kTaken) {
        if (turn == CK7Turn::kCancelled) {
            m_bCancel = true;
            return 0;
        }
        ZWT_TRACE_ERROR();
        return 1;
    }
    for (;;) {
        CPtkAutomationClient app;
        if (!GetApplication(app)) {
            ZWT_TRACE_ERROR();
            ZWT_LOG(1, QStringLiteral("PT-K7 does not answer: %1").arg(app.ErrorString()));
            const QString program = ApplicationPath();
            if (const int error = CFileReason::ExecError(program); error != 0)
                ShowCannotStart(program, CFileReason::Text(error));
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
        const int answer = CPTK7DialogService::Current().AskOpenDocuments(process, count);
        if (answer == CPTK7DialogService::kRetry)
            continue; // the object is let go of and obtained again
        if (answer == CPTK7DialogService::kCancel) {
            m_bCancel = true;
            return 0;
        }
        if (answer == CPTK7DialogService::kNoAnswer) {
            ZWT_TRACE_ERROR();
            return 1;
        }
        if (!Quit(app)) {
            ZWT_TRACE_ERROR();
            return 1;
        }
        return 0;
    }
}

int CK7CommandProc::GetSectionList()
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
        auto fail = [&] {
            ZWT_LOG(1, QStringLiteral("PT-K7: %1").arg(app.ErrorString()));
            return false;
        };
        auto list = [&]() -> bool {
            if (!GetApplication(app))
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
        const bool attached = app.IsConnected();
        if (listed && ours)
            listed = Quit(app) || fail();
        else if (attached && !ours) {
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
            if (ours || !attached)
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
    // An instance this program started may serve another run's turn once this one's has ended.
    CK7Turn turn;
    if (turn.Take() != CK7Turn::kTaken)
        return 1;
    // Nothing is started only to be ended: where none runs, there is nothing to end.
    CPtkAutomationClient app;
    if (!app.Connect(1000))
        return 0;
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
    if (!Quit(app)) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

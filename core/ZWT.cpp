#include "core/ZWT.h"

#include "core/FileOwnerCheck.h"
#include "core/HeadlessServices.h"
#include "core/InterruptedStatus.h"
#include "core/MessageAlert.h"
#include "core/ProgressWindow.h"
#include "core/RunFileCheck.h"
#include "core/StatusText.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "engine/E60_Execution.h"
#include "engine/E66_CreateDocFile.h"
#include "model/KSX.h"
#include "model/M08_Execution.h"
#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "platform/ResolvedPath.h"
#include "platform/TerminationSignals.h"
#include "platform/TextTemplate.h"
#include "platform/WorkFolder.h"
#include "prepare/E01_CheckExportFile.h"
#include "prepare/E01_ConvertRTG2KSX.h"
#include "prepare/E13_CheckFileExisting.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
CZWTApp* g_app = nullptr;

const QString kStartLine = QStringLiteral("★★★ ZWT 起動開始 ★★★");
const QString kEndLine = QStringLiteral("★★★ ZWT 起動終了 ★★★");
const QString kOpenTitle = QStringLiteral("ファイルを開く");
const QString kOpenText = QStringLiteral("ファイルを開いています...");

// Texts that look like an option ("/x", "/abc:...") but are none of ours. A file of that
// name is still taken as the style sheet, since "/" also begins an absolute path.
bool LooksLikeOption(const QString& arg)
{
    static const QRegularExpression re(QStringLiteral("^/[A-Za-z]{1,5}(:.*)?$"));
    return re.match(arg).hasMatch() && !QFileInfo::exists(arg);
}

constexpr int kMsgRunning = 1024;
constexpr int kMsgStatusRemoved = 1090;
constexpr int kMsgStatusLeftEmpty = 1091;
constexpr int kMsgNoStatusKept = 1094;

// Lets a terminating signal held since the status file was taken through as its scope ends.
struct SignalsReleasedAtEnd {
    SignalsReleasedAtEnd() = default;
    SignalsReleasedAtEnd(const SignalsReleasedAtEnd&) = delete;
    SignalsReleasedAtEnd& operator=(const SignalsReleasedAtEnd&) = delete;
    ~SignalsReleasedAtEnd() { CTerminationSignals::Release(); }
};

// 0 when the status file at `path` can be written where the system puts it ("lw/../log" after a
// linked folder is the link target's sibling, not the folder the text names); else 1 with `path`
// put aside and message 1004 shown.
int RefuseUnwritableStatus(QString& path)
{
    const QFileInfo info(CResolvedPath::Of(path));
    const QFileInfo folder(CResolvedPath::FolderOf(path));
    const bool writable = info.exists() ? info.isWritable() : folder.isWritable();
    if (writable && folder.isDir())
        return 0;
    const QString refused = std::exchange(path, QString());
    CMessageAlert alert(nullptr, 1004, 1001, MessageType::kError, refused);
    ZWT_LOG(1, alert.m_strText);
    return 1;
}

QString StripQuotes(QString text)
{
    if (text.startsWith(u'"'))
        text.remove(0, 1);
    if (text.endsWith(u'"'))
        text.chop(1);
    return text;
}

// The window's file-error box for a trace log that cannot be written (the log says it once per
// file). It is shown from the event loop: never from a worker thread, nor inside the code that was
// logging, where the box's own event loop could run into a half-done change.
void ShowLogFileError(const QString& path, const QString& reason)
{
    if (QCoreApplication* qapp = QCoreApplication::instance())
        QMetaObject::invokeMethod(qapp, [path, reason] { CMessageAlert::ShowFileError(path, reason); },
                                  Qt::QueuedConnection);
}
} // namespace

CZWTApp::CZWTApp(const QString& programFolder)
    : m_pINI(std::make_unique<CZWTINI>(programFolder)), m_services(std::make_unique<CHeadlessServices>())
{
    g_app = this;
    CFileOwnerCheck::InstallWriterCheck(*this); // every write asks who owns its file
    // The run settings come from the open style sheet's input files and execution section.
    m_runParameterSource = [this](SAutoRunParameters& p) {
        const CKSX* doc = m_pDocument.get();
        if (!doc)
            return 1;
        const CM08_Execution& ex = *doc->m_pExecution;
        p.nInputFiles = int(doc->m_pFileProcess->m_pOrgDB->m_aOrder.size());
        p.bOutputTable = ex.m_pOutputTable->m_nOutput != 0;
        p.strOutputTableFile = ex.m_pOutputTable->m_strFName;
        p.bOutputText = ex.m_pOutputText->m_nOutput != 0;
        p.strOutputTextFile = ex.m_pOutputText->m_strFName;
        p.bOutputDoc = ex.m_pOutputDoc->m_nOutput != 0;
        p.strOutputDocFile = ex.m_pOutputDoc->m_strFName;
        p.strTemplateFile = ex.m_pTemplateDoc->GetFName();
        p.strTemplateSection = ex.m_pTemplateDoc->GetSection();
        for (const auto& entry : ex.m_aIntermediate) {
            if (entry->m_nKind >= 0 && entry->m_nKind < 3) {
                p.bIntermediate[entry->m_nKind] = entry->m_nOutput == 1;
                p.strIntermediateFile[entry->m_nKind] = entry->m_strFName;
            }
        }
        return 0;
    };
}

CZWTApp::~CZWTApp()
{
    m_pProgress.reset();
    if (m_services)
        m_services->DestroyMainFrame(); // the window shows the document: it goes first
    m_pDocument.reset();
    if (g_app == this) {
        g_app = nullptr;
        CFileOwnerCheck::RemoveWriterCheck();
    }
}

CZWTApp* CZWTApp::Instance() { return g_app; }

void CZWTApp::SetServices(std::unique_ptr<CUiServices> services) { m_services = std::move(services); }

bool CZWTApp::IsAutoCommandLine(const QStringList& args)
{
    // The switches match without regard to case, as on the system the design comes from; the
    // first argument must still be the switch itself.
    return !args.isEmpty() && args.first().compare(QStringLiteral("/auto"), Qt::CaseInsensitive) == 0;
}

// ---- start-up and end ----

bool CZWTApp::InitInstance()
{
    const bool automatic = IsAutoCommandLine(m_args);
    auto fail = [&] {
        if (automatic && m_nRunFailed == 0)
            m_nRunFailed = 1; // a start-up that did not run is a failed run
        if (m_bStatusHeld)
            ReleaseStatusFile(); // the held message, or nothing, replaces an older run's text
        return false;
    };
    if (automatic && TakeStatusFile() != 0)
        return fail();
    // A trace log that cannot be written: the window says so in a box; automatic mode keeps
    // standard error.
    if (!automatic)
        CTraceLog::SetFileErrorHandler(ShowLogFileError);
    if (InitIniFile())
        return fail();

    // Nothing machine-wide is taken here: instances find each other through the user's own
    // runtime folder (the main window's instance registry), so other accounts never meet them.
    ResetDocument();
    ReadVersion();
    ZWT_LOG(1, kStartLine);
    m_recentFiles.ReadList();

    m_bOpenCancelled = false;
    m_bHandedOver = false;
    const int ok = automatic ? ExecZWT_Execution() : ExecZWT_Setting();
    if (!ok) {
        // The user's cancel of the opening ends the program too, and so does a file handed to the
        // window that shows it; neither is an error.
        ZWT_LOG(1, m_bOpenCancelled ? QStringLiteral("CZWTApp::InitInstance() ファイルを開く処理は取り消されました")
                   : m_bHandedOver  ? QStringLiteral("CZWTApp::InitInstance() ファイルを表示しているウィンドウに渡しました")
                                    : QStringLiteral("CZWTApp::InitInstance() [ERROR]"));
        ZWT_LOG(1, kEndLine);
        return fail();
    }
    ZWT_LOG(1, kEndLine);
    return true;
}

int CZWTApp::ExitInstance()
{
    m_pProgress.reset();
    // The window and its views show the document: they go before it.
    Services().DestroyMainFrame();
    if (m_bLeaveRunToExit)
        (void)m_pDocument.release(); // its records go with the process
    m_pDocument.reset();
    CWorkFolder::RemoveOwn();
    DropStatusClaim(); // no message follows
    CTraceLog::Close();
    CTraceLog::SetFileErrorHandler(nullptr);
    CTerminationSignals::Release(); // a signal still held ends the program by that signal
    return m_nRunFailed != 0 ? 101 : 100;
}

bool CZWTApp::InitIniFile()
{
    // A settings file the system does not let us reach is there: ReadINI names the reason.
    if (!QFileInfo::exists(m_pINI->GetIniPath()) && CFileReason::ReachError(m_pINI->GetIniPath()) == 0) {
        CMessageAlert alert(nullptr, 239, 238, MessageType::kError, m_pINI->GetIniPath());
        return true;
    }
    if (m_pINI->ReadINI() != 0)
        return true;
    CTraceLog::Configure(m_pINI->GetLogFName(), m_pINI->GetLogLevel());
    for (const QString& note : m_pINI->ReadNotes())
        ZWT_LOG(1, note);
    // Working copies left by a run that was killed.
    CWorkFolder::RemoveStale(m_pINI->MakeAbsolutePath(m_pINI->GetUsrFolder()));
    return false;
}

void CZWTApp::ReadVersion()
{
    m_strVersion.clear();
    if (!QCoreApplication::instance())
        return;
    // The version text is written by the build into a file beside the executable.
    const QString exe = QCoreApplication::applicationFilePath();
    QFile file(QFileInfo(exe).absolutePath() + QStringLiteral("/zwt.version"));
    if (file.open(QIODevice::ReadOnly))
        m_strVersion = QString::fromUtf8(file.readAll()).trimmed();
    const QFileInfo program(exe);
    if (program.exists())
        m_strVersion = FillVersion(m_strVersion, program.lastModified());
}

QString CZWTApp::FillVersion(const QString& version, const QDateTime& lastWrite)
{
    const QDate d = lastWrite.toLocalTime().date();
    return TextTemplate::ReplaceTokens(version, {{QStringLiteral("%yyyy%"), QString::asprintf("%04d", d.year())},
                                                 {QStringLiteral("%mmdd%"), QString::asprintf("%02d%02d", d.month(), d.day())}});
}

// ---- interactive mode ----

int CZWTApp::ExecZWT_Setting()
{
    ZWT_TRACE("CZWTApp::ExecZWT_Setting");
    struct CloseAtEnd {
        CZWTApp* app;
        ~CloseAtEnd() { app->CloseProgress(); }
    } closeAtEnd{this};

    const QString arg = m_args.join(u' ');
    const QString path = StripQuotes(arg);
    // Another instance that shows this file comes forward instead, and this one ends before it
    // builds a window of its own (which would stand empty behind a box naming a window that does
    // not answer).
    if (!arg.isEmpty() && Services().BringInstanceForward(path)) {
        m_bHandedOver = true; // no error: the file is where it is shown
        return 0;
    }
    if (!Services().CreateMainFrame()) {
        ZWT_TRACE_ERROR();
        return 0;
    }
    if (arg.isEmpty()) {
        Services().SetFrameTitle(QString());
        return 1;
    }
    const int dot = path.lastIndexOf(u'.');
    const bool isRtg = dot > path.lastIndexOf(u'/') && path.mid(dot) == QStringLiteral(".rtg");
    if (isRtg) {
        const int result = OpenRTGFile(path);
        if (result == 1)
            ZWT_TRACE_ERROR();
        m_bOpenCancelled = result == 2;
        if (result != 0)
            return 0;
    } else {
        ShowProgress(kOpenTitle, kOpenText, 0, 12, 1);
        const int opened = OpenKSX(path);
        if (opened == 1) {
            ZWT_TRACE_ERROR();
            return 0;
        }
        if (opened == 2 || IsProgressCancelled() || !m_pDocument) {
            m_bOpenCancelled = true;
            return 0;
        }
        AddToRecentFileList(path);
    }
    Services().SetFrameTitle(path);
    Services().ResetViews();
    return 1;
}

int CZWTApp::OpenRTGFile(const QString& rtgPath)
{
    ZWT_TRACE("CZWTApp::OpenRTGFile");
    ShowProgress(kOpenTitle, kOpenText, 0, 13, 1);
    QString ksxPath;
    {
        CE01_ConvertRTG2KSX convert(rtgPath);
        if (convert.SetKSXFName() != 0 || convert.ExecProc() != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
        if (convert.IsCancelled() || StepProgress())
            return 2;
        ksxPath = convert.GetKSXFName();
    }
    if (const int opened = OpenKSX(ksxPath); opened != 0) {
        if (opened == 2)
            return 2;
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (IsProgressCancelled() || !m_pDocument)
        return 2;
    // The working file is only where the conversion left it: the first save asks for a name.
    m_pDocument->m_strPathName.clear();
    m_pDocument->m_bModified = true;
    return 0;
}

int CZWTApp::GetMaxUntitledNumber() const { return m_services->GetMaxUntitledNumber(); }

void CZWTApp::AddToRecentFileList(const QString& path) { m_recentFiles.Add(path); }

void CZWTApp::OnAppAbout() { Services().ShowAboutBox(m_strVersion); }

// ---- automatic mode ----

int CZWTApp::ExecZWT_Execution()
{
    ZWT_TRACE("CZWTApp::ExecZWT_Execution");
    const int shownBefore = CMessageAlert::ShownCount();
    m_bAutoMode = true;
    int result = SetAutoParameter();
    if (result == 0) {
        ArmStatusFile();
        result = OpenKSX(m_strKSXFile);
    }
    if (result == 0 && (!m_pDocument || !m_bAutoMode))
        result = 1; // the open did not leave a document to run
    if (result == 0)
        result = CheckAutoParameter();
    if (result == 0)
        result = CRunFileCheck(*this).CheckOutputs();
    // Locked before the probe, so that no other run writes a file while the probe tries it.
    if (result == 0)
        result = LockOutputs();
    if (result == 0) {
        CE01_CheckExportFile check;
        result = check.CheckExecution();
    }
    if (result == 0) {
        ZWT_LOG(1, QStringLiteral("★★★ 一括実行開始 ★★★"));
        auto execution = std::make_unique<CE60_Execution>(0);
        result = execution->ExecProc();
        if (result == CE60_Execution::kCancelled) {
            // The user's cancel at the layout application's question (a display is there): no end
            // line, and the status says which file was not made and why.
            const CE66_CreateDocFile* step = execution->m_pCreateDocFile;
            CMessageAlert(nullptr, 9704, 9700, MessageType::kWarning, step ? step->m_strOutputDocPath : QString());
        } else {
            ZWT_LOG(1, result == 0 ? QStringLiteral("★★★ 一括実行正常終了 ★★★") : QStringLiteral("★★★ 一括実行異常終了 ★★★"));
        }
        if (m_bLeaveRunToExit)
            (void)execution.release(); // every file is written and closed; the exit frees the memory
    }
    m_outputLocks.Unlock();
    if (result != 0 && result != CE60_Execution::kCancelled) {
        ZWT_TRACE_ERROR();
        // A failed run always says so, even when the step that failed had no message of its own.
        if (CMessageAlert::ShownCount() == shownBefore)
            CMessageAlert(nullptr, 1023, 277, MessageType::kError, m_strKSXFile);
    }
    m_nRunFailed = result;
    // The run's end replaces the text that says it is under way; a status file that cannot take
    // it fails the run.
    if (m_bStatusHeld && ReleaseStatusFile() != 0 && m_nRunFailed == 0)
        m_nRunFailed = 1;
    // A cancelled run ends 101 without being logged as an error.
    return m_nRunFailed == 0 || m_nRunFailed == CE60_Execution::kCancelled ? 1 : 0;
}

int CZWTApp::ParseAutoArguments(const QStringList& args, QString* badArgument)
{
    m_aInputFiles.clear();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&](const char* prefix, QString* target) {
            if (!arg.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                return false;
            *target = arg.mid(3);
            if (target->isEmpty() && badArgument->isEmpty())
                *badArgument = arg;
            return true;
        };
        QString input;
        if (value("/i:", &input)) {
            if (!input.isEmpty())
                m_aInputFiles.append(input);
        } else if (value("/o:", &m_strOutputFile) || value("/t:", &m_strTableFile) || value("/s:", &m_strStatusFile)) {
        } else if (arg.compare(QStringLiteral("/v"), Qt::CaseInsensitive) == 0) {
        } else if (LooksLikeOption(arg)) {
            if (badArgument->isEmpty())
                *badArgument = arg;
        } else {
            m_strKSXFile = arg;
        }
    }
    return badArgument->isEmpty() ? 0 : 1;
}

// The status file named by "/s:" must be a file this run can write and none of the files it reads
// or writes; nothing in it changes here. 0, or 1 with the status file put aside and the message
// shown.
int CZWTApp::CheckStatusPath()
{
    if (m_strStatusFile.isEmpty())
        return 0;
    const QString path = m_strStatusFile;
    if (RefuseUnwritableStatus(m_strStatusFile) != 0)
        return 1;
    // A collision's message must not reach the file it names: an input, an output (the earlier
    // output stays whole) or one of the installation's files keeps its bytes, and the refusal goes
    // to standard error and the log.
    m_strStatusFile.clear();
    const CRunFileCheck files(*this);
    const int refused = files.CheckStatusFile(path);
    m_strStatusFile = refused != 0 ? QString() : path;
    return refused;
}

// Once the status file is taken, before anything that may not come back (settings or a style sheet
// on a mount that stalled, a style sheet that is a fifo nobody writes): the status file is claimed,
// and a signal from here on writes message 1009 into it (CInterruptedStatus), or removes it where
// it is empty and cannot take the text, so that a run ended while it waits leaves neither an
// earlier run's text nor an empty file. The file keeps its bytes until the style sheet's files are
// known too (ClaimStatusForTheRun); until then a signal writes only over what may be a status
// (CStatusText), never over a file of another kind that may be one of the style sheet's inputs. A
// claim refused for what stands at the lock's name holds the file itself, which takes the signal's
// text as it takes the refusal. Armed once.
void CZWTApp::ArmStatusFile()
{
    if (m_strStatusFile.isEmpty() || m_bStatusArmed)
        return;
    m_bStatusArmed = true;
    QString why;
    if (ClaimStatusFile(&why) == 0 || m_pStatusClaim)
        CInterruptedStatus::Arm(m_strStatusFile, m_strKSXFile, nullptr, false); // the style sheet's files come later
}

// The status file is none of the run's to write (it collides with a file of the run): nothing
// is written into it, by the run or a signal.
void CZWTApp::DropStatusClaim()
{
    CInterruptedStatus::Disarm();
    m_pStatusClaim.reset();
    m_bStatusArmed = false;
    m_bStatusRefused = false;
    m_strStatusRefusal.clear();
}

// Before the run has compared its status file with its style sheet's files, its message goes only
// over what may be a status (CStatusText): any other file, which may be one of them named by
// mistake, keeps its bytes, and message 1094 says so on standard error and in the log. 0 when the
// message may be written; 1 with the status file put aside.
int CZWTApp::KeepWhatIsNoStatus()
{
    if (m_strStatusFile.isEmpty() || CStatusText::Examine(m_strStatusFile).mayBeAStatus)
        return 0;
    const QString path = std::exchange(m_strStatusFile, QString());
    CMessageAlert(nullptr, kMsgNoStatusKept, 1001, MessageType::kError, path);
    return 1;
}

// Once the style sheet's files are known (before its inputs are read, which may take long), the
// status file is compared with all of them and then says that the run is under way, until the
// run's end replaces that text (ReleaseStatusFile) or a signal that ends the run leaves its own.
// A status file that is refused keeps its bytes; one that cannot take the text fails the run here,
// before anything is read or written.
int CZWTApp::ClaimStatusForTheRun()
{
    // A signal held since the status file was taken ends the run once the file holds its text.
    const SignalsReleasedAtEnd release;
    if (!m_bAutoMode || m_strStatusFile.isEmpty())
        return 0;
    if (CheckStatusPath() != 0) {
        DropStatusClaim();
        return 1;
    }
    // Refused for what stands at its lock's name (named as message 1011 names it), or by the
    // system, the claim fails the run as a failed write does.
    QString why;
    if (ClaimStatusFile(&why) == 0 && CInterruptedStatus::Arm(m_strStatusFile, m_strKSXFile, &why) == 0) {
        // A signal meanwhile waits until the text is in place, then leaves its own.
        const CTerminationSignals::Holdback holdback;
        if (WriteStatus(RunningStatusText(), &why) == 0) {
            m_bStatusRunning = true;
            return 0;
        }
    }
    CInterruptedStatus::Disarm();
    ZWT_LOG(1, QStringLiteral("CZWTApp::ClaimStatusForTheRun() [ERROR] %1: %2").arg(m_strStatusFile, why));
    return RefuseStatusFile(why);
}

QString CZWTApp::RunningStatusText() const
{
    const QString started = m_runStarted.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    return TextTemplate::ReplaceTokens(CStringTable::Load(kMsgRunning),
                                       {{QStringLiteral("XXXX"), QString::number(QCoreApplication::applicationPid())},
                                        {QStringLiteral("YYYY"), started},
                                        {QStringLiteral("ZZZZ"), m_strKSXFile}}) +
           QStringLiteral("\r\n");
}

// The status file cannot take the text it must hold: message 1004 with the reason goes to standard
// error and the log and, where the file can still be written where it stands (and nobody else
// owns it), into it, so that it neither says that the run goes on nor keeps an older run's text.
// Where not even that can be written, the run's own status file is left empty, which reads as a
// success: it is removed (RemoveEmptyStatusFile). Always 1.
int CZWTApp::RefuseStatusFile(const QString& why)
{
    const QString path = std::exchange(m_strStatusFile, QString());
    const CMessageAlert alert(nullptr, 1004, 1001, MessageType::kError, path + QStringLiteral("\r\n") + why);
    if (QString again; CFileWriter::WriteInPlace(path, CStatusText::Bytes(alert.m_strText + QStringLiteral("\r\n")), &again) != 0) {
        ZWT_LOG(1, QStringLiteral("CZWTApp::RefuseStatusFile() [ERROR] %1: %2").arg(path, again));
        if (m_pStatusClaim)
            RemoveEmptyStatusFile(path);
    }
    DropStatusClaim();
    return 1;
}

// A status file that this failed run holds (compared with every file of the run and claimed) and
// that holds nothing would tell a caller that the run succeeded. It is removed, which needs no free
// block, and message 1090 says so on standard error and in the log; where it cannot be removed,
// message 1091 names it with the system's reason. A file that holds text, or is gone, stays as it is.
void CZWTApp::RemoveEmptyStatusFile(const QString& path)
{
    const QByteArray target = QFile::encodeName(CFileWriter::Target(path));
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
        return;
    if (::unlink(target.constData()) == 0) {
        CMessageAlert(nullptr, kMsgStatusRemoved, 1001, MessageType::kError, path);
        return;
    }
    const int error = errno;
    CMessageAlert(nullptr, kMsgStatusLeftEmpty, 1001, MessageType::kError, path, CFileCalls::Reason(error));
}

// Held from before the style sheet is read (ArmStatusFile) to the end of the run, so that each
// message written into it is the run's own, also where the claim is the status file itself (a
// folder that takes no new file). 0, or 1 with the refusal in *why.
int CZWTApp::ClaimStatusFile(QString* why)
{
    // Asked once: a refusal stays the refusal until RefuseStatusFile has acted on it.
    if (m_bStatusRefused) {
        *why = m_strStatusRefusal;
        return 1;
    }
    if (m_pStatusClaim)
        return 0;
    auto owners = std::make_unique<CFileOwnerCheck>(*this, CFileOwnerCheck::Writer::kRun);
    owners->SetRefusalText(why);
    if (owners->ClaimInPlace(m_strStatusFile) != 0) {
        // Refused, yet the file itself is held (what stands at the lock's name is no other run's
        // lock): RefuseStatusFile writes the refusal there, or removes the file left empty.
        owners->SetRefusalText(nullptr);
        if (owners->IsClaimedItself())
            m_pStatusClaim = std::move(owners);
        m_bStatusRefused = true;
        m_strStatusRefusal = *why;
        return 1;
    }
    owners->SetRefusalText(nullptr);
    m_pStatusClaim = std::move(owners);
    return 0;
}

int CZWTApp::WriteStatus(const QString& text, QString* why)
{
    const QByteArray bytes = CStatusText::Bytes(text);
    // Emptied where it stands: one cut, which a killed run cannot leave half done, and no new file.
    if ((m_pStatusClaim && m_pStatusClaim->IsClaimedItself()) || (bytes.isEmpty() && QFileInfo::exists(m_strStatusFile)))
        return CFileWriter::WriteInPlace(m_strStatusFile, bytes, why);
    return CFileWriter::WriteWholeOrInPlace(m_strStatusFile, bytes, why);
}

int CZWTApp::LockOutputs() { return m_outputLocks.Lock(CRunFileCheck(*this)); }

// The run's end: the last message held (the first cause kept), or nothing after a success,
// replaces the text that says the run is under way; where the run ended before it claimed the
// status file, the file is first compared with the files known by then, and the message replaces
// an older run's text. A failed run that held no message still says so. A signal that comes while
// the end is written finds the end's text in place.
int CZWTApp::ReleaseStatusFile()
{
    const SignalsReleasedAtEnd release;
    m_bStatusHeld = false;
    QString held = std::exchange(m_strHeldStatus, QString());
    if (!m_bStatusRunning && (CheckStatusPath() != 0 || KeepWhatIsNoStatus() != 0)) {
        DropStatusClaim();
        return 1;
    }
    if (m_strStatusFile.isEmpty())
        return 0;
    if (held.isEmpty() && m_nRunFailed != 0)
        held = TextTemplate::ReplaceTokens(CStringTable::Load(1023), {{QStringLiteral("XXXX"), m_strKSXFile}}) +
               QStringLiteral("\r\n");
    QString why;
    int written = ClaimStatusFile(&why);
    if (written == 0) {
        const CTerminationSignals::Holdback holdback;
        CInterruptedStatus::Disarm();
        written = WriteStatus(held, &why);
    }
    if (written == 0)
        return 0;
    CInterruptedStatus::Disarm();
    ZWT_LOG(1, QStringLiteral("CZWTApp::ReleaseStatusFile() [ERROR] %1: %2").arg(m_strStatusFile, why));
    return RefuseStatusFile(why);
}

// The status file is taken before anything else can fail (the settings file included), so no
// failure leaves an older run's text in it: its messages are held from here on, as in
// SetAutoParameter, and a start-up that stops releases them. Only its place is checked here: the
// files it must not be, and their owners, once the settings name the installation's files and the
// log that records a refusal, still before anything is written into it. It is claimed and armed
// here, before anything can wait (settings or a style sheet on a mount that stalled).
int CZWTApp::TakeStatusFile()
{
    m_bAutoMode = true;
    QString bad;
    ParseAutoArguments(m_args, &bad);
    if (!m_strStatusFile.isEmpty() && RefuseUnwritableStatus(m_strStatusFile) != 0)
        return 1;
    // Until the claim puts the run's own text there (or its failure), a signal would leave an
    // older run's text, or an empty file that reads as a success: it waits until then, as long as
    // the run works its way there; one that cannot wait leaves 1009 (ArmStatusFile). Without a
    // status file it has nothing to wait for.
    if (!m_strStatusFile.isEmpty())
        CTerminationSignals::Hold();
    else
        CTerminationSignals::Release();
    m_bStatusHeld = true;
    ArmStatusFile();
    return 0;
}

int CZWTApp::SetAutoParameter()
{
    ZWT_TRACE("CZWTApp::SetAutoParameter");
    if (m_args.size() <= 1) {
        CMessageAlert alert(nullptr, 366, 365, MessageType::kError);
        ZWT_TRACE_ERROR();
        return 1;
    }
    QString bad;
    ParseAutoArguments(m_args, &bad);
    // Checked first against the files known so far; its text is held until the style sheet's
    // files are known too, so the status file never overwrites one of them. A status file refused
    // here is none of the run's: a signal leaves nothing in it either.
    if (CheckStatusPath() != 0) {
        DropStatusClaim();
        ZWT_TRACE_ERROR();
        return 1;
    }
    m_bStatusHeld = true;
    auto fail = [&](int text, int caption, const QString& x) {
        CMessageAlert alert(nullptr, text, caption, MessageType::kError, x);
        ZWT_TRACE_ERROR();
        ReleaseStatusFile();
        return 1;
    };
    if (!bad.isEmpty())
        return fail(1002, 1001, bad);
    if (m_strKSXFile.isEmpty())
        return fail(366, 365, QString());
    return 0;
}

int CZWTApp::CheckAutoParameter()
{
    SAutoRunParameters params;
    if (!m_runParameterSource || m_runParameterSource(params) != 0) {
        ZWT_TRACE("CZWTApp::CheckAutoParameter");
        ZWT_LOG(1, QStringLiteral("CZWTApp::CheckAutoParameter() 実行設定を読み込めません"));
        ZWT_TRACE_ERROR();
        return 1;
    }
    return CheckAutoParameter(params);
}

namespace {
// An output named by blanks only would be a file of blanks in the program folder: no name either.
bool IsBlank(const QString& name) { return name.trimmed().isEmpty(); }
} // namespace

int CZWTApp::CheckAutoParameter(const SAutoRunParameters& p)
{
    ZWT_TRACE("CZWTApp::CheckAutoParameter");
    auto fail = [&](int text, int caption) {
        CMessageAlert alert(nullptr, text, caption, MessageType::kError);
        ZWT_TRACE_ERROR();
        return 1;
    };
    if (p.nInputFiles <= 0)
        return fail(354, 353);
    if (!p.bOutputTable && !p.bOutputText && !p.bOutputDoc)
        return fail(384, 383);
    if (p.bOutputTable && IsBlank(p.strOutputTableFile))
        return fail(1021, 1020);
    if (p.bOutputText && IsBlank(p.strOutputTextFile))
        return fail(356, 355);
    if (p.bOutputDoc) {
        if (IsBlank(p.strOutputDocFile))
            return fail(358, 357);
        if (p.strTemplateFile.isEmpty())
            return fail(360, 359);
        if (p.strTemplateSection.isEmpty())
            return fail(362, 361);
    }
    for (short kind = 0; kind < 3; ++kind) {
        if (p.bIntermediate[kind] && CE01_CheckExportFile::CheckIntermediateName(kind, p.strIntermediateFile[kind]) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

// ---- the document ----

void CZWTApp::DropDocument()
{
    if (m_pDocument && m_services)
        m_services->ReleaseDocument(m_pDocument.get());
    m_pDocument.reset();
}

void CZWTApp::ResetDocument()
{
    DropDocument();
    m_pDocument = std::make_unique<CKSX>();
    m_bAutoMode = false;
    m_aInputFiles.clear();
    m_strOutputFile.clear();
    m_strTableFile.clear();
    // A failed open in automatic mode resets the document; its held message still goes out.
    if (!m_bStatusHeld)
        m_strStatusFile.clear();
    m_nRunFailed = 0;
}

void CZWTApp::CloseKSX()
{
    DropDocument();
    ResetDocument();
}

std::unique_ptr<CKSX> CZWTApp::TakeDocument() { return std::move(m_pDocument); }

void CZWTApp::PutBackDocument(std::unique_ptr<CKSX> document)
{
    DropDocument();
    m_pDocument = std::move(document);
}

int CZWTApp::OpenKSX(const QString& path)
{
    ZWT_TRACE("CZWTApp::OpenKSX");
    DropDocument();
    if (StepProgress() || StepProgress())
        return 0;

    m_pDocument = std::make_unique<CKSX>(path);
    // A file that is missing or cannot be read is reported by the open, with the system's reason.
    const int opened = m_pDocument->Open();
    if (opened == CKSX::kFailed) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (opened == CKSX::kCancelled) {
        // Nothing half-read stays current. An automatic run cannot go on without its style sheet.
        DropDocument();
        m_pDocument = std::make_unique<CKSX>();
        if (m_bAutoMode) {
            ZWT_TRACE_ERROR();
            return 1;
        }
        return 0;
    }
    // ---- the command line's files replace the style sheet's own, once the whole file is read,
    // whether or not it has an "execution" element ----
    if (m_pDocument->m_pFileProcess->m_pOrgDB->SetCommandLineParameter() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    m_pDocument->m_pExecution->SetCommandLineParameter();
    // ---- end of the command line's part ----
    if (ClaimStatusForTheRun() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    if (StepProgress())
        return 0;
    CE13_CheckFileExisting check;
    if (const int checked = check.ExecProc(); checked != 0) {
        ResetDocument();
        if (checked == CE13_CheckFileExisting::kCancelled)
            return 2;
        ZWT_TRACE_ERROR();
        return 1;
    }
    // The stages of reading the databases, the sample database and the conversion tables;
    // each shows its text and steps the bars.
    static const char16_t* const kStages[] = {
        nullptr, // input databases
        u"サンプルDBファイルを読み込んでいます...",
        u"サンプル文書ファイルの使用セクションを読み込んでいます...",
        u"スタイル文自動生成用サンプル文書ファイルの使用セクションを読み込んでいます...",
        u"ソート用変換テーブルを読み込んでいます...",
        u"列加工用変換テーブルを読み込んでいます...",
        u"テスト実行用テンプレートファイルの使用セクションを読み込んでいます...",
        u"テンプレートファイルの使用セクションを読み込んでいます...",
    };
    for (const char16_t* stage : kStages) {
        if (StepProgress())
            return 0;
        if (!stage) {
            // ---- input databases: read and check every file; a refused file fails an automatic run ----
            if (m_pDocument->m_pFileProcess->m_pOrgDB->LoadOrgDB(0) != 0 && m_bAutoMode) {
                ZWT_TRACE_ERROR();
                return 1;
            }
            // ---- end of the input databases' part ----
        } else if (stage == kStages[1]) {
            // ---- sample database: a named file replaces the stored sample records; a bad file
            // was reported and leaves them as they were, the opening goes on ----
            SetProgress(QString::fromUtf16(stage), 0, 1, 1);
            CM0103_SampleDB& sampleDB = *m_pDocument->m_pFileProcess->m_pSampleDB;
            if (!sampleDB.GetFName().isEmpty())
                sampleDB.CvtSampleDBFile2KSX();
            if (StepSubProgress())
                return 0;
            // ---- end of the sample database's part ----
        } else if (stage == kStages[4]) { // the sort keys' conversion tables
            if (LoadSortTables() != 0) {
                ZWT_TRACE_ERROR();
                return 1;
            }
            if (IsProgressCancelled())
                return 0;
        } else if (stage == kStages[5]) { // the processed columns' conversion tables
            if (LoadTextProcessTables() != 0) {
                ZWT_TRACE_ERROR();
                return 1;
            }
            if (IsProgressCancelled())
                return 0;
        } else {
            SetProgress(QString::fromUtf16(stage), 0, 1, 1);
            if (StepSubProgress())
                return 0;
        }
    }
    StepProgress();
    return 0;
}

// The sort keys' conversion tables into the document's cache, one step per key. A table that
// fails stays in its key (it was reported) and fails the run's table check; an automatic run
// cannot go on with it, so there the open fails. 1 then, else 0.
int CZWTApp::LoadSortTables()
{
    CM03_SortKeys& keys = *m_pDocument->m_pSortKeys;
    SetProgress(QStringLiteral("ソート用変換テーブルを読み込んでいます..."), 0, keys.GetCount(), 1);
    int failed = 0;
    for (const auto& key : keys.m_aField) {
        failed += key->LoadTables();
        if (StepSubProgress())
            break;
    }
    return failed > 0 && m_bAutoMode ? 1 : 0;
}

// The processed columns' conversion tables, after the sort keys' and like them: one step per
// processed column; a table that fails stays in its column, and fails an automatic open.
int CZWTApp::LoadTextProcessTables()
{
    CM04_TextProcess& process = *m_pDocument->m_pTextProcess;
    SetProgress(QStringLiteral("列加工用変換テーブルを読み込んでいます..."), 0, process.GetCount(), 1);
    int failed = 0;
    for (const auto& field : process.m_aNewField) {
        failed += field->m_pConversionTable->LoadTables();
        if (StepSubProgress())
            break;
    }
    return failed > 0 && m_bAutoMode ? 1 : 0;
}

// ---- progress ----

void CZWTApp::ShowProgress(const QString& title, const QString& text, int lower, int upper, int step)
{
    if (m_bAutoMode || m_pProgress)
        return;
    m_pProgress = Services().CreateProgress(title, text, lower, upper, step);
}

void CZWTApp::SetProgress(const QString& text, int lower, int upper, int step)
{
    if (m_pProgress)
        m_pProgress->SetSub(text, lower, upper, step);
}

bool CZWTApp::IsProgressShown() const { return m_pProgress && m_services && m_services->IsInteractive(); }

bool CZWTApp::StepProgress()
{
    if (!m_pProgress)
        return false;
    m_pProgress->Pump();
    if (!m_pProgress->IsCancelled())
        m_pProgress->StepMain();
    return m_pProgress->IsCancelled();
}

bool CZWTApp::StepSubProgress()
{
    if (!m_pProgress)
        return false;
    m_pProgress->Pump();
    if (!m_pProgress->IsCancelled())
        m_pProgress->StepSub();
    return m_pProgress->IsCancelled();
}

bool CZWTApp::IsProgressCancelled()
{
    if (!m_pProgress)
        return false;
    m_pProgress->Pump();
    return m_pProgress->IsCancelled();
}

bool CZWTApp::CloseProgress()
{
    if (!m_pProgress)
        return false;
    m_pProgress->Pump();
    const bool cancelled = m_pProgress->IsCancelled();
    m_pProgress.reset();
    return cancelled;
}

void CZWTApp::CancelProgress()
{
    if (m_pProgress)
        m_pProgress->Cancel();
}

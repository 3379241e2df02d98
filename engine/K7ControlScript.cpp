/*
 * Runs the layout application's control scripts to import, export or open a template, and turns
 * exit codes, output and result files into 0, 1 or kCancelled. Import, Export and Template take
 * the turn first; once a script has run or failed to start, EndStep ends the turn before a message
 * is shown. Import moves a finished document into place, Export believes only its result file, and
 * Template does not wait for its script. Run leaves its exit code and output in members that
 * ReportedReason and ShowNamedCause read, so a cause must be asked for before the next run.
 */
#include "engine/K7ControlScript.h"

#include "core/FileUtility.h"
#include "core/K7CommandProc.h"
#include "core/K7Turn.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "platform/OwnFiles.h"
#include "platform/ProcessLauncher.h"
#include "platform/ResolvedPath.h"
#include "platform/StagingFolder.h"
#include "platform/TextTemplate.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {
constexpr int kCannotWriteExit = 2; // the layout application could not write a file it was to make
constexpr int kCannotReadExit = 3;  // ... or read a file it was given
constexpr int kNotShownExit = 4;    // it did its work, but could not show the document as asked
// A shell's exit codes for a program it found but could not run, and for one it did not find.
constexpr int kShellCannotRun = 126, kShellNotFound = 127;

CK7ControlScript::WaitHooks& Hooks()
{
    // One set of hooks serves all instances in the process.
    static CK7ControlScript::WaitHooks hooks;
    return hooks;
}
} // namespace

void CK7ControlScript::SetWaitHooks(const WaitHooks& hooks) { Hooks() = hooks; }

CK7ControlScript::CK7ControlScript(const CZWTINI* ini) : m_pINI(ini) {}

const CZWTINI& CK7ControlScript::Ini() const
{
    if (m_pINI)
        return *m_pINI;
    // With no INI given to the constructor, the application instance must exist.
    return *CZWTApp::Instance()->GetINI();
}

QString CK7ControlScript::ScriptPath(const QString& scriptName) const
{
    QString name = scriptName;
    name.replace(u'\\', u'/');
    return Ini().GetLayoutSoftExeFolder() + u'/' + name;
}

QString CK7ControlScript::Quote(const QString& value) { return CProcessLauncher::QuoteArgument(value); }

QString CK7ControlScript::MonthlyLogFile() const
{
    // Only the month number, 1 to 12, is filled in, so the same name comes round again a year
    // later.
    return TextTemplate::FillD(Ini().GetLogFName(), QDate::currentDate().month());
}

// Returns 1 so that a caller can log, ask the application to quit and leave in one statement. It
// shows no message; that is left to EndStep or the caller.
int CK7ControlScript::Fail(const QString& what)
{
    ZWT_LOG(1, QStringLiteral("CK7ControlScript [ERROR] %1").arg(what));
    CK7CommandProc().QuitApplication();
    return 1;
}

int CK7ControlScript::TakeTurn(CK7Turn& turn)
{
    // A cancel is kept apart from a failure. Neither goes through Fail, because without the turn
    // the application may be working for another run and must not be told to quit.
    const CK7Turn::Result taken = turn.Take();
    if (taken == CK7Turn::kCancelled)
        return kCancelled;
    if (taken != CK7Turn::kTaken) {
        ZWT_LOG(1, QStringLiteral("CK7ControlScript [ERROR] PT-K7's turn was not taken"));
        return 1;
    }
    return 0;
}

int CK7ControlScript::FailStart(const QString& program, const QString& why)
{
    // Only remembered here: the turn is still held, and EndStep shows the message once it has
    // ended.
    m_cannotStart = {program, why};
    return Fail(QStringLiteral("%1: %2").arg(program, why));
}

void CK7ControlScript::EndStep(int result, const QString& document)
{
    // The turn ends first, so that a box waiting for the user does not hold up other runs.
    CK7Turn::EndStep();
    if (!m_cannotStart.first.isEmpty())
        CK7CommandProc::ShowCannotStart(m_cannotStart.first, m_cannotStart.second);
    // Cleared so that a later call on this object does not show the same cause again.
    m_cannotStart = {};
    if (result == 0)
        ShowNotShown(document);
}

int CK7ControlScript::Run(const QString& scriptName, const QString& optionTemplate, const QStringList& values)
{
    const QString script = ScriptPath(scriptName);
    m_lastArguments = TextTemplate::FillS(optionTemplate, values);
    // Reset before the start, so that a script that never ran leaves no result of the run before.
    // With -1, ReportedReason matches none of the exit codes and returns an empty string.
    m_lastExitCode = -1;
    m_lastOutput.clear();
    m_notShown.clear();
    ZWT_LOG(2, QStringLiteral("control script: %1 %2").arg(Quote(script), m_lastArguments));
    CProcessLauncher launcher;
    // The script runs the same stand-in the bridge talks to.
    launcher.SetEnvironmentValue(QStringLiteral("ZWT_PTK7"), CK7CommandProc::ApplicationPath());
    const WaitHooks hooks = Hooks();
    CZWTApp* app = CZWTApp::Instance();
    // Asked once and kept, so the begin and end hooks are called as a pair even if the progress
    // display changes during the wait. With progress shown, its cancel button is polled; otherwise
    // the pump hook runs and the callback never asks to stop.
    const bool progress = app != nullptr && app->IsProgressShown();
    if (!progress && hooks.begin)
        hooks.begin();
    const int started = launcher.RunScript(script, m_lastArguments, [&] {
        if (progress)
            return app->IsProgressCancelled();
        if (hooks.pump)
            hooks.pump();
        return false;
    });
    if (!progress && hooks.end)
        hooks.end();
    // Checked before anything else, because a script that did not start has no exit code or output
    // to judge.
    if (started != 0)
        return FailStart(launcher.FailedProgram(), launcher.ErrorString());
    if (launcher.Stopped()) {
        ZWT_LOG(1, QStringLiteral("CK7ControlScript 取り消しにより制御スクリプトを中止しました"));
        return kCancelled;
    }
    m_lastExitCode = launcher.ExitCode();
    m_lastOutput = QString::fromLocal8Bit(launcher.Output());
    // This counts as success, since the document was made and only showing it failed. The reason
    // is kept for ShowNotShown; if no line names the path in m_shownPath, the whole output serves
    // instead.
    if (!launcher.Crashed() && m_lastExitCode == kNotShownExit) {
        m_notShown = ReportedReason(kNotShownExit, QStringLiteral("show"), m_shownPath);
        if (m_notShown.isEmpty())
            m_notShown = m_lastOutput.trimmed();
        return 0;
    }
    if (launcher.Crashed() || m_lastExitCode != 0) {
        // The script found no layout application to hand its work to, or could not run it.
        if (m_lastExitCode == kShellCannotRun || m_lastExitCode == kShellNotFound) {
            // The shell's code alone does not prove that the application is at fault, as a command
            // inside the script can end with it too. Only when the system gives a reason against
            // the application's own path is this a failed start; otherwise it is reported below as
            // a script failure.
            const QString application = CK7CommandProc::ApplicationPath();
            if (const int error = CFileReason::ExecError(application); error != 0)
                return FailStart(application, CFileReason::Text(error));
        }
        if (launcher.Crashed())
            return Fail(QStringLiteral("the control script was ended by signal %1 (%2): %3")
                            .arg(launcher.ExitSignal())
                            .arg(CProcessLauncher::SignalName(launcher.ExitSignal()), m_lastOutput.trimmed()));
        return Fail(QStringLiteral("the control script ended with %1: %2").arg(m_lastExitCode).arg(m_lastOutput.trimmed()));
    }
    return 0;
}

QString CK7ControlScript::ReportedReason(int exitCode, const QString& verb, const QString& path) const
{
    // The exit code must fit the kind of failure asked about, so a stray line in the output of
    // another kind of failure is not taken for the cause.
    if (m_lastExitCode != exitCode || path.isEmpty())
        return QString();
    const QString lead = QStringLiteral("ptk7: cannot %1 %2: ").arg(verb, path);
    const QStringList lines = m_lastOutput.split(u'\n', Qt::SkipEmptyParts);
    // Read from the end, so the latest report on the path wins. For the verb "write" and the path
    // /d/a, the line "ptk7: cannot write /d/a: disk full" gives "disk full". The path must be
    // spelled as the script was given it.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line)
        if (line->startsWith(lead))
            return line->mid(lead.size()).trimmed();
    return QString();
}

bool CK7ControlScript::ShowNamedCause(const QStringList& inputs, const QString& output) const
{
    // A failure of the output goes before one of the inputs, which are tried in the caller's
    // order. False means that nothing was shown, and the caller has to show a message of its own.
    if (!m_outputFailure.isEmpty()) {
        CMessageAlert::ShowFileError(output, m_outputFailure);
        return true;
    }
    for (const QString& input : inputs) {
        if (const QString why = ReportedReason(kCannotReadExit, QStringLiteral("read"), input); !why.isEmpty()) {
            CMessageAlert::ShowCannotRead(input, why);
            return true;
        }
    }
    return false;
}

int CK7ControlScript::Import(bool visible, bool overwrite, const QString& taggedText, const QString& templateDoc,
                             const QString& section, const QString& outputDoc)
{
    CK7Turn turn;
    if (const int taken = TakeTurn(turn); taken != 0)
        return taken;
    // Kept in a function of its own so that each of its early returns still passes through
    // EndStep.
    const int result = ImportInTurn(visible, overwrite, taggedText, templateDoc, section, outputDoc);
    EndStep(result, outputDoc);
    return result;
}

int CK7ControlScript::ImportInTurn(bool visible, bool overwrite, const QString& taggedText, const QString& templateDoc,
                                   const QString& section, const QString& outputDoc)
{
    ZWT_TRACE("CK7ControlScript::Import");
    const CZWTINI& ini = Ini();
    const QString exe = visible ? ini.GetLayoutSoftImportExe() : ini.GetLayoutSoftIvImportExe();
    const QString option = visible ? ini.GetLayoutSoftImportOption() : ini.GetLayoutSoftIvImportOption();
    // Cleared so that ShowNamedCause cannot report the output failure of an earlier import.
    m_outputFailure.clear();
    // The layout application saves the document in a folder of this call's own beside the file
    // the output really is (one file system, so the rename is atomic), under the output's name;
    // it is put in place here, once the script succeeded. A script that outlives the run, however
    // the run ended, so writes nowhere an output is replaced.
    const QString folder = CResolvedPath::FolderOf(outputDoc);
    CStagingFolder::RemoveStale(folder);
    CStagingFolder staging;
    if (staging.Make(folder, QFileInfo(outputDoc).fileName()) != 0) {
        ZWT_TRACE_ERROR();
        m_outputFailure = staging.ErrorString();
        return Fail(QStringLiteral("no folder for the new document beside %1: %2").arg(outputDoc, m_outputFailure));
    }
    // The script knows only this path, so its reports name it and not outputDoc. Both m_shownPath
    // and the search for a write failure below must use it.
    const QString made = staging.FilePath();
    m_shownPath = made;
    // The values fill the option template by position, so without overwrite the first one stays in
    // the list as an empty string.
    const QStringList values = {overwrite ? QStringLiteral("/overwrite") : QString(), Quote(taggedText),
                                Quote(templateDoc), Quote(section), Quote(made), Quote(MonthlyLogFile())};
    if (const int result = Run(exe, option, values); result != 0) {
        // A cancel passes through without a cause, so no file error is shown for it.
        if (result != kCancelled) {
            ZWT_TRACE_ERROR();
            m_outputFailure = ReportedReason(kCannotWriteExit, QStringLiteral("write"), made);
        }
        return result;
    }
    // The output must be written anew: an old file left in place is no result.
    const QFileInfo written(made);
    // isFile follows links, so a link to an existing file would pass the first test; the second
    // refuses it.
    if (!written.isFile() || written.isSymLink()) {
        ZWT_TRACE_ERROR();
        return Fail(QStringLiteral("the control script made no document: %1").arg(outputDoc));
    }
    // The reason goes to m_outputFailure, from which ShowNamedCause makes its message about the
    // output.
    if (CFileWriter::PutInPlace(made, outputDoc, &m_outputFailure) != 0) {
        ZWT_TRACE_ERROR();
        return Fail(QStringLiteral("the new document cannot be put in place: %1: %2").arg(outputDoc, m_outputFailure));
    }
    return 0;
}

void CK7ControlScript::ShowNotShown(const QString& document) const
{
    // Empty when the document was shown, and also when the script gave exit code 4 without any
    // output.
    if (m_notShown.isEmpty())
        return;
    ZWT_LOG(1, QStringLiteral("CK7ControlScript PT-K7 did not show %1: %2").arg(document, m_notShown));
    // An automatic run has nobody to show it to, and its status tells the run's own outcome.
    const CZWTApp* app = CZWTApp::Instance();
    if (app && !app->IsAutoMode())
        CMessageAlert(nullptr, 9706, 9705, MessageType::kWarning, document, m_notShown);
}

// True only when the first line of the result file is exactly 100. A file that is missing,
// unreadable or empty counts as failure.
bool CK7ControlScript::ResultIsSuccess(const QString& resultPath)
{
    QFile f(resultPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QString text;
    // The byte order mark is cut off before decoding, as it would otherwise stand in front of the
    // number and spoil the comparison. Without a mark the bytes are read as Latin-1, which is
    // enough for digits.
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromLatin1(bytes);
    // "100" followed by CR LF and more lines is a success, while "1000" or " 100" is not. Without
    // a line end the whole text is compared.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return (end < 0 ? text : text.left(end)) == u"100";
}

QString CK7ControlScript::ResultFilePath(const QString& exeFolder)
{
    // The time of the call, then this process and a running number: two exports in the same
    // second, in one instance or in two, never share a result file.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    return MakeProcessWorkFilePath(exeFolder + u'/' + stamp);
}

int CK7ControlScript::Export(const QString& doc, const QString& section, const QString& exportText)
{
    ZWT_TRACE("CK7ControlScript::Export");
    CK7Turn turn;
    if (const int taken = TakeTurn(turn); taken != 0)
        return taken;
    const CZWTINI& ini = Ini();
    m_lastResultFile = ResultFilePath(ini.GetLayoutSoftExeFolder());
    // The script's writer makes the result file: a signal before it is read removes it.
    const int resultTicket = COwnFiles::AddFile(m_lastResultFile, true);
    const QStringList values = {Quote(doc), Quote(section), Quote(exportText), Quote(MonthlyLogFile()),
                                Quote(m_lastResultFile)};
    m_shownPath = doc;
    int result = Run(ini.GetLayoutSoftExportExe(), ini.GetLayoutSoftExportOption(), values);
    if (result == 0) {
        // Exit code 0 is not enough: the export counts as done only if the result file says so.
        const bool ok = ResultIsSuccess(m_lastResultFile);
        if (!ok) {
            ZWT_TRACE_ERROR();
            result = Fail(QStringLiteral("the export did not report success: %1").arg(m_lastResultFile));
        }
    }
    // Removed whatever the outcome, and only then dropped from the list of own files, so a signal
    // between the two steps leaves nothing behind.
    QFile::remove(m_lastResultFile);
    COwnFiles::Drop(resultTicket);
    EndStep(result, doc);
    // Comes after EndStep, so the turn is over while the box is open. A cancel shows no box.
    if (result != 0 && result != kCancelled) {
        ZWT_TRACE_ERROR();
        CMessageAlert(nullptr, 259, 258, MessageType::kError, doc, exportText);
    }
    return result;
}

int CK7ControlScript::Template(const QString& templatePath)
{
    ZWT_TRACE("CK7ControlScript::Template");
    CK7Turn turn;
    if (const int taken = TakeTurn(turn); taken != 0)
        return taken;
    const CZWTINI& ini = Ini();
    const QString script = ScriptPath(ini.GetLayoutSoftTemplateExe());
    m_lastArguments = TextTemplate::FillS(ini.GetLayoutSoftTemplateOption(),
                                          {Quote(templatePath), Quote(templatePath), Quote(MonthlyLogFile())});
    CProcessLauncher launcher;
    launcher.SetEnvironmentValue(QStringLiteral("ZWT_PTK7"), CK7CommandProc::ApplicationPath());
    // The script is not waited for: 0 means that it was started, not that the template was opened.
    // The exit code and output members keep the values of an earlier run.
    if (launcher.StartScriptDetached(script, m_lastArguments) != 0) {
        ZWT_TRACE_ERROR();
        const int failed = FailStart(launcher.FailedProgram(), launcher.ErrorString());
        EndStep(failed, templatePath);
        return failed;
    }
    return 0;
}

/*
 * Answers questions about files and starts desktop programs for them, turning backslashes in
 * incoming paths into slashes before Qt sees them. The checks return 0 for success and 1 for
 * failure, whereas FileExists returns true for a hit. Opening goes in steps:
 * OpenWithAssociatedProgram asks xdg-mime whether a program is known, hands over to
 * OpenWithDesktop, and falls back to the configured editor. The application object is optional:
 * without it there is no editor, and the dialog folder comes from the executable's place.
 */
#include "core/FileUtility.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "platform/FileReason.h"
#include "platform/ProcessLauncher.h"
#include "platform/TextEncoding.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
QString ToSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

bool HasDesktop()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// What the desktop's xdg-mime prints for a query; empty when it is missing, fails, hangs or
// prints nothing.
QString QueryXdgMime(const QStringList& arguments)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, arguments);
    // Waits at most 5 seconds, and false also covers a tool that did not start. After the kill a
    // second wait lets the process end before the QProcess is destroyed.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// True when the desktop names a program for the file's type.
bool HasAssociatedProgram(const QString& file)
{
    const QString type = QueryXdgMime({QStringLiteral("query"), QStringLiteral("filetype"), file});
    // Two queries in a chain: the first gives the file's type, the second the program for that
    // type. An empty result of either means no program.
    return !type.isEmpty() && !QueryXdgMime({QStringLiteral("query"), QStringLiteral("default"), type}).isEmpty();
}

// The conversion editor of the settings as a program to start; empty when there is none.
QString ConversionEditor()
{
    CZWTApp* app = CZWTApp::Instance();
    const QString editor = app ? ToSlashes(app->GetINI()->GetConversionEditorDefaultExe()) : QString();
    if (editor.isEmpty())
        return {};
    // An absolute path is returned without a look at the disk; a bare program name is searched for
    // in PATH.
    return QFileInfo(editor).isAbsolute() ? editor : QStandardPaths::findExecutable(editor);
}
} // namespace

bool FileExists(const QString& path)
{
    const QString p = ToSlashes(path);
    if (p.isEmpty())
        return false;
    if (QFileInfo::exists(p) || CFileReason::ReachError(p) != 0)
        return true;
    if (!p.contains(QLatin1Char('*')) && !p.contains(QLatin1Char('?')))
        return false;
    const QFileInfo fi(p);
    const QDir dir = fi.dir();
    return !dir.entryList({fi.fileName()}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

int CheckFileReadable(const QString& path, QString* why)
{
    QFile f(ToSlashes(path));
    if (!f.open(QIODevice::ReadOnly)) { // a folder included: Qt refuses it
        if (why)
            *why = CFileReason::Of(f);
        return 1;
    }
    return 0;
}

int CheckFileReachable(const QString& path)
{
    const int error = CFileReason::ReachError(ToSlashes(path));
    if (error == 0)
        return 0;
    CMessageAlert::ShowCannotRead(path, CFileReason::Text(error));
    return 1;
}

qint64 GetFileLength(const QString& path)
{
    // An empty file gives 0 as well, so the result alone does not tell it from one that cannot be
    // opened.
    QFile f(ToSlashes(path));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.size();
}

int CheckFileEncoding(short expected, const QString& path, const QString& shownPath)
{
    if (expected == CTextEncoding::kAuto)
        return 0;
    const QString shown = shownPath.isEmpty() ? path : shownPath;
    QString why;
    const int detected = CTextEncoding::DetectFile(ToSlashes(path), &why, expected);
    if (detected == expected)
        return 0;
    // A negative code means that the file could not be read and `why` holds the reason; any other
    // code here is a real encoding that differs from the expected one.
    if (detected < 0) {
        CMessageAlert::ShowCannotRead(shown, why);
        return 1;
    }
    CMessageAlert(nullptr, 298, 189, MessageType::kError, shown, CTextEncoding::CodeName(detected));
    return 1;
}

int OpenWithDesktop(const QString& path, std::function<void()> failed)
{
    const QString file = ToSlashes(path);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    CProcessLauncher launcher;
    // The lambda keeps its own copies of the path and the callback because it can run after this
    // function has returned.
    const auto finished = [file, failed = std::move(failed)](int exitCode) {
        if (exitCode == 0)
            return;
        ZWT_LOG(1, QStringLiteral("OpenWithDesktop: the desktop's opener showed nothing (exit %1): %2")
                       .arg(exitCode)
                       .arg(file));
        if (failed)
            failed();
    };
    if (!opener.isEmpty() && launcher.StartProgram(opener, {file}, finished) == 0)
        return 0;
    ZWT_LOG(1, QStringLiteral("OpenWithDesktop: the desktop's opener cannot be started for %1 %2")
                   .arg(file, opener.isEmpty() ? QStringLiteral("(no xdg-open)") : launcher.ErrorString()));
    return 1;
}

int OpenWithAssociatedProgram(const QString& path, std::function<void()> failed)
{
    const QString file = ToSlashes(path);
    // The order matters: `failed` is moved away only once both checks have passed, and the editor
    // below does not use it. Once the opener has started, the editor is not tried, even if the
    // opener later shows nothing.
    if (HasDesktop() && HasAssociatedProgram(file) && OpenWithDesktop(file, std::move(failed)) == 0)
        return 0;
    const QString editor = HasDesktop() ? ConversionEditor() : QString();
    if (!editor.isEmpty() && QProcess::startDetached(editor, {file}))
        return 0;
    ZWT_LOG(1, QStringLiteral("OpenWithAssociatedProgram: no program could open %1").arg(file));
    return 1;
}

QString GetDefaultDialogFolder(const QString& documentPath, const QString& firstInputFile)
{
    const QString doc = ToSlashes(documentPath);
    if (!doc.isEmpty())
        return QFileInfo(doc).path();
    const QString input = ToSlashes(firstInputFile);
    if (!input.isEmpty())
        return QFileInfo(input).path();
    QString sys;
    if (CZWTApp* app = CZWTApp::Instance())
        sys = app->GetINI()->MakeAbsolutePath(app->GetINI()->GetSysFolder());
    else
        sys = QCoreApplication::applicationDirPath() + QStringLiteral("/sys");
    // A trailing slash would otherwise be the one found below, and only the slash would be cut.
    // /opt/zwt/sys/ becomes /opt/zwt/sys and then /opt/zwt; /sys stays whole because its only
    // slash is at 0.
    while (sys.endsWith(QLatin1Char('/')) && sys.size() > 1)
        sys.chop(1);
    const qsizetype cut = sys.lastIndexOf(QLatin1Char('/'));
    return cut > 0 ? sys.left(cut) : sys;
}

QString MakeProcessWorkFilePath(const QString& configuredPath)
{
    static QAtomicInt counter;
    const QFileInfo fi(ToSlashes(configuredPath));
    const QString suffix = fi.suffix();
    // A name such as .work has an empty base name, so the whole name is used and no suffix is
    // added again below.
    QString name = fi.completeBaseName().isEmpty() ? fi.fileName() : fi.completeBaseName();
    // The atomic step gives each call its own number, also across threads. In process 77 the first
    // call turns out/a.b.txt into out/a.b_77_1.txt.
    name += QStringLiteral("_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1) + 1);
    if (!suffix.isEmpty() && !fi.completeBaseName().isEmpty())
        name += QLatin1Char('.') + suffix;
    return fi.path() + QLatin1Char('/') + name;
}

/*
 * Builds the file-display script's command from the ini and reports the files it could not show.
 * Start notes which values are files, then launches the script with a callback; an exit code other
 * than 0 sends that list through FilesNotShown to ReportNotShown. Show adds a box for a script
 * that did not start. Calls share no state: what the callback needs travels in its capture.
 */
#include "core/ShowFilesLauncher.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "platform/ProcessLauncher.h"
#include "platform/TextTemplate.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

QStringList CShowFilesLauncher::BuildArguments(const QString& optionTemplate, const QStringList& values)
{
    const QString placeholder = QStringLiteral("%s");
    QStringList out;
    qsizetype next = 0;
    for (const QString& part : optionTemplate.split(u' ', Qt::SkipEmptyParts)) {
        // Each part takes as many values as it has places: with "/i:%s /l:%s" the first takes
        // values[0], the second values[1]. Past the end mid() gives a shorter or empty list;
        // surplus values are never read.
        const qsizetype places = part.count(placeholder);
        const QStringList mine = values.mid(next, places);
        next += places;
        out.append(TextTemplate::FillS(part, mine));
    }
    return out;
}

QString CShowFilesLauncher::ScriptPath(const CZWTINI& ini)
{
    QString folder = ini.GetText(CZWTINI::kExeShowFilesExeFolder);
    // At least one character stays, so a folder of "/" is not emptied.
    while (folder.endsWith(u'/') && folder.size() > 1)
        folder.chop(1);
    return folder + u'/' + ini.GetText(CZWTINI::kExeShowFilesShowFilesExe);
}

QString CShowFilesLauncher::MonthLogPath(const CZWTINI& ini)
{
    return TextTemplate::FillD(ini.GetText(CZWTINI::kLogFName), QDate::currentDate().month());
}

QStringList CShowFilesLauncher::ExistingFiles(const QStringList& values)
{
    QStringList files;
    for (const QString& value : values) {
        // isFile() follows links and refuses folders. Duplicates are told by spelling, so two
        // spellings of one file both stay.
        if (!value.isEmpty() && QFileInfo(value).isFile() && !files.contains(value))
            files.append(value);
    }
    return files;
}

QStringList CShowFilesLauncher::FilesNotShown(const QStringList& files, const QByteArray& output)
{
    // A name counts only when spelled exactly as given. With files a and b, the output "b" gives b
    // alone; the output "error" matches neither and gives both.
    QStringList named;
    for (QByteArray line : output.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            named.append(QFile::decodeName(line));
    }
    QStringList notShown;
    for (const QString& file : files)
        if (named.contains(file))
            notShown.append(file);
    // A script of the user's own that only tells by its exit code: every file may be unshown.
    return notShown.isEmpty() ? files : notShown;
}

void CShowFilesLauncher::ReportNotShown(const QStringList& files, int exitCode)
{
    ZWT_LOG(1, QStringLiteral("CShowFilesLauncher::Start() the file-display script could not show (exit %1): %2")
                   .arg(exitCode)
                   .arg(files.join(QStringLiteral(", "))));
    if (!files.isEmpty())
        CMessageAlert(nullptr, 1061, 1060, MessageType::kInformation, files.join(QStringLiteral("\r\n")));
}

int CShowFilesLauncher::Start(const CZWTINI& ini, const QString& optionTemplate, const QStringList& values)
{
    CProcessLauncher launcher;
    // The files as they stand now, so that the box names what this run wrote.
    const QStringList files = ExistingFiles(values);
    // Captures the list by value: the callback may run after Start has returned and its locals are
    // gone.
    const auto finished = [files](int exitCode, const QByteArray& output) {
        if (exitCode != 0)
            ReportNotShown(FilesNotShown(files, output), exitCode);
    };
    if (launcher.StartScript(ScriptPath(ini), BuildArguments(optionTemplate, values), finished) == 0)
        return 0;
    ZWT_LOG(1, QStringLiteral("CShowFilesLauncher::Start() %1 [ERROR]").arg(launcher.ErrorString()));
    return 1;
}

int CShowFilesLauncher::Show(const CZWTINI& ini, const QString& optionTemplate, const QStringList& values, void* owner)
{
    if (Start(ini, optionTemplate, values) == 0)
        return 0;
    CMessageAlert::ShowNoProgramForFile(owner);
    return 1;
}

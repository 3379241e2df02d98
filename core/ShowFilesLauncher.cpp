#include "core/ShowFilesLauncher.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "platform/ProcessLauncher.h"
#include "platform/TextTemplate.h"

#include <QDate>

QStringList CShowFilesLauncher::BuildArguments(const QString& optionTemplate, const QStringList& values)
{
    const QString placeholder = QStringLiteral("%s");
    QStringList out;
    qsizetype next = 0;
    for (const QString& part : optionTemplate.split(u' ', Qt::SkipEmptyParts)) {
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
    while (folder.endsWith(u'/') && folder.size() > 1)
        folder.chop(1);
    return folder + u'/' + ini.GetText(CZWTINI::kExeShowFilesShowFilesExe);
}

QString CShowFilesLauncher::MonthLogPath(const CZWTINI& ini)
{
    return TextTemplate::FillD(ini.GetText(CZWTINI::kLogFName), QDate::currentDate().month());
}

int CShowFilesLauncher::Start(const CZWTINI& ini, const QString& optionTemplate, const QStringList& values)
{
    CProcessLauncher launcher;
    if (launcher.StartScriptDetached(ScriptPath(ini), BuildArguments(optionTemplate, values)) == 0)
        return 0;
    ZWT_LOG(1, QStringLiteral("CShowFilesLauncher::Start() %1 [ERROR]").arg(launcher.ErrorString()));
    return 1;
}

int CShowFilesLauncher::Show(const CZWTINI& ini, const QString& optionTemplate, const QStringList& values, void* owner)
{
    if (Start(ini, optionTemplate, values) == 0)
        return 0;
    CMessageAlert(owner, 229, 228, MessageType::kError);
    return 1;
}

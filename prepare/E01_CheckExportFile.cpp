#include "prepare/E01_CheckExportFile.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"

#include <QFile>

int CE01_CheckExportFile::CheckFile(const QString& path)
{
    ZWT_TRACE("CE01_CheckExportFile::CheckFile");
    if (path.isEmpty())
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        CMessageAlert alert(nullptr, 276, 275, MessageType::kError, path);
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE01_CheckExportFile::CheckExecution()
{
    ZWT_TRACE("CE01_CheckExportFile::CheckExecution");
    // The run settings that name the outputs come with the execution section of the style sheet.
    return 0;
}

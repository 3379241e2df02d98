#pragma once
// The class library's file-error box of the engines' writers: shown also in automatic mode (where
// the headless services send its text to standard error and the log).
#include "core/UiServices.h"
#include "core/ZWT.h"

#include <QString>

inline void E65_ShowFileError(const QString& path, const QString& detail)
{
    const QString text = QStringLiteral("%1\r\n%2").arg(path, detail);
    if (CZWTApp* app = CZWTApp::Instance())
        app->Services().ShowMessageBox(text, QStringLiteral("ZWT"), MessageType::kError);
}

#pragma once
// Qt's own Japanese texts: standard buttons, file dialogs, the context menus of text boxes and the
// toolkit's own messages, from "qtbase_ja.qm" in Qt's translations folder (Debian's
// qt6-translations-l10n), with the few texts that file lacks (CMissingToolkitTexts). Without the
// file the toolkit keeps its English texts and the program runs on; the caller logs the reason.
#include <QString>

class QCoreApplication;
class QTranslator;

class CToolkitTranslation {
public:
    // Qt's translations folder (QLibraryInfo::TranslationsPath).
    static QString DefaultFolder();
    // Installs the translation on the application; empty when installed, else the reason (a
    // trace-log line). The translator belongs to the application.
    static QString Install(QCoreApplication& app, const QString& folder = DefaultFolder());
    // Removes what Install installed (tests).
    static void Remove(QCoreApplication& app);
};

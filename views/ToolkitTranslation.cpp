/*
 * Loads Qt's Japanese catalogue and lays a second translator over it for the texts it lacks. Both
 * are children of the application under one shared object name, by which Remove finds them again,
 * so no pointer is kept between calls.
 */
#include "views/ToolkitTranslation.h"

#include "views/MissingToolkitTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
const QString kObjectName = QStringLiteral("toolkitTranslation");
} // namespace

QString CToolkitTranslation::DefaultFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QString CToolkitTranslation::Install(QCoreApplication& app, const QString& folder)
{
    // A repeated call replaces the earlier pair instead of stacking another; when loading then
    // fails, neither translator remains.
    Remove(app);
    auto* translator = new QTranslator(&app);
    translator->setObjectName(kObjectName);
    if (!translator->load(QStringLiteral("qtbase_ja"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return QStringLiteral("Qt's Japanese translation cannot be loaded (%1); the toolkit's texts stay English")
            .arg(QDir(folder).filePath(QStringLiteral("qtbase_ja.qm")));
    }
    // Installed last, asked first: it answers only for the texts Qt's file lacks.
    auto* missing = new CMissingToolkitTexts(&app);
    missing->setObjectName(kObjectName);
    QCoreApplication::installTranslator(missing);
    return QString();
}

void CToolkitTranslation::Remove(QCoreApplication& app)
{
    // findChildren returns a list of its own, so deleting the children does not disturb the loop.
    for (QTranslator* translator : app.findChildren<QTranslator*>(kObjectName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

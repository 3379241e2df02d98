// Entry point of the widget tests; they run with QT_QPA_PLATFORM=offscreen.
#include "dialogs/DialogRunner.h"
#include "views/Fonts.h"
#include "views/ToolkitTranslation.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The offscreen platform says for every window that it cannot pass size hints on; that is noise.
QtMessageHandler g_standardHandler = nullptr;
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")) && g_standardHandler)
        g_standardHandler(type, context, message);
}
} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform's own screen is 800 x 600, smaller than any desktop the program
    // meets; the tests get the screen the screenshots are taken on.
    QTemporaryDir platformDir;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const QString config = platformDir.filePath(QStringLiteral("offscreen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly) &&
            file.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)"
                       R"({"name": "OffscreenScreen", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                       R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0) {
            file.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    g_standardHandler = qInstallMessageHandler(QuietHandler);
    // Instances find each other in the runtime folder: each test process gets its own, so that
    // parallel tests never see each other's windows.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    // Dialogs, file choosers and boxes answer from the tests' scripts, never from a nested loop.
    CDialogRunner::SetScripted(true);
    Fonts::Install();
    // The toolkit's own texts in Japanese, as the program shows them.
    const QString translationError = CToolkitTranslation::Install(app);
    if (!translationError.isEmpty())
        qWarning("%s", qPrintable(translationError));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

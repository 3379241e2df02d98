// The zwt executable: reads the settings and starts the application.
#include "core/TraceLog.h"
#include "core/ZWTINI.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // Automatic mode never needs a display.
    const bool automatic = argc > 1 && qstrcmp(argv[1], "/auto") == 0;
    std::unique_ptr<QCoreApplication> app(automatic ? new QCoreApplication(argc, argv) : new QApplication(argc, argv));
    CZWTINI ini;
    if (!QFileInfo::exists(ini.GetIniPath())) {
        std::fprintf(stderr, "ZWT: %s does not exist\n", qPrintable(ini.GetIniPath()));
        return 101;
    }
    ini.ReadINI();
    CTraceLog::Configure(ini.GetLogFName(), ini.GetLogLevel());
    ZWT_LOG(1, QStringLiteral("★★★ ZWT 起動開始 ★★★"));
    ZWT_LOG(1, QStringLiteral("★★★ ZWT 起動終了 ★★★"));
    return 100;
}

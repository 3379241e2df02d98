// The zwt executable: wires the services for the mode and starts the application.
#include "core/ZWT.h"
#include "views/QtServices.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    // Automatic mode never needs a display: no widget is created on that road.
    const bool automatic = argc > 1 && qstrcmp(argv[1], "/auto") == 0;
    std::unique_ptr<QCoreApplication> qapp(automatic ? new QCoreApplication(argc, argv) : new QApplication(argc, argv));
    CZWTApp app;
    app.SetCommandLine(QCoreApplication::arguments().mid(1));
    if (!automatic)
        app.SetServices(std::make_unique<CQtServices>());
    if (app.InitInstance() && !automatic)
        qapp->exec();
    const int code = app.ExitInstance();
    app.SetServices(nullptr);
    return code;
}

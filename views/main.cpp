// The zwt executable: wires the services for the mode and starts the application.
#include "core/ZWT.h"
#include "dialogs/D411_Dialog.h"
#include "dialogs/PTK7DialogWidgetService.h"
#include "engine/K7ControlScript.h"
#include "views/Fonts.h"
#include "views/MainFrm.h"
#include "views/QtClipboardService.h"
#include "views/QtServices.h"
#include "views/StatementColumnLauncher.h"
#include "views/V41_FormView.h"
#include "views/V52_FormView.h"

#include <QApplication>
#include <memory>

namespace {
// A display a window could appear on; automatic mode never needs one.
bool HasDisplay()
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// While the control script runs, the main window takes no input but keeps painting.
void InstallScriptWaitHooks(CQtServices* services)
{
    CK7ControlScript::WaitHooks hooks;
    hooks.begin = [services] {
        if (QWidget* w = services->MainFrame())
            w->setEnabled(false);
    };
    hooks.pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
    hooks.end = [services] {
        if (QWidget* w = services->MainFrame()) {
            w->setEnabled(true);
            w->raise();
            w->activateWindow();
        }
    };
    CK7ControlScript::SetWaitHooks(hooks);
}
} // namespace

int main(int argc, char** argv)
{
    const bool automatic = argc > 1 && qstrcmp(argv[1], "/auto") == 0;
    // Automatic mode builds no window; only the layout-application question may appear, and only
    // when a display is there.
    const bool widgets = !automatic || HasDisplay();
    std::unique_ptr<QCoreApplication> qapp(widgets ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    if (widgets)
        Fonts::Install();
    CZWTApp app;
    app.SetCommandLine(QCoreApplication::arguments().mid(1));
    app.SetLeaveRunToExit(automatic);
    if (!automatic) {
        auto services = std::make_unique<CQtServices>();
        InstallScriptWaitHooks(services.get());
        CClipboardService::Install(std::make_unique<CQtClipboardService>());
        app.SetServices(std::move(services));
        CV52_FormView::SetReferenceLauncher([&app](CV52_FormView& view, const QString& name) {
            CKSX* document = app.GetDocument();
            return document != nullptr && CStatementColumnLauncher::Launch(*document, view, name);
        });
        CV41_FormView::SetSortKeyDialog(&CD411_Dialog::Edit);
    }
    if (widgets)
        CPTK7DialogService::Install(std::make_unique<CPTK7DialogWidgetService>());
    if (app.InitInstance() && !automatic)
        qapp->exec();
    const int code = app.ExitInstance();
    CPTK7DialogService::Install(nullptr);
    CV52_FormView::SetReferenceLauncher(nullptr);
    CV41_FormView::SetSortKeyDialog(nullptr);
    CClipboardService::Install(nullptr);
    CK7ControlScript::SetWaitHooks({});
    app.SetServices(nullptr);
    return code;
}

// The zwt executable: wires the services for the mode and starts the application.
#include "core/HeadlessServices.h"
#include "core/MessageAlert.h"
#include "core/ZWT.h"
#include "dialogs/FieldRemapWidgetService.h"
#include "dialogs/MissingFileWidgetService.h"
#include "dialogs/PTK7DialogWidgetService.h"
#include "engine/K7ControlScript.h"
#include "platform/FreedMemory.h"
#include "platform/InstanceRegistry.h"
#include "platform/TerminationSignals.h"
#include "views/DisplayProbe.h"
#include "views/Fonts.h"
#include "views/MainFrm.h"
#include "views/QtClipboardService.h"
#include "views/QtServices.h"
#include "views/ToolkitTranslation.h"
#include "views/ViewDialogLinks.h"

#include <QApplication>
#ifdef ZWT_HAVE_MIMALLOC
#include <mimalloc.h>
#endif
#include <memory>

namespace {
constexpr int kMsgNoDisplay = 1042, kCapNoDisplay = 1040;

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
    const bool automatic = argc > 1 && CZWTApp::IsAutoCommandLine({QString::fromLocal8Bit(argv[1])});
    // A run's status file is taken once the toolkit stands: a terminating signal that comes
    // before then waits for it as well, while the start works its way there (not while it waits
    // on a display that does not answer, say, which ends it as the signal says).
    if (automatic)
        CTerminationSignals::Hold();
#ifdef ZWT_HAVE_MIMALLOC
    CFreedMemory::SetRelease([] { mi_collect(true); });
    // Freed pages go back to the system a millisecond after they empty, not a tenth of a second:
    // a step's peak then no longer carries the pages the step before it let go (a twentieth less
    // at the peak of a batch run, at no measurable cost in time). The user's
    // MIMALLOC_DECOMMIT_DELAY (or its older name MIMALLOC_RESET_DELAY) decides when it is set.
    if (std::getenv("MIMALLOC_DECOMMIT_DELAY") == nullptr && std::getenv("MIMALLOC_RESET_DELAY") == nullptr)
        mi_option_set(mi_option_decommit_delay, 1);
#endif
    // Without a display that answers no window can appear: the toolkit would abort, or wait for
    // ever offscreen. Automatic mode then runs as without a display.
    const bool display = CDisplayProbe::Settle();
    if (!automatic && !display) {
        QCoreApplication core(argc, argv);
        CZWTApp app; // its message goes to standard error
        CMessageAlert(nullptr, kMsgNoDisplay, kCapNoDisplay, MessageType::kError);
        return 101;
    }
    // Automatic mode builds no window; only the layout-application question may appear, and only
    // when a display is there.
    const bool widgets = !automatic || display;
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID"); // the toolkit takes it from the environment
    std::unique_ptr<QCoreApplication> qapp(widgets ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    QString translationError;
    if (widgets) {
        Fonts::Install();
        translationError = CToolkitTranslation::Install(*qapp);
    }
    CZWTApp app;
    app.SetCommandLine(QCoreApplication::arguments().mid(1));
    app.SetLeaveRunToExit(automatic);
    if (automatic) {
        // A run never writes over a style sheet that one of this account's windows shows.
        auto services = std::make_unique<CHeadlessServices>();
        services->FindInstancesIn(CInstanceRegistry::DefaultFolder());
        app.SetServices(std::move(services));
    } else {
        auto services = std::make_unique<CQtServices>();
        services->SetStartupId(startupId);
        if (!translationError.isEmpty())
            services->LogAtStart(translationError);
        InstallScriptWaitHooks(services.get());
        CClipboardService::Install(std::make_unique<CQtClipboardService>());
        CMissingFileService::Install(std::make_unique<CMissingFileWidgetService>());
        CFieldRemapService::Install(std::make_unique<CFieldRemapWidgetService>());
        app.SetServices(std::move(services));
        CViewDialogLinks::Install(app);
    }
    if (widgets)
        CPTK7DialogService::Install(std::make_unique<CPTK7DialogWidgetService>());
    if (app.InitInstance() && !automatic)
        qapp->exec();
    const int code = app.ExitInstance();
    CPTK7DialogService::Install(nullptr);
    CViewDialogLinks::Uninstall();
    CClipboardService::Install(nullptr);
    CMissingFileService::Install(nullptr);
    CFieldRemapService::Install(nullptr);
    CK7ControlScript::SetWaitHooks({});
    app.SetServices(nullptr);
    return code;
}

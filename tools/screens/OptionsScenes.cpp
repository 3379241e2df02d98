// Scenes of the options dialog's four pages and of each popup of the menu bar with its enabling.
#include "core/ZWT.h"
#include "dialogs/D722_Dialog.h"
#include "tools/screens/Scene.h"
#include "views/CommandRouter.h"
#include "views/MainFrm.h"

#include <QMenu>
#include <QMenuBar>

namespace {
// Each page gets a dialog of its own, opened directly at that page, so no scene depends on the
// page another one left.
QWidget* OptionsPage(CSceneContext& c, int page)
{
    return new CD722_Dialog(c.frame, page, *c.app->GetDocument(), *c.app->GetINI(), false);
}

// A copy of popup n holding the frame's own actions, enabled as the frame has them now.
QWidget* MenuPopup(CSceneContext& c, int n)
{
    const QList<QAction*> popups = c.frame->menuBar()->actions();
    // A bar with too few entries, or an entry without a popup, gives no scene. With six entries, n
    // = 6 fails the first test and popups[6] is never read.
    if (n >= popups.size() || !popups[n]->menu())
        return nullptr;
    // Both updates come before the actions are copied: the list is taken once, so an entry added
    // to the original popup afterwards would be absent from the copy.
    c.frame->GetCommandRouter()->UpdateActions();
    c.frame->UpdateRecentFileMenu();
    auto* menu = new QMenu;
    menu->setTitle(popups[n]->text());
    // addActions() shares the action objects and does not take ownership, so enabling and texts
    // are the frame's own, and deleting this menu leaves them in place.
    menu->addActions(popups[n]->menu()->actions());
    return menu;
}

CSceneRegistration options0({QStringLiteral("CD722_Dialog-0"), QStringLiteral("dialog"), [](CSceneContext& c) { return OptionsPage(c, 0); }});
CSceneRegistration options1({QStringLiteral("CD722_Dialog-1"), QStringLiteral("dialog"), [](CSceneContext& c) { return OptionsPage(c, 1); }});
CSceneRegistration options2({QStringLiteral("CD722_Dialog-2"), QStringLiteral("dialog"), [](CSceneContext& c) { return OptionsPage(c, 2); }});
CSceneRegistration options3({QStringLiteral("CD722_Dialog-3"), QStringLiteral("dialog"), [](CSceneContext& c) { return OptionsPage(c, 3); }});
// The scene's name is also the popup's position in the menu bar, so reordering the bar changes
// what each of these scenes shows.
CSceneRegistration menu0({QStringLiteral("0"), QStringLiteral("menu"), [](CSceneContext& c) { return MenuPopup(c, 0); }});
CSceneRegistration menu1({QStringLiteral("1"), QStringLiteral("menu"), [](CSceneContext& c) { return MenuPopup(c, 1); }});
CSceneRegistration menu2({QStringLiteral("2"), QStringLiteral("menu"), [](CSceneContext& c) { return MenuPopup(c, 2); }});
CSceneRegistration menu3({QStringLiteral("3"), QStringLiteral("menu"), [](CSceneContext& c) { return MenuPopup(c, 3); }});
CSceneRegistration menu4({QStringLiteral("4"), QStringLiteral("menu"), [](CSceneContext& c) { return MenuPopup(c, 4); }});
CSceneRegistration menu5({QStringLiteral("5"), QStringLiteral("menu"), [](CSceneContext& c) { return MenuPopup(c, 5); }});
CSceneRegistration menu6({QStringLiteral("6"), QStringLiteral("menu"), [](CSceneContext& c) { return MenuPopup(c, 6); }});
} // namespace

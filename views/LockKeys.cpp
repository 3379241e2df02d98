/*
 * Asks the X server through XKB whether the three lock indicators are lit, and gives no state at
 * all without an X11 display.
 */
#include "views/LockKeys.h"

#include <QGuiApplication>

// The X11 headers come last: their macros must not reach Qt's.
#include <X11/XKBlib.h>

namespace LockKeys {
std::optional<State> Read()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    auto named = [display](const char* name) {
        // With True the atom is only looked up, not created; a name unknown to the server gives 0
        // and reads as off.
        const Atom atom = XInternAtom(display, name, True);
        Bool on = False;
        if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return false;
        return on == True;
    };
    State state;
    state.caps = named("Caps Lock");
    state.num = named("Num Lock");
    state.scroll = named("Scroll Lock");
    return state;
}
} // namespace LockKeys

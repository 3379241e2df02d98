#pragma once
// Brings a window of this program forward when another start of the program hands its file to
// it, as the desktop's conventions ask of a program that hands its start to a running instance.
// On X11 every request carries a time the server gives at that moment (taken from a property
// change on a window of a connection of its own), never the time of the window's last event: the
// server refuses a focus change older than the last one, and a window manager that prevents focus
// stealing refuses an activation older than the user's last action, so a window whose last event
// came before another program took the focus would stay behind it. With a window manager that
// names _NET_ACTIVE_WINDOW among its hints, the window's user time is set to that time and the
// manager is asked to activate it (source: an application); without one the window is raised and
// given the focus at that time. A modal window of the program that stands over it (a progress
// window, a box) is raised with it and takes the focus. A minimized window is restored first (to
// the state it had, maximized or not), and a window on another desktop is moved to the one shown,
// where the manager names _NET_WM_DESKTOP. Elsewhere (Wayland, offscreen) the toolkit's own
// raise and activation are used.
// A start that ends after handing its file over shows no window, so the toolkit never ends the
// launcher's startup notification (DESKTOP_STARTUP_ID, with a busy pointer meanwhile); that start
// ends it itself.
#include <QByteArray>

class QWidget;

class CWindowActivation {
public:
    // Restores the window when it is minimized, brings it to the desktop shown, raises it and
    // gives it the focus.
    static void BringForward(QWidget& window);
    // Ends the startup sequence the launcher began under this id (its "remove" message); nothing
    // for an empty id or without an X11 display.
    static void EndStartupNotification(const QByteArray& startupId);
};

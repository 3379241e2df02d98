#pragma once
// Whether a window can appear, decided before the toolkit starts: the toolkit aborts the process
// when the display it is pointed at is gone (a scheduler or terminal multiplexer that kept DISPLAY
// or WAYLAND_DISPLAY after the session ended). Each display the environment names is really
// connected to: X11 by opening and closing the display (given up after a few seconds, for a
// server that accepts and never answers), Wayland by connecting to its socket
// ($XDG_RUNTIME_DIR/$WAYLAND_DISPLAY, or the absolute path WAYLAND_DISPLAY names).
// QT_QPA_PLATFORM decides which displays count: unset, X11 and Wayland; "xcb", X11 only;
// "wayland" (and its variants), Wayland only; a ";"-separated list, what its entries count; any
// other platform (offscreen, minimal, ...) none.

class CDisplayProbe {
public:
    // True when a display that counts answers. The variable of a display nobody serves is removed
    // from the environment, so neither the toolkit nor a program started later tries it; when one
    // was removed, QT_QPA_PLATFORM is unset and the other kind answers, QT_QPA_PLATFORM is set to
    // that kind's platform, so the toolkit does not choose the one that is gone.
    static bool Settle();
};

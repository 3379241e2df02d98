#pragma once
// The keyboard's lock states for the status bar, read from the windowing system where it reports
// them (X11, through XKB). Elsewhere (offscreen, Wayland) nothing is known.
#include <optional>

namespace LockKeys {
struct State {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};
std::optional<State> Read();
} // namespace LockKeys

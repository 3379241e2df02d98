/*
 * Tests whether the display servers named in the environment accept a connection, and clears the
 * variable of one that does not. If that leaves exactly one reachable and no Qt platform is set,
 * it selects the matching one. Settle() has to run before the QApplication is constructed, because
 * Qt reads these variables then.
 */
#include "views/DisplayProbe.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <utility>
#include <unistd.h>

// The X11 headers come last: their macros must not reach Qt's.
#include <X11/Xlib.h>

namespace {
constexpr auto kX11Wait = std::chrono::seconds(5);

bool ReachesX11()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return false;
    // The attempt runs on a thread of its own, left behind when it takes too long.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> reached = answer->get_future();
    // The thread holds its own copies of the promise and the name, since after a timeout it
    // outlives this function.
    std::thread([answer, name] {
        Display* display = XOpenDisplay(name.constData());
        if (display != nullptr)
            XCloseDisplay(display);
        answer->set_value(display != nullptr);
    }).detach();
    // get() is called only once the answer is ready; before that it would block past the time
    // limit.
    return reached.wait_for(kX11Wait) == std::future_status::ready && reached.get();
}

bool ReachesWayland()
{
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty())
        return false;
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        // For example, wayland-0 with /run/user/1000 gives /run/user/1000/wayland-0.
        path = runtime + '/' + path;
    }
    sockaddr_un address{};
    // An equal length is refused too, which leaves room for the terminating zero.
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return reached;
}

struct Counted {
    bool x11 = false;
    bool wayland = false;
};

// An empty setting counts both. "wayland;xcb" also gives both, while "offscreen" gives neither, so
// Settle() then returns false.
Counted CountedBy(const QByteArray& platforms)
{
    if (platforms.trimmed().isEmpty())
        return {true, true};
    Counted counted;
    for (const QByteArray& entry : platforms.split(';')) {
        const QByteArray name = entry.split(':').first().trimmed(); // "name:option=value"
        if (name == "xcb")
            counted.x11 = true;
        else if (name.startsWith("wayland"))
            counted.wayland = true;
    }
    return counted;
}
} // namespace

bool CDisplayProbe::Settle()
{
    const bool x11 = ReachesX11();
    const bool wayland = ReachesWayland();
    bool forgotten = false;
    for (const auto& [name, reached] : {std::pair{"DISPLAY", x11}, std::pair{"WAYLAND_DISPLAY", wayland}}) {
        if (!reached && !qEnvironmentVariableIsEmpty(name)) {
            qunsetenv(name);
            forgotten = true;
        }
    }
    // Left to itself the toolkit may still choose the platform of the display that is gone.
    const QByteArray platforms = qgetenv("QT_QPA_PLATFORM");
    // A platform chosen by the user is left alone.
    if (forgotten && platforms.trimmed().isEmpty() && x11 != wayland)
        qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "wayland");
    const Counted counted = CountedBy(platforms);
    return (counted.x11 && x11) || (counted.wayland && wayland);
}

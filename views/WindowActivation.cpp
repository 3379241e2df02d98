#include "views/WindowActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

// The X11 headers come last: their macros must not reach Qt's.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {
constexpr uint32_t kFromAnApplication = 1; // _NET_ACTIVE_WINDOW's source indication

struct SFreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, SFreeReply>;

// A connection of its own to the display the toolkit uses: the toolkit's event reader would take
// the property change that tells the time.
class CXConnection {
public:
    CXConnection()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        Display* display = x11 ? x11->display() : nullptr;
        if (!display)
            return;
        int screen = 0;
        m_c = xcb_connect(DisplayString(display), &screen);
        if (xcb_connection_has_error(m_c) != 0)
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (; it.rem > 0 && screen > 0; --screen)
            xcb_screen_next(&it);
        if (it.rem > 0)
            m_root = it.data->root;
    }
    ~CXConnection()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    CXConnection(const CXConnection&) = delete;
    CXConnection& operator=(const CXConnection&) = delete;

    bool IsUp() const { return m_root != XCB_WINDOW_NONE; }
    xcb_connection_t* C() const { return m_c; }
    xcb_window_t Root() const { return m_root; }

    xcb_atom_t Atom(const char* name) const
    {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // An unmapped window of this connection, which reports its property changes.
    xcb_window_t ScratchWindow() const
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        return w;
    }

    // The server's time now: that of a property change on a window of this connection.
    xcb_timestamp_t ServerTime() const
    {
        const xcb_window_t w = ScratchWindow();
        const xcb_atom_t stamp = Atom("_ZWT_TIMESTAMP");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, stamp, XCB_ATOM_STRING, 8, 1, "t");
        xcb_flush(m_c);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        while (time == XCB_CURRENT_TIME) {
            const Reply<xcb_generic_event_t> event(xcb_wait_for_event(m_c));
            if (!event)
                break; // the connection broke
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (notify->window == w && notify->atom == stamp)
                    time = notify->time;
            }
        }
        xcb_destroy_window(m_c, w);
        return time;
    }

    // The values of a 32-bit property; empty when the window or the property is not there.
    QList<uint32_t> Values(xcb_window_t w, xcb_atom_t property, xcb_atom_t type) const
    {
        const Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, property, type, 0, 1024), nullptr));
        QList<uint32_t> values;
        if (!reply || reply->format != 32 || reply->type != type)
            return values;
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        const int n = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < n; ++i)
            values.append(data[i]);
        return values;
    }

    // A window manager that follows the desktop's hints runs (its check window names itself, so a
    // hint a manager left behind when it ended does not count) and handles the hint.
    bool ManagerHandles(xcb_atom_t hint) const
    {
        const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
        const QList<uint32_t> named = Values(m_root, check, XCB_ATOM_WINDOW);
        if (named.isEmpty() || Values(named.first(), check, XCB_ATOM_WINDOW) != named)
            return false;
        return Values(m_root, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(hint);
    }

    // Waits until the server has taken every request sent.
    void Sync() const { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

void Raise(const CXConnection& x, xcb_window_t w)
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(x.C(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

// Waits until the server has taken what the toolkit sent on its own connection (the map of a
// window it restores), so that requests of another connection come after it.
void SyncToolkit()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A window on another desktop than the one shown is moved to the shown one (a window on all
// desktops stays): the person who asked for it is there.
void MoveToCurrentDesktop(const CXConnection& x, xcb_window_t w)
{
    const xcb_atom_t desktop = x.Atom("_NET_WM_DESKTOP");
    if (!x.ManagerHandles(desktop))
        return;
    const QList<uint32_t> current = x.Values(x.Root(), x.Atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    const QList<uint32_t> own = x.Values(w, desktop, XCB_ATOM_CARDINAL);
    constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
    if (current.isEmpty() || own.isEmpty() || own.first() == current.first() || own.first() == kAllDesktops)
        return;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = desktop;
    message.data.data32[0] = current.first();
    message.data.data32[1] = kFromAnApplication;
    xcb_send_event(x.C(), 0, x.Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

bool ActivateOnX11(QWidget& frame)
{
    const CXConnection x;
    if (!x.IsUp())
        return false;
    SyncToolkit();
    const xcb_timestamp_t time = x.ServerTime();
    if (time == XCB_CURRENT_TIME)
        return false;
    // A modal window of this program over the frame comes with it and takes the focus.
    QWidget* modal = QApplication::activeModalWidget();
    QWidget& target = modal && modal->isVisible() && modal->isWindow() ? *modal : frame;
    const xcb_window_t frameId = xcb_window_t(frame.winId());
    const xcb_window_t targetId = xcb_window_t(target.winId());
    MoveToCurrentDesktop(x, frameId);
    if (targetId != frameId)
        MoveToCurrentDesktop(x, targetId);
    const xcb_atom_t activate = x.Atom("_NET_ACTIVE_WINDOW");
    if (x.ManagerHandles(activate)) {
        // The user time goes where the toolkit keeps it: a window of its own that the frame names.
        const QList<uint32_t> timeWindow = x.Values(targetId, x.Atom("_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW);
        xcb_change_property(x.C(), XCB_PROP_MODE_REPLACE, timeWindow.isEmpty() ? targetId : timeWindow.first(),
                            x.Atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &time);
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = targetId;
        message.type = activate;
        message.data.data32[0] = kFromAnApplication;
        message.data.data32[1] = time;
        const QWidget* active = QApplication::activeWindow();
        message.data.data32[2] = active ? uint32_t(active->winId()) : uint32_t(XCB_WINDOW_NONE);
        xcb_send_event(x.C(), 0, x.Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        Raise(x, frameId);
        if (targetId != frameId)
            Raise(x, targetId);
        xcb_set_input_focus(x.C(), XCB_INPUT_FOCUS_PARENT, targetId, time);
    }
    x.Sync();
    return true;
}

// A value of a startup message, quoted where it holds a blank, a quote or a backslash.
QByteArray StartupValue(const QByteArray& value)
{
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\'))
        return value;
    QByteArray quoted = value;
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}
} // namespace

void CWindowActivation::BringForward(QWidget& window)
{
    // Restored as it was before it was minimized (maximized stays maximized).
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    if (ActivateOnX11(window))
        return;
    window.raise();
    window.activateWindow();
}

void CWindowActivation::EndStartupNotification(const QByteArray& startupId)
{
    if (startupId.isEmpty())
        return;
    const CXConnection x;
    if (!x.IsUp())
        return;
    // The message goes out in pieces of 20 bytes, the first as _NET_STARTUP_INFO_BEGIN, all with
    // a window of the sender's own, so that nobody mixes it with another sender's message.
    const QByteArray text = "remove: ID=" + StartupValue(startupId) + '\0';
    const xcb_window_t sender = x.ScratchWindow();
    const xcb_atom_t begin = x.Atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = x.Atom("_NET_STARTUP_INFO");
    for (qsizetype at = 0; at < text.size(); at += 20) {
        xcb_client_message_event_t piece {};
        piece.response_type = XCB_CLIENT_MESSAGE;
        piece.format = 8;
        piece.window = sender;
        piece.type = at == 0 ? begin : more;
        std::memcpy(piece.data.data8, text.constData() + at, size_t(std::min<qsizetype>(20, text.size() - at)));
        xcb_send_event(x.C(), 0, x.Root(), XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&piece));
    }
    xcb_destroy_window(x.C(), sender);
    x.Sync();
}

/*
 * Asks the X11 display, through the toolkit's own xcb connection, what the window manager
 * publishes and where a window really is. Each query interns an atom or translates coordinates,
 * reads the reply and frees it with free(). Where there is no xcb connection (another platform, or
 * no application yet), every function gives its neutral answer: false, empty, -1, true, or nothing
 * done. windowManagerEvent sorts the toolkit's native events, and tellOwner writes
 * WM_TRANSIENT_FOR itself.
 */
#include "platform/window_manager.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <QtGui/qguiapplication_platform.h>
#include <QtGui/qtgui-config.h>

#include <algorithm>
#include <cstdlib>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace platform {
namespace {

#if QT_CONFIG(xcb)
xcb_connection_t* connection()
{
    // qGuiApp is null before the application exists, and nativeInterface gives null on a platform
    // other than X11; both lead to a null connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name, std::size_t length)
{
    // only_if_exists is 1, so no atom is created: a name the server has never seen gives
    // XCB_ATOM_NONE, and callers treat that as "no such property".
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(length), name), nullptr);
    const xcb_atom_t found = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(atom);
    return found;
}

// The root window's property `name`, as windows; at most `most`.
std::vector<xcb_window_t> rootWindows(const char* name, std::size_t length, std::uint32_t most)
{
    std::vector<xcb_window_t> windows;
    xcb_connection_t* c = connection();
    if (!c)
        return windows;
    const xcb_atom_t property = atomNamed(c, name, length);
    if (property == XCB_ATOM_NONE)
        return windows;
    // The first screen's root window, where the manager's properties live.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // long_length counts 32-bit units, so `most` bounds the number of windows read.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, most), nullptr);
    // Window IDs are 32-bit items. Any other format, including the 0 of a missing property, leaves
    // the list empty.
    if (reply && reply->format == 32) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        // The value length is in bytes here: 12 bytes give 3 windows.
        windows.assign(ids, ids + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return windows;
}
#endif

}  // namespace

bool windowManagerRuns()
{
#if QT_CONFIG(xcb)
    static constexpr char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    // Static: the check property is read on the first call only, so a manager that starts or stops
    // later is not seen.
    static const bool runs = !rootWindows(kCheck, sizeof kCheck - 1, 1).empty();
    return runs;
#else
    return false;
#endif
}

std::vector<WId> stackingOrder()
{
    std::vector<WId> order;
#if QT_CONFIG(xcb)
    static constexpr char kStacking[] = "_NET_CLIENT_LIST_STACKING";
    for (xcb_window_t w : rootWindows(kStacking, sizeof kStacking - 1, 4096))
        order.push_back(static_cast<WId>(w));
#endif
    return order;
}

int stackingPlace(const QWidget* window)
{
    // winId() on a widget not yet created would create its native window, so such a widget answers
    // -1 first.
    if (!window || !window->testAttribute(Qt::WA_WState_Created))
        return -1;
    const std::vector<WId> order = stackingOrder();
    const auto it = std::find(order.begin(), order.end(), window->winId());
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

bool placeIsCurrent(const QWidget* window)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* c = connection();
    const QWindow* native = window->windowHandle();
    // internalWinId() creates nothing; with no native window there is nothing to compare.
    if (!c || !native || !window->internalWinId())
        return true;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window->internalWinId()), root, 0, 0), nullptr);
    if (!at)
        return true;
    const qreal ratio = native->devicePixelRatio();
    // The server answers in device pixels and the toolkit's geometry is in device-independent
    // ones: dst_x 200 at ratio 2 gives 100.
    const QPoint onDisplay(qRound(at->dst_x / ratio), qRound(at->dst_y / ratio));
    std::free(at);
    return onDisplay == native->geometry().topLeft();
#else
    return true;
#endif
}

bool windowManagerEvent(const QByteArray& type, void* message)
{
#if QT_CONFIG(xcb)
    if (type != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask drops the bit set on events another client sent, so a manager's synthetic
    // ConfigureNotify counts like the server's.
    switch (event->response_type & 0x7f) {
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_EXPOSE:
        return true;
    case XCB_PROPERTY_NOTIFY: {
        static constexpr char kExtents[] = "_NET_FRAME_EXTENTS";
        // Interned once, on the first property event; every later one compares against that atom.
        static const xcb_atom_t extents = connection() ? atomNamed(connection(), kExtents, sizeof kExtents - 1)
                                                       : xcb_atom_t{XCB_ATOM_NONE};
        return reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == extents;
    }
    default:
        return false;
    }
#else
    (void)type;
    (void)message;
    return false;
#endif
}

void tellOwner(const QWidget* window, const QWidget* owner)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* c = connection();
    // Both windows must be created already, so that winId() makes no native window here.
    if (!c || !window || !owner || !window->testAttribute(Qt::WA_WState_Created) ||
        !owner->testAttribute(Qt::WA_WState_Created))
        return;
    const auto id = static_cast<xcb_window_t>(owner->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &id);
    // Flushed so the property reaches the server now, not with the toolkit's next request.
    xcb_flush(c);
#else
    (void)window;
    (void)owner;
#endif
}

}  // namespace platform

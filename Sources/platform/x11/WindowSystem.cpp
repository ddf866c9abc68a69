/*
 * Asks the X server about the desktop: whether it composites, whether it is XWayland, and what the
 * settings manager and the tray publish. Most answers take one path: look up an atom, find the
 * window that owns a selection, read a property from it. Each step waits for its reply, and a
 * missing connection, atom, owner or reply ends in an empty answer rather than an error. Only
 * isXWayland() keeps its result and may open a connection of its own; the other queries use Qt's
 * and ask anew at each call.
 */
#include "WindowSystem.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t* connection() {
    // Null on every platform plugin but xcb (offscreen tests, Wayland).
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen number of DISPLAY (":0.1" is screen 1); Qt runs on that one.
int screenNumber() {
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    // The search starts at the colon so that dots in a host name do not count: "my.host:0.1" finds
    // the dot at 9 and gives 1, while "my.host:0" finds none and gives 0.
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : std::atoi(display.constData() + dot + 1);
}

// The 1 asks for an existing atom only: a name no client has interned gives XCB_ATOM_NONE, as a
// failed request does, and asking does not create it.
xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.constData()), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// `longs` counts units of 4 bytes, and a longer value is cut there. A property that is absent or
// of another type still yields a reply, with no value in it, so callers must check format or
// length as well as null.
PropertyReply property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                       xcb_atom_t type, uint32_t longs) {
    return PropertyReply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr),
        &std::free);
}

xcb_window_t selectionOwner(xcb_connection_t* c, const QByteArray& selection) {
    const xcb_atom_t name = atom(c, selection);
    if (name == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, name), nullptr), &std::free);
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

// XWayland 23.1 and later list an extension of their own; the earlier ones show only in
// the names of their RandR outputs, XWAYLAND0, XWAYLAND1 and on.
bool servesWayland(xcb_connection_t* c) {
    // The array ends in a zero that is not part of the name, hence 8 bytes are sent, not 9.
    const char extension[] = "XWAYLAND";
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> listed(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof extension - 1, extension), nullptr),
        &std::free);
    if (listed && listed->present)
        return true;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return false;
    std::unique_ptr<xcb_randr_get_screen_resources_current_reply_t, decltype(&std::free)> resources(
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, screen->root), nullptr),
        &std::free);
    if (!resources)
        return false;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<xcb_randr_get_output_info_reply_t, decltype(&std::free)> info(
            xcb_randr_get_output_info_reply(
                c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr),
            &std::free);
        if (!info)
            continue;
        // The name in the reply has no terminating zero, so its length must be passed along.
        const QByteArray name(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                              xcb_randr_get_output_info_name_length(info.get()));
        if (name.startsWith("XWAYLAND"))
            return true;
    }
    return false;
}

} // namespace

namespace WindowSystem {

void flush() {
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}

bool isCompositing() {
    // Every Wayland compositor blends what its clients draw.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
    return selectionOwner(c, "_NET_WM_CM_S" + QByteArray::number(screenNumber()))
           != XCB_WINDOW_NONE;
}

bool isXWayland() {
    // The server behind DISPLAY does not change while the app runs.
    static const bool answer = [] {
        if (xcb_connection_t* c = connection())
            return servesWayland(c);
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return false;
        // Qt has no X connection here, so one is opened for this question alone. It has to be
        // closed even when connecting failed, since xcb_connect then still returns an object to
        // free.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const bool xwayland = !xcb_connection_has_error(c) && servesWayland(c);
        xcb_disconnect(c);
        return xwayland;
    }();
    return answer;
}

QByteArray xsettings() {
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    const xcb_window_t manager =
        selectionOwner(c, "_XSETTINGS_S" + QByteArray::number(screenNumber()));
    const xcb_atom_t name = atom(c, "_XSETTINGS_SETTINGS");
    if (manager == XCB_WINDOW_NONE || name == XCB_ATOM_NONE)
        return {};
    // Up to 65536 units of 4 bytes, that is 262144 bytes. An absent property has format 0 and so
    // fails the check for bytes below.
    const PropertyReply reply = property(c, manager, name, XCB_GET_PROPERTY_TYPE_ANY, 1 << 16);
    if (!reply || reply->format != 8)
        return {};
    // The bytes are copied, because the reply that holds them is freed on return.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

quint32 systemTray() {
    xcb_connection_t* c = connection();
    return c ? selectionOwner(c, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screenNumber()))
             : xcb_window_t(XCB_WINDOW_NONE);
}

std::optional<QColor> trayIconColor() {
    xcb_connection_t* c = connection();
    // This may come before the check of `c`: systemTray() tests the connection itself and gives
    // XCB_WINDOW_NONE without one.
    const xcb_window_t tray = systemTray();
    if (!c || tray == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_atom_t name = atom(c, "_NET_SYSTEM_TRAY_COLORS");
    if (name == XCB_ATOM_NONE)
        return std::nullopt;
    // Twelve CARDINALs: the normal, error, warning and success colours, each as red,
    // green and blue from 0 to 65535.
    const PropertyReply reply = property(c, tray, name, XCB_ATOM_CARDINAL, 12);
    // The length is in bytes, so twelve values need 48; a shorter list is refused whole, although
    // only the first three values, the normal colour, are read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 12 * 4)
        return std::nullopt;
    const auto* rgb = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    QColor color;
    // A CARDINAL has 32 bits and may exceed the range: 70000 becomes 65535 here, where the bare
    // cast would wrap it to 4464. Alpha is always full.
    color.setRgba64(QRgba64::fromRgba64(quint16(qMin<uint32_t>(rgb[0], 0xffff)),
                                        quint16(qMin<uint32_t>(rgb[1], 0xffff)),
                                        quint16(qMin<uint32_t>(rgb[2], 0xffff)), 0xffff));
    return color;
}

} // namespace WindowSystem

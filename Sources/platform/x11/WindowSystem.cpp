#include "WindowSystem.h"

#include <QByteArray>
#include <QGuiApplication>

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
    const int dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : std::atoi(display.constData() + dot + 1);
}

xcb_atom_t atom(xcb_connection_t* c, const QByteArray& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.constData()), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t selectionOwner(xcb_connection_t* c, const QByteArray& selection) {
    const xcb_atom_t name = atom(c, selection);
    if (name == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, name), nullptr), &std::free);
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

namespace WindowSystem {

void flush() {
    if (xcb_connection_t* c = connection())
        xcb_flush(c);
}

bool isCompositing() {
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
    return selectionOwner(c, "_NET_WM_CM_S" + QByteArray::number(screenNumber()))
           != XCB_WINDOW_NONE;
}

QByteArray xsettings() {
    xcb_connection_t* c = connection();
    if (!c)
        return {};
    const xcb_window_t manager =
        selectionOwner(c, "_XSETTINGS_S" + QByteArray::number(screenNumber()));
    const xcb_atom_t property = atom(c, "_XSETTINGS_SETTINGS");
    if (manager == XCB_WINDOW_NONE || property == XCB_ATOM_NONE)
        return {};
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, manager, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
            nullptr),
        &std::free);
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace WindowSystem

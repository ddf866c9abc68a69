#pragma once

#include <QByteArray>
#include <QColor>

#include <optional>

// The few things about the window system that Qt does not offer.
namespace WindowSystem {

// Sends the requests queued on the display connection now. Qt flushes when its event
// loop goes idle with work done, but a raise or map made from a timer can otherwise sit
// in the buffer until the next unrelated event arrives.
void flush();

// Whether a compositing manager runs, so that translucent windows really blend with what
// is behind them. Without one, transparent pixels show as black.
bool isCompositing();

// Whether the X server is XWayland (it lists the XWAYLAND extension): the X display of a
// Wayland session, whatever the environment says. Asked of Qt's connection, or of one of
// its own before Qt has one; false without an X server.
bool isXWayland();

// The raw value of the XSETTINGS manager's settings property (the desktop's shared
// preferences on X11); empty when no settings manager runs.
QByteArray xsettings();

// The system tray's manager window (the owner of _NET_SYSTEM_TRAY_S<screen>); 0 when no
// tray runs.
quint32 systemTray();

// The colour the tray asks its icons to draw symbols in: the "normal" entry of the
// manager's _NET_SYSTEM_TRAY_COLORS; nothing when it publishes none.
std::optional<QColor> trayIconColor();

} // namespace WindowSystem

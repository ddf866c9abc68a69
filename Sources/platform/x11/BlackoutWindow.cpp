#include "BlackoutWindow.h"

#include "Xcb.h"

#include <QScreen>

#include <cstdint>

BlackoutWindow::BlackoutWindow(const QScreen& screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The X server fills the window with its black background whenever it shows: nothing
    // for Qt to paint, so no screen-sized buffer here, and the card never waits behind a
    // whole screen's pixels on their way to the server.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Tidymote blackout"));
    setGeometry(screen.geometry());
    xcb_connection_t* connection = Xcb::connection();
    if (const xcb_screen_t* x11Screen = connection ? Xcb::screen(connection) : nullptr) {
        const std::uint32_t black = x11Screen->black_pixel;
        xcb_change_window_attributes(connection, xcb_window_t(winId()), XCB_CW_BACK_PIXEL, &black);
    }
}

QPaintEngine* BlackoutWindow::paintEngine() const { return nullptr; }

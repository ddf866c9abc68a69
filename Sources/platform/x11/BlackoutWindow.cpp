#include "BlackoutWindow.h"

#include <QPainter>
#include <QScreen>

BlackoutWindow::BlackoutWindow(const QScreen& screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Tidymote blackout"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setGeometry(screen.geometry());
}

void BlackoutWindow::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

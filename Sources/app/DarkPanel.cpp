#include "DarkPanel.h"

#include "WindowSystem.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

QColor DarkPanel::labelColor() { return QColor(255, 255, 255, 217); }
QColor DarkPanel::secondaryLabelColor() { return QColor(235, 235, 245, 153); }
QColor DarkPanel::tertiaryLabelColor() { return QColor(235, 235, 245, 77); }

DarkPanel::DarkPanel(QSize size)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      translucent_(WindowSystem::isCompositing()) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Tidymote"));
    if (translucent_)
        setAttribute(Qt::WA_TranslucentBackground);
    setPanelSize(size);
}

void DarkPanel::setPanelSize(QSize size) {
    setFixedSize(size);
    if (translucent_)
        return;
    // No compositor: transparent corners would show black, so the window itself is cut to
    // the rounded shape and painted opaque. The shape is one bit deep: a pixel belongs to
    // the panel when the smooth outline covers at least half of it.
    QImage outline(size, QImage::Format_ARGB32_Premultiplied);
    outline.fill(Qt::transparent);
    QPainter painter(&outline);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, cornerRadius);
    painter.fillPath(shape, Qt::black);
    painter.end();
    setMask(QBitmap::fromImage(outline.createAlphaMask()));
}

void DarkPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!translucent_) {
        // The window's shape already rounds the corners; an outline drawn smooth inside
        // it would blend its edge pixels with the light window background.
        painter.fillRect(rect(), QColor(28, 28, 30));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, QColor(28, 28, 30, 235));
}

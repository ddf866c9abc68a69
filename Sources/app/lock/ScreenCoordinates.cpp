/*
 * Converts rectangles by mirroring y about the primary screen's height, read afresh on each
 * conversion.
 */
#include "ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace ScreenCoordinates {

double primaryHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0.0;
}

QRectF flipped(const QRectF& rect, double primaryHeight) {
    // The height comes off too, as the origin corner changes: with 1080, y 100 and height 200 give
    // 780, and 780 gives 100.
    return {rect.x(), primaryHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

QRectF toGlobal(const QRectF& screenRect) { return flipped(screenRect, primaryHeight()); }

QRectF fromGlobal(const QRectF& globalRect) { return flipped(globalRect, primaryHeight()); }

QRectF frame(const QScreen& screen) { return fromGlobal(QRectF(screen.geometry())); }

} // namespace ScreenCoordinates

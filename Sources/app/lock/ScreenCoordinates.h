#pragma once

#include <QRectF>

class QScreen;

// Window frames are reasoned about in screen coordinates: origin at the bottom-left of the
// primary screen, y growing upwards. Qt, X and pointer positions use global coordinates:
// origin at the top-left of the primary screen, y growing downwards. The two differ only
// by a flip of y about the primary screen's height, done here and nowhere else.
namespace ScreenCoordinates {

// The primary screen's height; 0 when there is no screen.
double primaryHeight();

// The flip itself, either way round: applying it twice gives the rectangle back.
QRectF flipped(const QRectF& rect, double primaryHeight);

QRectF toGlobal(const QRectF& screenRect);
QRectF fromGlobal(const QRectF& globalRect);

// A screen's full frame (panels and docks included) in screen coordinates.
QRectF frame(const QScreen& screen);

} // namespace ScreenCoordinates

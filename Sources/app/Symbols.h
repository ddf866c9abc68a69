#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The app's own symbol images, drawn as SVG and built in, looked up by name
// ("keyboard", "lock.fill", ...). An unknown name gives a null icon or pixmap.
namespace Symbols {

bool exists(const QString& name);
// Drawn in `color`, `size` device-independent pixels square. Below 19 device pixels a
// symbol is drawn from its version for the 16-pixel grid where it has one.
QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
// For menus and buttons: follows the widget's text colour where Qt asks for it.
QIcon icon(const QString& name, const QColor& color = QColor(Qt::black));

// Any built-in SVG drawn in its own colours, `size` device-independent pixels square;
// null when the file is missing or not an SVG.
QPixmap renderSvg(const QString& resourcePath, int size, qreal devicePixelRatio = 1.0);

} // namespace Symbols

#include "Symbols.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The images live in the static library, whose resource registration the linker would
// drop as unreferenced: register them explicitly, once, before the first lookup.
static void registerSymbolResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    (void)registered;
}

namespace Symbols {

namespace {

QString pathOf(const QString& name) { return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg"); }

// Detailed drawings turn to grey blobs at menu size: where a symbol has a drawing made
// for the 16-pixel grid, small images use it.
constexpr int smallestDetailed = 19;

QString pathOf(const QString& name, int pixels) {
    if (pixels < smallestDetailed) {
        const QString small = QStringLiteral(":/symbols/small/") + name + QStringLiteral(".svg");
        if (QFile::exists(small))
            return small;
    }
    return pathOf(name);
}

} // namespace

bool exists(const QString& name) {
    registerSymbolResources();
    // A name never reaches outside the symbol folder.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && QFile::exists(pathOf(name));
}

QPixmap renderSvg(const QString& resourcePath, int size, qreal devicePixelRatio) {
    if (size <= 0)
        return {};
    QSvgRenderer renderer(resourcePath);
    if (!renderer.isValid())
        return {};
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap image(pixels, pixels);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    if (!exists(name))
        return {};
    QPixmap image =
        renderSvg(pathOf(name, qRound(size * devicePixelRatio)), size, devicePixelRatio);
    if (image.isNull())
        return {};
    // The drawings are single-colour shapes: paint the colour through their coverage,
    // as a template image is tinted.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), color);
    painter.end();
    return image;
}

QIcon icon(const QString& name, const QColor& color) {
    if (!exists(name))
        return {};
    QIcon result;
    for (int size : {16, 22, 24, 32, 48, 64})
        result.addPixmap(pixmap(name, size, color));
    return result;
}

} // namespace Symbols

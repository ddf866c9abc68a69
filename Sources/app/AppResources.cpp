#include "AppResources.h"

#include <QPainter>
#include <QSvgRenderer>

static void registerAppResources() { Q_INIT_RESOURCE(app); }

namespace AppResources {

namespace {
const QString iconPath = QStringLiteral(":/app/tidymote.svg");
} // namespace

void registerOnce() {
    static const bool registered = [] {
        registerAppResources();
        return true;
    }();
    (void)registered;
}

QPixmap appIconPixmap(int size, qreal devicePixelRatio) {
    registerOnce();
    QSvgRenderer renderer(iconPath);
    if (!renderer.isValid() || size <= 0)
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

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(appIconPixmap(size));
    return icon;
}

} // namespace AppResources

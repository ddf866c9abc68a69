/*
 * Draws the app icon from an SVG built in as a Qt resource, registering the resources before each
 * render can need them.
 */
#include "AppResources.h"

#include "Symbols.h"

// Q_INIT_RESOURCE declares an external function, so it must expand outside any namespace;
// registerOnce calls it through here.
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
    return Symbols::renderSvg(iconPath, size, devicePixelRatio);
}

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(appIconPixmap(size));
    return icon;
}

} // namespace AppResources

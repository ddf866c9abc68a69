#include "TrayIconImages.h"

#include "Log.h"
#include "Symbols.h"
#include "WindowSystem.h"
#include "XSettings.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How long to watch the icon's place after it is shown: a tray that starts with the
// session may take the icon in seconds later.
constexpr int dockTick = 250;
constexpr int dockTicks = 80;

// The app's drawn image under the name of an installed theme icon. Qt hands the name to
// StatusNotifier hosts, which look it up and draw it in their own colours; everything
// that paints the icon itself (the XEmbed tray) gets the drawn image.
class NamedIconEngine : public QIconEngine {
public:
    NamedIconEngine(QIcon drawn, QString name) : drawn_(std::move(drawn)), name_(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        drawn_.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn_.pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return drawn_.pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn_.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return drawn_.availableSizes(mode, state);
    }
    QString iconName() override { return name_; }
    QIconEngine* clone() const override { return new NamedIconEngine(drawn_, name_); }

private:
    QIcon drawn_;
    QString name_;
};

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance, from 0 for black to 1 for white.
double luminance(const QColor& color) {
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
           + 0.0722 * linear(color.blueF());
}

} // namespace

QColor TrayIconImages::symbolColor(const Panel& panel) {
    if (panel.statusNotifier)
        return symbolicGrey();
    if (panel.trayColor)
        return *panel.trayColor;
    if (panel.background) {
        const QColor black(Qt::black), white(Qt::white);
        return contrast(white, *panel.background) > contrast(black, *panel.background) ? white
                                                                                       : black;
    }
    if (panel.themeName.toLower().endsWith("-dark"))
        return QColor(Qt::white);
    return panel.paletteText;
}

double TrayIconImages::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<QColor> TrayIconImages::panelBehind(const QImage& iconArea) {
    const int w = iconArea.width(), h = iconArea.height();
    if (w < 2 || h < 2)
        return std::nullopt;
    std::vector<QColor> ring;
    for (int x = 0; x < w; ++x) {
        ring.push_back(iconArea.pixelColor(x, 0));
        ring.push_back(iconArea.pixelColor(x, h - 1));
    }
    for (int y = 1; y < h - 1; ++y) {
        ring.push_back(iconArea.pixelColor(0, y));
        ring.push_back(iconArea.pixelColor(w - 1, y));
    }
    const auto middle = ring.begin() + std::ptrdiff_t(ring.size() / 2);
    std::nth_element(ring.begin(), middle, ring.end(),
                     [](const QColor& a, const QColor& b) { return luminance(a) < luminance(b); });
    return *middle;
}

QString TrayIconImages::themeIconName(bool locked) {
    return locked ? QStringLiteral("tidymote-locked-symbolic")
                  : QStringLiteral("tidymote-symbolic");
}

TrayIconImages::TrayIconImages(QSystemTrayIcon& tray, bool statusNotifier)
    : QObject(&tray), tray_(tray), statusNotifier_(statusNotifier) {
    color_ = currentColor();
    watchDocking();
}

void TrayIconImages::watchDocking() {
    // Qt says nothing when the tray takes the icon in, and before that the icon's window
    // sits undocked in a corner of the screen: look at the panel wherever the icon has
    // come to rest, each time it comes to rest somewhere new. A lock's blackout may cover
    // the panel then (the opening lock starts with the app): that look waits for the
    // lock's end, where icon() takes it.
    dockWatch_.setInterval(dockTick);
    connect(&dockWatch_, &QTimer::timeout, this, [this] {
        const QRect area = tray_.geometry();
        const bool resting = !area.isEmpty() && area == lastSeen_ && area != measuredAt_;
        if (resting && locked_ && area != deferredAt_) {
            deferredAt_ = area;
            Log::debug([&] {
                return "tray panel at " + std::to_string(area.x()) + "," + std::to_string(area.y())
                       + ": measured when the lock ends";
            });
        }
        if (resting && !locked_) {
            measure(area);
            const QColor next = currentColor();
            if (next != color_) {
                color_ = next;
                if (onColorChange)
                    onColorChange();
            }
        }
        lastSeen_ = area;
        if (++watchTicks_ >= dockTicks)
            dockWatch_.stop();
    });
    dockWatch_.start();
}

void TrayIconImages::measure(const QRect& area) {
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (screen == nullptr)
        return;
    // The screen's pixels, not the icon window's: they are what the user sees, including
    // a panel a compositor draws.
    const QRect local = area.translated(-screen->geometry().topLeft());
    const QImage shot =
        screen->grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
    measuredAt_ = area;
    background_ = panelBehind(shot);
    Log::debug([&] {
        return "tray panel at " + std::to_string(area.x()) + "," + std::to_string(area.y()) + ": "
               + (background_ ? background_->name().toStdString() : std::string("unknown"));
    });
}

QColor TrayIconImages::currentColor() const {
    Panel panel;
    panel.statusNotifier = statusNotifier_;
    panel.trayColor = WindowSystem::trayIconColor();
    panel.background = background_;
    panel.themeName =
        XSettings::string(WindowSystem::xsettings(), "Net/ThemeName").value_or(QByteArray());
    panel.paletteText = QGuiApplication::palette().color(QPalette::WindowText);
    return symbolColor(panel);
}

QIcon TrayIconImages::icon(bool locked) {
    // A lock's windows may cover the panel: measure only between locks, and only where
    // the icon has not been measured yet.
    locked_ = locked;
    if (!locked) {
        const QRect area = tray_.geometry();
        if (!area.isEmpty() && area != measuredAt_)
            measure(area);
    }
    color_ = currentColor();

    const QPair<bool, QRgb> key(locked, color_.rgba());
    auto found = icons_.constFind(key);
    if (found != icons_.constEnd())
        return *found;
    const QIcon drawn =
        Symbols::icon(locked ? QStringLiteral("lock.fill") : QStringLiteral("keyboard"), color_);
    const QString name = themeIconName(locked);
    const QIcon image = QIcon::hasThemeIcon(name) ? QIcon(new NamedIconEngine(drawn, name)) : drawn;
    icons_.insert(key, image);
    return image;
}

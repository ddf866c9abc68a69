#include "DarkPanel.h"

#include "WindowSystem.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

class DarkPanelAccessible : public QAccessibleWidget {
public:
    explicit DarkPanelAccessible(DarkPanel* panel)
        : QAccessibleWidget(panel, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text kind) const override {
        const auto* panel = static_cast<const DarkPanel*>(widget());
        if (kind == QAccessible::Name)
            return panel->spokenName();
        if (kind == QAccessible::Description)
            return panel->spokenDescription();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String("DarkPanel") && object && object->isWidgetType())
        return new DarkPanelAccessible(static_cast<DarkPanel*>(object));
    return nullptr;
}

} // namespace

QColor DarkPanel::labelColor() { return QColor(255, 255, 255, 217); }
QColor DarkPanel::secondaryLabelColor() { return QColor(235, 235, 245, 153); }
QColor DarkPanel::tertiaryLabelColor() { return QColor(235, 235, 245, 77); }

DarkPanel::DarkPanel(QSize size)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      translucent_(WindowSystem::isCompositing()) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)factoryInstalled;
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

void DarkPanel::announce() {
    if (!QAccessible::isActive())
        return;
    for (QAccessible::Event kind :
         {QAccessible::NameChanged, QAccessible::DescriptionChanged, QAccessible::Alert}) {
        QAccessibleEvent event(this, kind);
        QAccessible::updateAccessibility(&event);
    }
}

QColor DarkPanel::face() const {
    return translucent_ ? QColor(28, 28, 30, 235) : QColor(28, 28, 30);
}

void DarkPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor face = this->face();
    if (!translucent_) {
        // The window's shape already rounds the corners; an outline drawn smooth inside
        // it would blend its edge pixels with the light window background.
        painter.fillRect(rect(), face);
        return;
    }
    // Between the corners the face is flat: a repaint there (the countdown's digits, once
    // a second) fills the band it lies in, which the painter clips to what is repainted,
    // without the smooth outline's curves. A pixel clear of the band's edges is covered
    // whole by the outline too, at any scale, so it comes out the same.
    const int radius = int(std::ceil(cornerRadius));
    const QRect across = rect().adjusted(0, radius, 0, -radius);
    const QRect down = rect().adjusted(radius, 0, -radius, 0);
    const QRect dirty = event->rect();
    for (const QRect& band : {across, down}) {
        if (band.adjusted(1, 1, -1, -1).contains(dirty)) {
            painter.fillRect(band, face);
            return;
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, face);
}

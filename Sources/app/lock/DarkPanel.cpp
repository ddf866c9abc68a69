#include "DarkPanel.h"

#include "WindowSystem.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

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

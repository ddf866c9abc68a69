#include "HoldButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Presents the button to assistive technologies as a button named after its title, whose
// press action clicks it.
class HoldButtonAccessible : public QAccessibleWidget {
public:
    explicit HoldButtonAccessible(HoldButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction())
            static_cast<HoldButton*>(widget())->accessibilityPerformPress();
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String("HoldButton") && object && object->isWidgetType())
        return new HoldButtonAccessible(static_cast<HoldButton*>(object));
    return nullptr;
}

} // namespace

HoldButton::HoldButton(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)factoryInstalled;
    // The label stays what it was at construction, as assistive tools may cache it.
    setAccessibleName(title);
    setGeometry(0, 0, 150, height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

const QFont& HoldButton::titleFont() {
    static const QFont font = [] {
        QFont f = QApplication::font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        return f;
    }();
    return font;
}

void HoldButton::setTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    updateGeometry();
    update();
}

void HoldButton::setProgress(double progress) {
    // The controller writes this thirty times a second: repaint only on a real change.
    if (progress == progress_)
        return;
    progress_ = progress;
    update();
}

void HoldButton::setProminent(bool prominent) {
    prominent_ = prominent;
    update();
}

void HoldButton::setPressed(bool pressed) {
    pressed_ = pressed;
    update();
}

QSize HoldButton::sizeHint() const {
    const double titleWidth = std::ceil(QFontMetricsF(titleFont()).horizontalAdvance(title_));
    return {std::max(minimumWidth, static_cast<int>(titleWidth) + titlePadding), height};
}

bool HoldButton::accessibilityPerformPress() {
    if (onClick)
        onClick();
    return true;
}

void HoldButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);

    QColor base = prominent_ ? palette().color(QPalette::Active, QPalette::Highlight)
                             : QColor(255, 255, 255, qRound(0.14 * 255));
    if (pressed_) {
        // 0.2 of the way towards black, alpha kept.
        base = QColor::fromRgbF(base.redF() * 0.8f, base.greenF() * 0.8f, base.blueF() * 0.8f,
                                base.alphaF());
    }
    painter.fillPath(shape, base);

    if (progress_ > 0) {
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(QRectF(0, 0, bounds.width() * std::min(progress_, 1.0), bounds.height()),
                         QColor(255, 255, 255, qRound(0.35 * 255)));
        painter.restore();
    }

    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    painter.drawText(bounds, Qt::AlignCenter, title_);
}

void HoldButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setPressed(true);
}

void HoldButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setPressed(false);
    // A release dragged off the button cancels the click.
    if (rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

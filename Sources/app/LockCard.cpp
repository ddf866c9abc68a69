#include "LockCard.h"

#include "CountdownLabel.h"
#include "HoldButton.h"
#include "WindowSystem.h"
#include "ScreenCoordinates.h"
#include "Symbols.h"

#include <QApplication>
#include <QBitmap>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 44;

template <typename Label = QLabel>
Label* makeLabel(int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new Label(parent);
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

QColor LockCard::labelColor() { return QColor(255, 255, 255, 217); }
QColor LockCard::secondaryLabelColor() { return QColor(235, 235, 245, 153); }
QColor LockCard::tertiaryLabelColor() { return QColor(235, 235, 245, 77); }

LockCard::LockCard()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                           | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      translucent_(WindowSystem::isCompositing()) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Tidymote"));
    setFixedSize(width, height);
    if (translucent_) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // No compositor: transparent corners would show black, so the window itself is
        // cut to the rounded shape and painted opaque. The shape is one bit deep: a pixel
        // belongs to the card when the smooth outline covers at least half of it.
        QImage outline(width, height, QImage::Format_ARGB32_Premultiplied);
        outline.fill(Qt::transparent);
        QPainter painter(&outline);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, width, height), cornerRadius, cornerRadius);
        painter.fillPath(shape, Qt::black);
        painter.end();
        setMask(QBitmap::fromImage(outline.createAlphaMask()));
    }

    headline = makeLabel(20, QFont::DemiBold, labelColor(), this);
    hint = makeLabel(13, QFont::Normal, secondaryLabelColor(), this);
    countdown = makeLabel<CountdownLabel>(13, QFont::Normal, secondaryLabelColor(), this);
    caught = makeLabel(11, QFont::Normal, tertiaryLabelColor(), this);
    unlockButton = new HoldButton(QStringLiteral("Unlock"), this);
    addTimeButton = new HoldButton(QStringLiteral("Add a minute"), this);
    addTimeButton->setProminent(false);
    icon_ = new QLabel(this);
    icon_->setFixedSize(iconSize, iconSize);
    icon_->setAlignment(Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(addTimeButton);
    buttons->addWidget(unlockButton);

    // Spacing between items is given one gap at a time, so each gap is exactly the
    // figure written here.
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addStretch(1);
    stack->addWidget(icon_, 0, Qt::AlignHCenter);
    stack->addSpacing(10);
    stack->addWidget(headline, 0, Qt::AlignHCenter);
    stack->addSpacing(6);
    stack->addWidget(hint, 0, Qt::AlignHCenter);
    stack->addSpacing(6);
    stack->addWidget(countdown, 0, Qt::AlignHCenter);
    stack->addSpacing(16);
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);
    stack->addSpacing(14);
    stack->addWidget(caught, 0, Qt::AlignHCenter);
    stack->addStretch(1);
}

QString LockCard::symbolName(LockMode mode) {
    switch (mode) {
    case LockMode::keyboard: return QStringLiteral("keyboard");
    case LockMode::keyboardAndTrackpad: return QStringLiteral("rectangle.and.hand.point.up.left");
    case LockMode::screen: return QStringLiteral("sparkles.rectangle.stack");
    }
    return {};
}

void LockCard::configure(LockMode mode) {
    // A missing symbol leaves an empty space of the same size, so nothing else moves.
    icon_->setPixmap(Symbols::pixmap(symbolName(mode), iconSize, secondaryLabelColor(),
                                     devicePixelRatioF()));
    headline->setText(text(mode.headline()));
    hint->setText(text(mode.unlockHint()));
    unlockButton->setTitle(mode.blocksPointer() ? QStringLiteral("Hold to unlock")
                                                : QStringLiteral("Unlock"));
    unlockButton->setProgress(0);
    caught->setText(QStringLiteral(" "));
}

QString LockCard::caughtText(long long count) {
    return count == 1 ? QStringLiteral("1 key press caught")
                      : QString::number(count) + QStringLiteral(" key presses caught");
}

void LockCard::showCaught(long long count) { caught->setText(caughtText(count)); }

QPointF LockCard::origin(const QRectF& screenFrame, const QSizeF& cardSize, bool low) {
    const double x = screenFrame.center().x() - cardSize.width() * 0.5;
    const double y = low ? screenFrame.top() + lowMargin
                         : screenFrame.center().y() - cardSize.height() * 0.5;
    return {x, y};
}

QRect LockCard::placement(const QScreen& screen, bool low) const {
    const QRectF frame(origin(ScreenCoordinates::frame(screen), size(), low), QSizeF(size()));
    return ScreenCoordinates::toGlobal(frame).toRect();
}

QRectF LockCard::frame() const { return ScreenCoordinates::fromGlobal(QRectF(geometry())); }

void LockCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The dark face of a heads-up panel: slightly see-through where a compositor can
    // blend it, solid otherwise.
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

void LockCard::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (onMoved)
        onMoved();
}

#include "LockCard.h"

#include "CountdownLabel.h"
#include "HoldButton.h"
#include "ScreenCoordinates.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 44;
constexpr int countdownInset = 20;

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

} // namespace

LockCard::LockCard() : DarkPanel(QSize(width, height)), noteTimer_(new QTimer(this)) {
    noteTimer_->setSingleShot(true);
    noteTimer_->setInterval(noteMilliseconds);
    connect(noteTimer_, &QTimer::timeout, this, [this] { hint->setText(hintText_); });
    headline = addLabel(20, QFont::DemiBold, labelColor());
    hint = addLabel(13, QFont::Normal, secondaryLabelColor());
    countdown = addLabel<CountdownLabel>(13, QFont::Normal, secondaryLabelColor());
    // Its text changes every second. At a fixed size (the text is drawn centred in it) a
    // new text only repaints the line, and the card is not laid out again each time.
    countdown->setFixedSize(width - 2 * countdownInset, countdown->sizeHint().height());
    caught = addLabel(11, QFont::Normal, tertiaryLabelColor());
    // Its text changes many times a second while keys are caught: at a fixed size, as the
    // countdown's, a new count only repaints the line.
    caught->setText(QStringLiteral(" "));
    caught->setFixedSize(width - 2 * countdownInset, caught->sizeHint().height());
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
    if (devicePixelRatioF() != symbolRatio_) {
        symbols_ = {};
        symbolRatio_ = devicePixelRatioF();
    }
    QPixmap& symbol = symbols_[static_cast<LockMode::Value>(mode)];
    if (symbol.isNull())
        symbol = Symbols::pixmap(symbolName(mode), iconSize, secondaryLabelColor(), symbolRatio_);
    // A missing symbol leaves an empty space of the same size, so nothing else moves.
    icon_->setPixmap(symbol);
    headline->setText(text(mode.headline()));
    noteTimer_->stop();
    hintText_ = text(mode.unlockHint());
    hint->setText(hintText_);
    unlockButton->setTitle(mode.blocksPointer() ? QStringLiteral("Hold to unlock")
                                                : QStringLiteral("Unlock"));
    unlockButton->setProgress(0);
    caught->setText(QStringLiteral(" "));
}

void LockCard::showNote(const QString& note) {
    hint->setText(note);
    // Starting a running timer restarts it, so a second note gets its full time instead of the
    // remainder of the first.
    noteTimer_->start();
}

QString LockCard::caughtText(long long count) {
    return count == 1 ? QStringLiteral("1 key press caught")
                      : QString::number(count) + QStringLiteral(" key presses caught");
}

void LockCard::showCaught(long long count) { caught->setText(caughtText(count)); }

// Gives the card's bottom-left corner, since y grows upwards and top() of the frame is therefore
// its lower edge. On a 1920 by 1080 screen at the origin, a card of 400 by 200 that is not low
// lands at (760, 440).
QPointF LockCard::origin(const QRectF& screenFrame, const QSizeF& cardSize, bool low, double scale) {
    const double x = screenFrame.center().x() - cardSize.width() * 0.5;
    const double y = low ? screenFrame.top() + lowMargin * scale
                         : screenFrame.center().y() - cardSize.height() * 0.5;
    return {x, y};
}

// The spot is computed for the scaled card, but the returned rectangle keeps the widget's own size
// around the same centre. At scale 0.5 a card of 400 by 200 is placed as if it were 200 by 100,
// yet the result is still 400 by 200.
QRect LockCard::placement(const QScreen& screen, bool low, double scale) const {
    const QSizeF shown = QSizeF(size()) * scale;
    const QRectF where(origin(ScreenCoordinates::frame(screen), shown, low, scale), shown);
    QRectF frame{QPointF(), QSizeF(size())};
    frame.moveCenter(ScreenCoordinates::toGlobal(where).center());
    return frame.toRect();
}

QRectF LockCard::frame() const { return ScreenCoordinates::fromGlobal(QRectF(geometry())); }

// The widget already has its new position when this event arrives, so onMoved can read frame() and
// get the current place.
void LockCard::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (onMoved)
        onMoved();
}

#include "LockCard.h"

#include "CountdownLabel.h"
#include "HoldButton.h"
#include "LockTexts.h"
#include "ScreenCoordinates.h"
#include "Symbols.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int iconSize = 44;
// How far the texts keep from the card's edges; the countdown's line keeps a little further.
constexpr int textInset = 16;
constexpr int countdownInset = 20;
constexpr int buttonSpacing = 10;
// The card grows no wider than this for a language's longer words; texts wrap instead.
constexpr int widest = 500;

} // namespace

LockCard::LockCard() : DarkPanel(QSize(width, height)), noteTimer_(new QTimer(this)) {
    noteTimer_->setSingleShot(true);
    noteTimer_->setInterval(noteMilliseconds);
    connect(noteTimer_, &QTimer::timeout, this, [this] {
        hint->setText(hintText_);
        textsChanged();
    });
    headline = addLabel(20, QFont::DemiBold, labelColor());
    hint = addLabel(13, QFont::Normal, secondaryLabelColor());
    headline->setWordWrap(true);
    hint->setWordWrap(true);
    countdown = addLabel<CountdownLabel>(13, QFont::Normal, secondaryLabelColor());
    // Its text changes every second. At a fixed size (the text is drawn centred in it) a
    // new text only repaints the line, and the card is not laid out again each time.
    countdown->setFixedSize(width - 2 * countdownInset, countdown->sizeHint().height());
    caught = addLabel<CountdownLabel>(11, QFont::Normal, tertiaryLabelColor());
    // Its text changes many times a second while keys are caught: at a fixed size, as the
    // countdown's, a new count only repaints the line, and where only digits changed
    // (from the second key on, but where the count gains a digit), only their cells.
    caught->setText(QStringLiteral(" "));
    caught->setFixedSize(width - 2 * countdownInset, caught->sizeHint().height());
    // Both lie on the face's flat band.
    countdown->setBackdrop(face());
    caught->setBackdrop(face());
    unlockButton = new HoldButton(tr("Unlock"), this);
    addTimeButton = new HoldButton(tr("Add a minute"), this);
    addTimeButton->setProminent(false);
    icon_ = new QLabel(this);
    icon_->setFixedSize(iconSize, iconSize);
    icon_->setAlignment(Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(buttonSpacing);
    buttons->addWidget(addTimeButton);
    buttons->addWidget(unlockButton);

    // Spacing between items is given one gap at a time, so each gap is exactly the
    // figure written here.
    auto* stack = new QVBoxLayout(this);
    // The texts span the card within the inset, each line centred, so that a text that
    // wraps is measured at the width it is shown at.
    stack->setContentsMargins(textInset, 0, textInset, 0);
    stack->setSpacing(0);
    stack->addStretch(1);
    stack->addWidget(icon_, 0, Qt::AlignHCenter);
    stack->addSpacing(10);
    stack->addWidget(headline);
    stack->addSpacing(6);
    stack->addWidget(hint);
    stack->addSpacing(6);
    stack->addWidget(countdown, 0, Qt::AlignHCenter);
    stack->addSpacing(16);
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);
    stack->addSpacing(14);
    stack->addWidget(caught);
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
    headline->setText(LockTexts::headline(mode));
    noteTimer_->stop();
    hintText_ = LockTexts::unlockHint(mode);
    hint->setText(hintText_);
    unlockButton->setTitle(mode.blocksPointer() ? tr("Hold to unlock") : tr("Unlock"));
    unlockButton->setProgress(0);
    caught->setText(QStringLiteral(" "));
    fitToTexts();
    textsChanged();
}

void LockCard::fitToTexts() {
    const int buttons =
        addTimeButton->sizeHint().width() + buttonSpacing + unlockButton->sizeHint().width();
    const int headlineWidth = QFontMetrics(headline->font()).horizontalAdvance(headline->text());
    const int cardWidth =
        std::clamp(std::max(buttons, headlineWidth) + 2 * textInset, int(width), widest);
    countdown->setFixedWidth(cardWidth - 2 * countdownInset);
    caught->setFixedWidth(cardWidth - 2 * countdownInset);
    layout()->invalidate();
    setPanelSize({cardWidth, std::max(int(height), layout()->totalHeightForWidth(cardWidth))});
}

void LockCard::showNote(const QString& note) {
    hint->setText(note);
    noteTimer_->start();
    textsChanged();
    announce();
}

QString LockCard::spokenName() const {
    return tr("%1. %2").arg(headline->text(), countdown->text());
}

QString LockCard::spokenDescription() const {
    return hint->text();
}

QString LockCard::caughtText(long long count) {
    return LockTexts::keysCaught(count);
}

void LockCard::showCaught(long long count) {
    caught->setText(caughtText(count));
    textsChanged();
}

void LockCard::showCountdown(const QString& text) {
    if (text == countdown->text())
        return;
    countdown->setText(text);
    textsChanged();
}

DrawnCard::Texts LockCard::texts() const {
    return {headline->text(), hint->text(), countdown->text(), caught->text(), unlockButton->title(),
            addTimeButton->title()};
}

void LockCard::clickUnlock() {
    if (unlockButton->onClick)
        unlockButton->onClick();
}

void LockCard::clickAddTime() {
    if (addTimeButton->onClick)
        addTimeButton->onClick();
}

void LockCard::textsChanged() {
    if (onTextsChanged)
        onTextsChanged();
}

QPointF LockCard::origin(const QRectF& screenFrame, const QSizeF& cardSize, bool low, double scale) {
    const double x = screenFrame.center().x() - cardSize.width() * 0.5;
    const double y = low ? screenFrame.top() + lowMargin * scale
                         : screenFrame.center().y() - cardSize.height() * 0.5;
    return {x, y};
}

QRect LockCard::placement(const QScreen& screen, bool low, double scale) const {
    const QSizeF shown = QSizeF(size()) * scale;
    const QRectF where(origin(ScreenCoordinates::frame(screen), shown, low, scale), shown);
    QRectF frame{QPointF(), QSizeF(size())};
    frame.moveCenter(ScreenCoordinates::toGlobal(where).center());
    return frame.toRect();
}

QRectF LockCard::frame() const { return ScreenCoordinates::fromGlobal(QRectF(geometry())); }

void LockCard::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (onMoved)
        onMoved();
}

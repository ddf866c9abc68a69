/*
 * Builds a small panel with a warning icon, two wrapped texts and an OK button, and hides it again
 * by itself. Texts go in first, since they decide the height that the centred frame is computed
 * from. The button and the timer both just hide the widget, so every way out ends in the hide
 * event, which tells the owner.
 */
#include "LockNotice.h"

#include "HoldButton.h"
#include "Symbols.h"

#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int iconSize = 32;
}

LockNotice::LockNotice() : DarkPanel(QSize(width, height)), hideTimer_(new QTimer(this)) {
    auto* icon = new QLabel(this);
    icon->setFixedSize(iconSize, iconSize);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), iconSize,
                                    secondaryLabelColor(), devicePixelRatioF()));
    headline = addLabel(20, QFont::DemiBold, labelColor());
    hint = addLabel(13, QFont::Normal, secondaryLabelColor());
    headline->setWordWrap(true);
    hint->setWordWrap(true);
    okButton = new HoldButton(tr("OK"), this);
    okButton->onClick = [this] { hide(); };

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 0, 24, 0);
    stack->setSpacing(0);
    stack->addStretch(1);
    stack->addWidget(icon, 0, Qt::AlignHCenter);
    stack->addSpacing(10);
    stack->addWidget(headline);
    stack->addSpacing(6);
    stack->addWidget(hint);
    stack->addSpacing(16);
    stack->addWidget(okButton, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    hideTimer_->setSingleShot(true);
    hideTimer_->setInterval(showMilliseconds);
    connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void LockNotice::setTexts(const QString& headlineText, const QString& hintText) {
    setWindowTitle(tr("Tidymote: %1").arg(headlineText));
    headline->setText(headlineText);
    hint->setText(hintText);
    // Taller where a language's words take more lines.
    layout()->invalidate();
    // The width stays fixed and the height only grows: texts needing 170 keep 200, texts needing
    // 230 get 230.
    setPanelSize({width, std::max(int(height), layout()->totalHeightForWidth(width))});
}

QRect LockNotice::frameCentredOn(const QRect& area) const {
    // Uses the current size, so call it after setTexts(). At 380 by 200 on a 1920 by 1080 area at
    // the origin, the corner is (959 - 189, 539 - 99) = (770, 440).
    return QRect(area.center() - rect().center(), size());
}

QString LockNotice::spokenName() const {
    return headline->text();
}
QString LockNotice::spokenDescription() const {
    return hint->text();
}

void LockNotice::showEvent(QShowEvent* event) {
    DarkPanel::showEvent(event);
    hideTimer_->start();
    announce();
}

void LockNotice::hideEvent(QHideEvent* event) {
    DarkPanel::hideEvent(event);
    // After OK the timer is still running; left alone, it could cut a later showing short.
    hideTimer_->stop();
    if (onHidden)
        onHidden();
}

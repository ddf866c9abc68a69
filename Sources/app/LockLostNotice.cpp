/*
 * Builds a panel with fixed texts saying that the desktop ended the lock, and shows it over a
 * given area. The OK button and a single-shot timer both just hide it, so the same panel can be
 * shown again. Only showCentredOn() starts the countdown.
 */
#include "LockLostNotice.h"

#include "HoldButton.h"
#include "Symbols.h"

#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int iconSize = 32;
}

LockLostNotice::LockLostNotice() : DarkPanel(QSize(width, height)), hideTimer_(new QTimer(this)) {
    setWindowTitle(QStringLiteral("Tidymote: lock ended"));
    auto* icon = new QLabel(this);
    icon->setFixedSize(iconSize, iconSize);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), iconSize,
                                    secondaryLabelColor(), devicePixelRatioF()));
    headline = addLabel(20, QFont::DemiBold, labelColor());
    headline->setText(QStringLiteral("Keys are no longer blocked"));
    hint = addLabel(13, QFont::Normal, secondaryLabelColor());
    hint->setText(QStringLiteral("Your desktop took the keyboard back, so the lock has ended."));
    hint->setWordWrap(true);
    okButton = new HoldButton(QStringLiteral("OK"), this);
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

void LockLostNotice::showCentredOn(const QRect& area) {
    // QRect centres are whole numbers: for a 380 by 200 panel on an area of 1920 by 1080 at the
    // origin, (959, 539) minus (189, 99) puts the top-left corner at (770, 440).
    move(area.center() - rect().center());
    show();
    raise();
    // Starting a running timer restarts it, so a repeated show gets the full time again.
    hideTimer_->start();
}

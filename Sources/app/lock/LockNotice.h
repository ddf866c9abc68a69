#pragma once

#include "DarkPanel.h"

#include <functional>

class HoldButton;
class QLabel;
class QTimer;

// What shows when a lock ends without the user asking, or cannot start at all: in the
// card's own style, where the card was or would have been, so the user sees at once
// whether keys reach their apps. It goes away by itself showMilliseconds after it shows,
// or with OK. Its owner shows it, on whatever surface the window system offers.
class LockNotice : public DarkPanel {
    Q_OBJECT

public:
    static constexpr int width = 380;
    static constexpr int height = 200;
    static constexpr int showMilliseconds = 8000;

    LockNotice();

    QLabel* headline;
    QLabel* hint;
    HoldButton* okButton;

    // After it went away, whichever way.
    std::function<void()> onHidden;

    void setTexts(const QString& headline, const QString& hint);
    QString spokenName() const override;
    QString spokenDescription() const override;

    // Its frame when centred on `area` (global coordinates).
    QRect frameCentredOn(const QRect& area) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* hideTimer_;
};

#pragma once

#include "DarkPanel.h"

class HoldButton;
class QLabel;
class QTimer;

// What shows when a lock ends because the desktop took the input away: in the card's own
// style, where the card was, so the user sees at once that keys reach their apps again.
// It goes away by itself after a few seconds, or with OK.
class LockLostNotice : public DarkPanel {
    Q_OBJECT

public:
    static constexpr int width = 380;
    static constexpr int height = 200;
    static constexpr int showMilliseconds = 8000;

    LockLostNotice();

    QLabel* headline;
    QLabel* hint;
    HoldButton* okButton;

    // Shows it centred on `area` (global coordinates) for showMilliseconds.
    void showCentredOn(const QRect& area);

private:
    QTimer* hideTimer_;
};

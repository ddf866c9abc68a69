#pragma once

#include <QWidget>

class QScreen;

// A plain black window over one screen's full frame while a screen lock runs. It lets
// every click fall through (the lock's pointer grab swallows them anyway) and never takes
// focus. Like the card it bypasses the window manager; it is shown before the card, so
// the card stays above it.
class BlackoutWindow : public QWidget {
    Q_OBJECT

public:
    // Sized to the screen, not shown.
    explicit BlackoutWindow(const QScreen& screen);

    // None: the X server draws it (see the constructor).
    QPaintEngine* paintEngine() const override;
};

#pragma once

#include "DarkPanel.h"
#include "LockSession.h"
#include "LockSurface.h"

#include <QPixmap>
#include <QRectF>

#include <functional>

class CountdownLabel;
class HoldButton;
class QLabel;
class QScreen;
class QTimer;

// The small dark card that floats above everything while a lock runs: what is locked,
// how to get out, the time left, the caught key presses and two buttons. It is passive:
// its owner configures it, places it, writes the countdown and drives the hold fill.
//
// Bypassing the window manager keeps it above the blackout windows (which bypass it too);
// never taking focus, a click on it leaves the keyboard where it was. Where the desktop
// draws the card itself, it draws it from what this one says (DrawnCard).
class LockCard : public DarkPanel, public DrawnCard {
    Q_OBJECT

public:
    // Its size, where its texts fit; it grows for a language's longer words.
    static constexpr int width = 380;
    static constexpr int height = 280;
    // How far the bottom edge sits above the screen's bottom edge when placed low.
    static constexpr double lowMargin = 60;

    LockCard();

    QLabel* headline;
    QLabel* hint;
    CountdownLabel* countdown;
    CountdownLabel* caught;
    HoldButton* unlockButton;
    HoldButton* addTimeButton;

    // After the card moved, shown or not.
    std::function<void()> onMoved;

    // How long a note stands in for the hint.
    static constexpr int noteMilliseconds = 8000;

    // Icon, headline, hint and Unlock title for the mode; empty fill, blank caught line;
    // the size that fits them.
    void configure(LockMode mode);
    // Says `text`, one short line, where the hint is, for noteMilliseconds; then the hint
    // is back. The next configure() ends it at once.
    void showNote(const QString& text);
    // "1 key press caught", otherwise "<n> key presses caught".
    void showCaught(long long count);
    // The time left, as the countdown line says it.
    void showCountdown(const QString& text);
    // Where the card goes on `screen`, in global coordinates: centred on the screen's full
    // frame, or low: its bottom edge lowMargin above the screen's bottom edge. `scale` is
    // how many of the screen's units one of the card's takes where it shows (more than 1
    // where the desktop counts a screen in device pixels but draws clients scaled): the
    // card, as large as that, is placed so, and the frame is centred where it shows.
    QRect placement(const QScreen& screen, bool low, double scale = 1) const;

    // Where placement() puts a card's origin, in screen coordinates; the margin is in the
    // card's units, `scale` of the screen's each.
    static QPointF origin(const QRectF& screenFrame, const QSizeF& cardSize, bool low, double scale = 1);
    static QString symbolName(LockMode mode);
    static QString caughtText(long long count);

    // The card's frame in screen coordinates.
    QRectF frame() const;

    // What is locked and the time left; the hint, or the note standing in for it.
    QString spokenName() const override;
    QString spokenDescription() const override;
    Texts texts() const override;
    void clickUnlock() override;
    void clickAddTime() override;

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    // Wide enough for the buttons and the headline's line, tall enough for what wraps.
    void fitToTexts();
    void textsChanged();

    QLabel* icon_;
    // Each mode's symbol, drawn once at `symbolRatio_`: the card outlives many locks, and a
    // symbol drawn anew for each would leave some of Qt's memory behind every time.
    std::array<QPixmap, LockMode::allCases().size()> symbols_;
    qreal symbolRatio_ = 0;
    QString hintText_;
    QTimer* noteTimer_;
};

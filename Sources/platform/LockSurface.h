#pragma once

#include "EventTap.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

// A card that the desktop may draw itself in place of the card widget, from what the card
// says: GNOME Shell does, for the keyboard lock, which no window of the app could hold
// there. The card widget offers this; the surface that draws it reads the texts whenever
// onTextsChanged says they changed, and clicks the buttons as the user clicks them there.
class DrawnCard {
public:
    struct Texts {
        QString headline, hint, countdown, caught, unlock, addTime;
    };

    virtual Texts texts() const = 0;
    virtual void clickUnlock() = 0;
    virtual void clickAddTime() = 0;

    // Set by the surface that draws the card; unset otherwise.
    std::function<void()> onTextsChanged;

protected:
    DrawnCard() = default;
    ~DrawnCard() = default;
};

// Everything that holds the input during a lock and what shows on screen meanwhile: the
// covers over every screen, the card above them, and the events that arrive. Each window
// system has its own: on X11 a grab of the keyboard (and pointer) with top-level windows;
// where the compositor owns the input, the covers themselves hold it, and the card has to
// live among them.
//
// Made when a lock starts from nothing, kept while the lock switches from one mode to
// another, and destroyed when the lock ends; destroying it gives back everything it held
// and hides everything it showed. Never destroyed from inside its own event handling (a
// click on the card that ends the lock arrives there): its owner lets it go on a later
// turn of the event loop.
class LockSurface {
public:
    struct Cover {
        // Global coordinates.
        QRect frame;
        // The window system's id of the cover's window.
        quintptr window = 0;
        bool operator==(const Cover&) const = default;
    };

    LockSurface() = default;
    LockSurface(const LockSurface&) = delete;
    LockSurface& operator=(const LockSurface&) = delete;
    virtual ~LockSurface() = default;

    // Holds the input for the event types in `mask`: each such event goes to `judge`, whose
    // answer lets it pass on or swallows it. Nothing when the input cannot be held; then
    // nothing is held. Destroying the answer gives the input back.
    //
    // Where the desktop first asks the user whether the app may hold the input, the answer
    // comes while the question is still open: awaitsPermission() says so, and later onHeld
    // or onLost tells how it went.
    //
    // While the input is held, changing what is held goes through the tap's setMask(); a
    // surface that cannot hold the input a second time answers nothing here.
    virtual std::unique_ptr<EventTap> holdInput(std::uint64_t mask, EventTap::Callback judge) = 0;
    // Why the last holdInput() gave nothing.
    virtual InputRefusal refusal() const { return InputRefusal::unavailable; }
    // Whether the keyboard can be held while the pointer stays free for other programs.
    virtual bool holdsKeyboardAlone() const { return true; }

    // Whether the input is not held yet because the desktop is asking the user for
    // permission. Nothing reaches the judge meanwhile, and nothing but the covers shows.
    virtual bool awaitsPermission() const { return false; }

    // Shows covers on every screen, black when `blackout` (otherwise none where nothing
    // needs covering), and `card` above them. With `keepOnTop` they stay above windows
    // that other programs open meanwhile. Called again when the lock switches modes or
    // takes over after hideWindows(): the covers change in place.
    virtual void show(QWidget* card, bool blackout, bool keepOnTop) = 0;
    // Moves the card to `frame`, in global coordinates; before show(), where it will show.
    virtual void placeCard(const QRect& frame) = 0;
    // Brings the card in front of everything again.
    virtual void raiseCard() = 0;
    // Covers screens that appeared since; covers already shown stay as they are.
    virtual void coverNewScreens() = 0;

    virtual std::vector<Cover> covers() const = 0;

    // Hides the card and the covers while the input stays held: a lock has ended, but a
    // key is still down. Destroying the surface then gives the input back; show() brings
    // them back for a lock that starts meanwhile.
    virtual void hideWindows() = 0;

    // Shows `panel` at `frame` (global coordinates) above everything, holding no input and
    // taking the keyboard from nobody: a notice after a lock, or instead of one. It shows
    // until the surface goes. False where this surface cannot show it so; then nothing
    // shows. Not for a surface that holds input.
    virtual bool showPassive(QWidget* panel, const QRect& frame) = 0;

    // Whether the card shows as a window of its own, whose opacity can fade it in.
    virtual bool showsCardAsWindow() const { return true; }

    // Where the desktop draws the card in place of the card widget (see DrawnCard), in
    // global coordinates, with its Unlock and "Add a minute" buttons: null rectangles until
    // it has placed them. Empty where the widget itself shows.
    struct DrawnFrames {
        QRect card, unlock, addTime;
    };
    virtual std::optional<DrawnFrames> drawnCard() const { return std::nullopt; }

    // Where the pointer is, in global coordinates, where only the surface knows it (the
    // compositor tells a client about the pointer over its own surfaces only); while a
    // finger on a touchscreen acts as the pointer's button, where that finger is. Empty:
    // ask the window system as usual.
    virtual std::optional<QPointF> pointer() const { return std::nullopt; }

    // How many of the layout's units one of the card's takes when it shows on `screen`
    // (global coordinates): 1, but where the desktop lays its screens out in device pixels
    // and draws clients scaled, as GNOME does at 200 %, that scale.
    virtual double cardScale(const QRect& /*screen*/) const { return 1; }

    // The screen the user is at, in global coordinates, where only the surface can tell: a
    // Wayland client learns where the pointer is only over its own surfaces, so there it is
    // the screen whose cover the pointer came over, or, before that, whose cover has the
    // keyboard. Empty while nothing tells, and where the window system tells anyone (X11).
    virtual std::optional<QRect> activeScreen() const { return std::nullopt; }

    // The input is no longer held and cannot be taken back; while the desktop asked, its
    // answer was no. Called from inside the surface's own event handling: the owner must
    // not destroy the surface before that returns. Unset: nothing happens.
    std::function<void()> onLost;
    // The desktop said yes: the input awaiting permission is held now. Called like onLost.
    std::function<void()> onHeld;
    // activeScreen() has changed: the keyboard came to a cover, or the pointer came over
    // one for the first time. Called like onLost.
    std::function<void()> onActiveScreen;
};

// Makes the surfaces for this session's window system, one per call; what one lock can
// leave ready for the next (the X11 black windows) lives as long as the maker. `makeTap`
// is how the X11 surface takes its grab (tests hand in a fake one). In Backends.cpp.
std::function<std::unique_ptr<LockSurface>()> systemLockSurfaces(EventTapFactory makeTap = createSystemEventTap);

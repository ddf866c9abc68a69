#pragma once

#include "EventTap.h"

#include <QPointF>
#include <QRect>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

// Everything that holds the input during a lock and what shows on screen meanwhile: the
// covers over every screen, the card above them, and the events that arrive. Each window
// system has its own: on X11 a grab of the keyboard (and pointer) with top-level windows;
// where the compositor owns the input, the covers themselves hold it, and the card has to
// live among them.
//
// One per lock, made before the lock starts and destroyed when it ends; destroying it
// gives back everything it held and hides everything it showed.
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
    virtual std::unique_ptr<EventTap> holdInput(std::uint64_t mask, EventTap::Callback judge) = 0;

    // Whether the input is not held yet because the desktop is asking the user for
    // permission. Nothing reaches the judge meanwhile, and nothing but the covers shows.
    virtual bool awaitsPermission() const { return false; }

    // Shows covers on every screen, black when `blackout` (otherwise none where nothing
    // needs covering), and `card` above them. With `keepOnTop` they stay above windows
    // that other programs open meanwhile.
    virtual void show(QWidget* card, bool blackout, bool keepOnTop) = 0;
    // Moves the card to `frame`, in global coordinates; before show(), where it will show.
    virtual void placeCard(const QRect& frame) = 0;
    // Brings the card in front of everything again.
    virtual void raiseCard() = 0;
    // Covers screens that appeared since; covers already shown stay as they are.
    virtual void coverNewScreens() = 0;

    virtual std::vector<Cover> covers() const = 0;

    // Hides the card and the covers while the input stays held: a lock has ended, but a
    // key is still down. Destroying the surface then gives the input back.
    virtual void hideWindows() = 0;

    // Whether the card shows as a window of its own, whose opacity can fade it in.
    virtual bool showsCardAsWindow() const { return true; }

    // Where the pointer is, in global coordinates, where only the surface knows it (the
    // compositor tells a client about the pointer over its own surfaces only). Empty: ask
    // the window system as usual.
    virtual std::optional<QPointF> pointer() const { return std::nullopt; }

    // The input is no longer held and cannot be taken back; while the desktop asked, its
    // answer was no. Called from inside the surface's own event handling: the owner must
    // not destroy the surface before that returns. Unset: nothing happens.
    std::function<void()> onLost;
    // The desktop said yes: the input awaiting permission is held now. Called like onLost.
    std::function<void()> onHeld;
};

// Makes the surfaces for this session's window system, one per call; what one lock can
// leave ready for the next (the X11 black windows) lives as long as the maker. `makeTap`
// is how the X11 surface takes its grab (tests hand in a fake one).
std::function<std::unique_ptr<LockSurface>()> systemLockSurfaces(EventTapFactory makeTap = createSystemEventTap);

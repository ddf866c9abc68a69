#pragma once

#include "Clock.h"
#include "EventTap.h"
#include "InputBlocker.h"
#include "LockGuardian.h"
#include "LockSession.h"
#include "LockSurface.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QScreen>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class LockCard;
class LockLostNotice;
class QTimer;
class QVariantAnimation;

// Runs a lock from its start to its end: asks whether it may start, blocks the input,
// shows the card (and in the screen mode covers every screen), counts down thirty times a
// second, drives the press-and-hold unlock, and ends the lock for one of its reasons. When
// the window system takes the input away, the lock ends at once and a notice says so.
// Every lock, whoever asks for it, goes through lock().
//
// One per process, on the main thread. It owns the blocker, the card, the running lock's
// surface (which holds the input and shows the covers, on whatever window system), the
// timer, and the guardian that frees the user if this process ever hangs during a lock.
// It knows nothing of the window system itself.
class LockController : public QObject {
    Q_OBJECT

public:
    // The Unlock button must be held this long; the pointer may stray this far off it.
    static constexpr double holdTolerance = 4;
    static constexpr int tickMilliseconds = 33; // 1/30 s, as near as whole milliseconds go
    static constexpr int fadeMilliseconds = 150;

    // What the controller takes from the system, replaceable in tests.
    struct Services {
        Clock clock = bootTimeNow;
        // How the window system's surface grabs the input where it grabs (X11).
        EventTapFactory makeTap = createSystemEventTap;
        // The surface each lock holds the input with and shows on. Unset: the session's
        // own, grabbing through makeTap.
        std::function<std::unique_ptr<LockSurface>()> makeSurface;
        // The pointer in global coordinates.
        std::function<QPointF()> pointer;
        // Whether a separate process watches each lock (see LockGuardian).
        bool guarded = true;
    };

    LockController();
    explicit LockController(Services services);
    ~LockController() override;

    // A test switch: locks run without any event tap when TIDYMOTE_DEBUG and
    // TIDYMOTE_NO_TAP are both "1". Read once.
    static bool withoutTap();

    // Starts a lock in `mode`, or brings the card of a running lock of that mode forward.
    void lock(LockMode mode);
    // Ends the running lock, logging "lock finished: <reason>"; nothing when idle.
    void finish(std::string_view reason);
    // Extends the running lock by a minute, within the cap.
    void addMinute();

    bool isLocked() const { return session_.has_value(); }
    const std::optional<LockSession>& session() const { return session_; }
    long long keysCaught() const { return keysCaught_; }

    // Asked before a lock starts; false refuses it. Unset: every lock may start.
    std::function<bool(LockMode)> canStart;
    // After a lock has started and after it has finished.
    std::function<void()> onChange;

    // For tests and tools that look at what the controller shows.
    LockCard* card() const { return card_.get(); }
    // The notice of the last lock the window system took away; null before the first.
    LockLostNotice* lostNotice() const { return lostNotice_.get(); }
    // The running lock's covers; none while idle.
    std::vector<LockSurface::Cover> covers() const;
    const InputBlocker& blocker() const { return blocker_; }
    const LockGuardian& guardian() const { return guardian_; }

private:
    // The state-machine test fires the timer by hand, on its own clock.
    friend class TestLockController;

    void makeCard();
    void showWindows(LockMode mode);
    void layOut();
    // The blocker's Unlock and "Add a minute" areas, from where the card is now.
    void updateHitAreas();
    void tick();
    // The pointer in global coordinates, from the surface where only it knows.
    QPointF pointer() const;
    void setHolding(bool down);
    void fadeInCard();
    // Stops the running lock's clock and forgets it; the input and the windows are the
    // caller's to give back.
    void endSession();
    // Ends the lock whose input was taken away and tells the user where the card was.
    void inputLost();

    Services services_;
    std::optional<LockSession> session_;
    InputBlocker blocker_;
    std::unique_ptr<LockCard> card_;
    std::unique_ptr<LockLostNotice> lostNotice_;
    // The running lock's; declared after the card, so that it goes before it.
    std::unique_ptr<LockSurface> surface_;
    // A lock that has ended but whose input is held until the keys are up.
    std::unique_ptr<LockSurface> ending_;
    // The screen that held the pointer when the lock started.
    QPointer<QScreen> cardScreen_;
    QTimer* timer_;
    QVariantAnimation* fade_ = nullptr;
    std::optional<double> holdStarted_;
    long long keysCaught_ = 0;
    LockGuardian guardian_;
};

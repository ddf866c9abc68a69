#pragma once

#include "Clock.h"
#include "EventTap.h"
#include "InputBlocker.h"
#include "LockGuardian.h"
#include "LockSession.h"
#include "LockSurface.h"
#include "SessionInhibitor.h"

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
// shows the card (and in the screen mode covers every screen), counts down second by
// second, drives the press-and-hold unlock, and ends the lock for one of its reasons. When
// the window system takes the input away, the lock ends at once and a notice says so.
// Where the desktop first asks the user whether the app may hold the input, the lock
// waits for the answer (see lock()). Every lock, whoever asks for it, goes through lock().
//
// One per process, on the main thread. It owns the blocker, the card, the running lock's
// surface (which holds the input and shows the covers, on whatever window system), the
// timer, the guardian that frees the user if this process ever hangs during a lock, and
// what keeps the session from suspending or going idle meanwhile.
// It knows nothing of the window system itself.
class LockController : public QObject {
    Q_OBJECT

public:
    // The Unlock button must be held this long; the pointer may stray this far off it.
    static constexpr double holdTolerance = 4;
    // While a hold runs, its fill and its drift check are looked at this often: 1/30 s, as
    // near as whole milliseconds go. Otherwise a running lock wakes only when its countdown
    // changes, which also feeds the guardian and checks the input is still held, and when
    // it ends.
    static constexpr int tickMilliseconds = 33;
    static constexpr int heartbeatMilliseconds = 500;
    static constexpr int fadeMilliseconds = 150;
    // The card's caught line changes at most once in this long; it always ends on the
    // exact count.
    static constexpr int caughtRefreshMilliseconds = 33;
    // How long a lock waits for the desktop's answer before it gives up.
    static constexpr double permissionPatience = 120;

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
        // Whether each lock keeps the session's power keys and idle timer off it (see
        // SessionInhibitor).
        bool inhibitsSession = true;
    };

    LockController();
    explicit LockController(Services services);
    ~LockController() override;

    // A test switch: locks run without any event tap when TIDYMOTE_DEBUG and
    // TIDYMOTE_NO_TAP are both "1". Read once.
    static bool withoutTap();

    // Starts a lock in `mode`, or brings the card of a running lock of that mode forward.
    // While the desktop asks the user whether the app may hold the input, the lock waits:
    // nothing shows but the desktop's question, nothing counts down, and the guardian
    // watches the covers already made. A yes starts the lock then, with its full length;
    // a no, or no answer within permissionPatience, starts nothing and reports onRefused.
    // A request meanwhile changes nothing: the question is about the input already asked
    // for, in that lock's mode.
    void lock(LockMode mode);
    // Ends the running lock, logging "lock finished: <reason>", or gives up the lock that
    // waits for the desktop's answer; nothing when idle.
    void finish(std::string_view reason);
    // Extends the running lock by a minute, within the cap.
    void addMinute();

    bool isLocked() const { return session_.has_value(); }
    // The mode of the lock that waits for the desktop's permission; empty when none waits.
    std::optional<LockMode> awaitedMode() const { return awaited_; }
    const std::optional<LockSession>& session() const { return session_; }
    long long keysCaught() const { return keysCaught_; }

    // Asked before a lock starts; false refuses it. Unset: every lock may start.
    std::function<bool(LockMode)> canStart;
    // After a lock has started and after it has finished.
    std::function<void()> onChange;
    // When the desktop refused a lock that waited for its permission, or never answered.
    // Unset: the refusal is only logged.
    std::function<void(LockMode)> onRefused;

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

    // Shows and starts the lock whose input is held now.
    void begin(LockMode mode);
    // The desktop let the waiting lock hold the input.
    void permissionGranted();
    // Gives up the lock that waits for the desktop's permission and lets go of everything;
    // `refused` when that was the desktop's doing, not the app's.
    void abandonWaiting(std::string_view reason, bool refused);
    void makeCard();
    void showWindows(LockMode mode);
    void layOut();
    // The blocker's Unlock and "Add a minute" areas, from where the card is now.
    void updateHitAreas();
    // `rearm`: arm the countdown and end timers again; the hold's 1/30 s tick leaves them.
    void tick(bool rearm = true);
    // Arms the countdown and end timers from `now`.
    void arm(double now);
    void stopTimers();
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
    // The lock that waits for the desktop's permission, and since when.
    std::optional<LockMode> awaited_;
    double awaitedSince_ = 0;
    InputBlocker blocker_;
    std::unique_ptr<LockCard> card_;
    std::unique_ptr<LockLostNotice> lostNotice_;
    // The running lock's; declared after the card, so that it goes before it.
    std::unique_ptr<LockSurface> surface_;
    std::unique_ptr<SessionInhibitor> inhibitor_;
    // A lock that has ended but whose input is held until the keys are up.
    std::unique_ptr<LockSurface> ending_;
    // The screen that held the pointer when the lock started.
    QPointer<QScreen> cardScreen_;
    // Runs only while a hold does.
    QTimer* timer_;
    // The next change of the countdown's text, and the lock's end; single shots, armed
    // again at every tick.
    QTimer* countdownTimer_;
    QTimer* endTimer_;
    // Feeds the guardian while a lock waits for the desktop's permission, with no countdown
    // to do it.
    QTimer* heartbeat_;
    // Open while the caught line may not change again; a key within it is shown at its end.
    QTimer* caughtRefresh_;
    bool caughtPending_ = false;
    QVariantAnimation* fade_ = nullptr;
    std::optional<double> holdStarted_;
    long long keysCaught_ = 0;
    LockGuardian guardian_;
};

#pragma once

#include "Clock.h"
#include "EventTap.h"
#include "InputBlocker.h"
#include "LockGuardian.h"
#include "LockSession.h"
#include "LockSurface.h"
#include "DesktopNotification.h"
#include "ServerProbe.h"
#include "TransientScope.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QScreen>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class LockCard;
class LockNotice;
class QTimer;
class QVariantAnimation;

// Runs a lock from its start to its end: asks whether it may start, blocks the input,
// shows the card (and in the screen mode covers every screen), counts down second by
// second, drives the press-and-hold unlock, and ends the lock for one of its reasons. When
// the window system takes the input away, the lock ends at once and a notice says so; a
// lock that cannot start says so too. Where the desktop first asks the user whether the
// app may hold the input, the lock waits for the answer (see lock()). Every lock, whoever
// asks for it, goes through lock().
//
// A lock's life is one of four phases, and every change of phase goes through enter(),
// which arms or lets go of everything that belongs to the phase:
//
//   idle       nothing held, nothing shown
//   asking     the covers are up while the desktop asks the user; nothing counts down
//   held       the lock runs: input held, card shown, countdown running
//   releasing  the lock has ended, but keys are still down: the input stays held, with
//              nothing shown, until they are up
//
// The guardian watches every phase but idle; the session's inhibitors are held while a
// lock is held. A switch to another mode is a change within held, on the same surface.
//
// One per process, on the main thread. It owns the blocker, the card, the surface that
// holds the input and shows the covers (on whatever window system), the timers, the
// guardian that frees the user if this process ever hangs, and what keeps the session
// from suspending or going idle meanwhile. It speaks to no window system itself: the surface
// does, and the guardian asks the X server (ServerProbe), where there is one, before it
// takes the app's silence for a hang.
class LockController : public QObject {
    Q_OBJECT

public:
    enum class Phase : std::uint8_t { idle, asking, held, releasing };

    // The Unlock button must be held this long; the pointer may stray this far off it.
    static constexpr double holdTolerance = 4;
    // While a hold runs, its fill and its drift check are looked at this often: 1/30 s, as
    // near as whole milliseconds go. Otherwise a running lock wakes only when its countdown
    // changes, which also feeds the guardian and checks the input is still held, and when
    // it ends.
    static constexpr int tickMilliseconds = 33;
    // How often the guardian hears from a phase without a countdown.
    static constexpr int heartbeatMilliseconds = 500;
    // How often keys held at the end are looked at: often enough that letting go gives the
    // keyboard back before the user notices.
    static constexpr int keyPollMilliseconds = 20;
    static constexpr int fadeMilliseconds = 150;
    // The card's caught line changes at most once in this long; it always ends on the
    // exact count.
    static constexpr int caughtRefreshMilliseconds = 33;
    // How long a lock waits for the desktop's answer before it gives up.
    static constexpr double permissionPatience = 120;
    // How long keys still down at the end keep the input held, at most.
    static constexpr double keyReleasePatience = 2;

    // What the controller takes from the system, replaceable in tests.
    struct Services {
        Clock clock = bootTimeNow;
        // How the window system's surface grabs the input where it grabs (X11).
        EventTapFactory makeTap = createSystemEventTap;
        // The surface a lock holds the input with and shows on. Unset: the session's own,
        // grabbing through makeTap.
        std::function<std::unique_ptr<LockSurface>()> makeSurface;
        // The pointer in global coordinates.
        std::function<QPointF()> pointer;
        // The separate process that frees the user should this one hang (see LockGuardian).
        // Null: none. It asks the X server, when there is one, before it takes silence for
        // a hang, and runs in a scope of its own where the user's service manager gives it
        // one.
        std::shared_ptr<LockGuardian> guardian =
            std::make_shared<LockGuardian>(&ServerProbe::connection, &runInScopeOfItsOwn);
        // Keeps the session's power keys and idle timer off a lock while what it answers
        // lives (see SessionInhibitor). Unset: nothing is held.
        std::function<std::shared_ptr<void>()> holdSession = inhibitSession;
        // Says what a notice says where the window system can show none without taking the
        // keyboard from whoever has it (GNOME on Wayland).
        std::function<void(const QString& summary, const QString& body)> notify = notifyDesktop;
    };

    LockController();
    explicit LockController(Services services);
    ~LockController() override;

    // A test switch: locks run without any event tap when TIDYMOTE_DEBUG and
    // TIDYMOTE_NO_TAP are both "1". Read once.
    static bool withoutTap();
    // The session's inhibitors, reporting to the debug log what it could not have.
    static std::shared_ptr<void> inhibitSession();

    // Starts a lock in `mode`, or brings the card of a running lock of that mode forward.
    // During a lock of another mode the input and the covers change in place; when the
    // new mode cannot be held, the running lock goes on and its card says why.
    // While the desktop asks the user whether the app may hold the input, the lock waits:
    // nothing shows but the desktop's question, nothing counts down, and the guardian
    // watches the covers already made. A yes starts the lock then, with its full length;
    // a no, or no answer within permissionPatience, starts nothing and reports onRefused.
    // A request meanwhile changes nothing: the question is about the input already asked
    // for, in that lock's mode.
    void lock(LockMode mode);
    // Ends the running lock, logging "lock finished: <reason>", or gives up the lock that
    // waits for the desktop's answer; nothing otherwise.
    void finish(std::string_view reason);
    // Extends the running lock by a minute, within the cap.
    void addMinute();

    Phase phase() const { return phase_; }
    // A lock runs (between the two halves of a switch, none does).
    bool isLocked() const { return phase_ == Phase::held && session_.has_value(); }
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
    // The notice of the last lock that ended unasked or could not start; null before the
    // first.
    LockNotice* notice() const { return notice_.get(); }
    // The running lock's covers; none while idle.
    std::vector<LockSurface::Cover> covers() const;
    // Where the desktop drew the card in the widget's place, where it does (LockSurface).
    std::optional<LockSurface::DrawnFrames> drawnCard() const;
    const InputBlocker& blocker() const { return blocker_; }
    // The watcher's process id, or 0 when none runs.
    pid_t guardianPid() const { return services_.guardian ? services_.guardian->pid() : 0; }

    // What the notice says of a lock that could not start, and what the card of a running
    // lock says when it could not switch, for each reason.
    static QString cannotStartText(InputRefusal why);
    static QString notSwitchedText(InputRefusal why);

private:
    // The state-machine tests fire the timers by hand, on their own clock.
    friend class TestLockController;

    // The one place a phase begins: guardian, inhibitors, timers, input and windows are
    // made to match it.
    void enter(Phase next);
    // From idle, or taking over from a releasing lock.
    void start(LockMode mode);
    // From one held mode to another.
    void switchTo(LockMode mode);
    // Shows and starts the lock whose input is held now.
    void begin(LockMode mode);
    // The running lock's clock stops and it is forgotten, logged with `reason`; onChange.
    // The phase to go on with is the caller's.
    void endSession(std::string_view reason);
    // The desktop let the waiting lock hold the input.
    void permissionGranted();
    // Gives up the lock that waits for the desktop's permission and lets go of everything;
    // `refused` when that was the desktop's doing, not the app's.
    void abandonWaiting(std::string_view reason, bool refused);
    // Ends the lock whose input was taken away and tells the user where the card was.
    void inputLost();
    // Nothing was locked: says why, where the card would have been.
    void showCannotStart(LockMode mode, InputRefusal why);
    // Shows the notice centred on `area`, on a surface of its own that holds nothing.
    void showNotice(const QRect& area, const QString& headline, const QString& hint);
    // Lets `surface` go on a later turn of the event loop: it may be in the middle of its
    // own event handling now.
    void retire(std::unique_ptr<LockSurface>& surface);
    void makeCard();
    void showWindows(LockMode mode);
    void layOut();
    // The screen the card goes on; null when there is none.
    QScreen* cardTarget() const;
    // The screen the user is at, as the surface or else the pointer tells.
    QScreen* userScreen() const;
    // The surface learnt where the user is: the card goes there.
    void followUser();
    // The blocker's Unlock and "Add a minute" areas, from where the card is now.
    void updateHitAreas();
    // `rearm`: arm the countdown and end timers again; the hold's 1/30 s tick leaves them.
    void tick(bool rearm = true);
    // Shows the keys caught so far on the card's caught line.
    void showCaught();
    // Arms the countdown and end timers from `now`.
    void arm(double now);
    // The pointer in global coordinates, from the surface where only it knows.
    QPointF pointer() const;
    void setHolding(bool down);
    void fadeInCard();

    Services services_;
    Phase phase_ = Phase::idle;
    std::optional<LockSession> session_;
    // The lock that waits for the desktop's permission, and since when.
    std::optional<LockMode> awaited_;
    double awaitedSince_ = 0;
    // When the releasing phase began.
    double releasingSince_ = 0;
    InputBlocker blocker_;
    std::unique_ptr<LockCard> card_;
    std::unique_ptr<LockNotice> notice_;
    // Every phase but idle has one; declared after the card, so that it goes before it.
    std::unique_ptr<LockSurface> surface_;
    // The notice's, while it shows.
    std::unique_ptr<LockSurface> noticeSurface_;
    std::shared_ptr<void> inhibitor_;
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
    // Looks at the keys while they keep a lock that has ended from letting go.
    QTimer* keyPoll_;
    // When the caught line last changed; a key caught within a refresh of it waits for
    // the next key, or for `caughtRefresh_` to show it.
    std::chrono::steady_clock::time_point caughtShown_;
    QTimer* caughtRefresh_;
    bool caughtPending_ = false;
    QVariantAnimation* fade_ = nullptr;
    std::optional<double> holdStarted_;
    long long keysCaught_ = 0;
};

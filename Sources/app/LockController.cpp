#include "LockController.h"

#include "AppSettings.h"
#include "CountdownLabel.h"
#include "HoldButton.h"
#include "LockCard.h"
#include "LockLostNotice.h"
#include "LockSurface.h"
#include "Log.h"
#include "MotionPreference.h"
#include "ServerProbe.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace {

// Half-open like the blocker's own test, so both agree on the button's edges.
bool contains(const QRectF& rect, QPointF point) {
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
           && point.y() < rect.bottom();
}

void assertMainThread() {
    Q_ASSERT(!QCoreApplication::instance()
             || QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

LockController::LockController() : LockController(Services{}) {}

LockController::LockController(Services services)
    : services_(std::move(services)),
      // The input is held by the running lock's surface, whatever window system it is on.
      blocker_([this](std::uint64_t mask, EventTap::Callback judge) {
          return surface_ ? surface_->holdInput(mask, std::move(judge)) : nullptr;
      }),
      timer_(new QTimer(this)),
      countdownTimer_(new QTimer(this)),
      endTimer_(new QTimer(this)),
      heartbeat_(new QTimer(this)),
      caughtRefresh_(new QTimer(this)),
      // The watcher asks the X server, when there is one, before it takes silence for a hang.
      guardian_(&ServerProbe::connection) {
    if (!services_.clock)
        services_.clock = bootTimeNow;
    if (!services_.makeSurface)
        services_.makeSurface = systemLockSurfaces(services_.makeTap);
    if (!services_.pointer)
        services_.pointer = [] { return QPointF(QCursor::pos()); };

    blocker_.onHold = [this](bool down) { setHolding(down); };
    // A held key or a palm on the keyboard brings hundreds of keys a second: the first
    // shows at once, the rest at most once per refresh, the last one always.
    blocker_.onBlockedKey = [this] {
        ++keysCaught_;
        if (caughtRefresh_->isActive()) {
            caughtPending_ = true;
            return;
        }
        if (card_)
            card_->showCaught(keysCaught_);
        caughtRefresh_->start();
    };
    caughtRefresh_->setSingleShot(true);
    caughtRefresh_->setInterval(caughtRefreshMilliseconds);
    connect(caughtRefresh_, &QTimer::timeout, this, [this] {
        if (!caughtPending_)
            return;
        caughtPending_ = false;
        if (card_ && session_)
            card_->showCaught(keysCaught_);
        caughtRefresh_->start();
    });

    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(tickMilliseconds);
    for (QTimer* once : {countdownTimer_, endTimer_}) {
        once->setSingleShot(true);
        once->setTimerType(Qt::PreciseTimer);
    }
    heartbeat_->setInterval(heartbeatMilliseconds);
    for (QTimer* timer : {timer_, countdownTimer_, endTimer_, heartbeat_}) {
        connect(timer, &QTimer::timeout, this, [this, timer] {
            assertMainThread();
            // Before the countdown's new text: the check leaves with its repaint.
            if (timer == countdownTimer_)
                blocker_.recheck();
            tick(timer != timer_);
        });
    }

    // Every kind of screen change comes down to one thing: lay the windows out again.
    auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &LockController::layOut);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        layOut();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &LockController::layOut);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &LockController::layOut);
}

LockController::~LockController() {
    blocker_.stop();
    surface_.reset();
    inhibitor_.reset();
    ending_.reset();
    guardian_.release();
}

bool LockController::withoutTap() {
    static const bool value =
        qgetenv("TIDYMOTE_DEBUG") == "1" && qgetenv("TIDYMOTE_NO_TAP") == "1";
    return value;
}

void LockController::lock(LockMode mode) {
    if (session_ && session_->mode == mode) {
        if (surface_)
            surface_->raiseCard();
        return;
    }
    // The desktop's question is already up, for the input of the lock that asked: its
    // answer is for that lock.
    if (awaited_)
        return;
    if (canStart && !canStart(mode)) {
        finish("switching mode");
        return;
    }
    // The lock being replaced keeps its surface, and with it the input, until the new
    // one holds the input: a switch leaves no moment in which keys reach other apps.
    std::unique_ptr<LockSurface> previous = std::move(surface_);
    surface_ = services_.makeSurface();
    if (surface_) {
        // Queued: the surface reports from inside its own event handling.
        surface_->onLost = [this] { QTimer::singleShot(0, this, &LockController::inputLost); };
        surface_->onHeld = [this] { QTimer::singleShot(0, this, &LockController::permissionGranted); };
    }
    const auto endPrevious = [this, &previous] {
        if (!session_)
            return;
        endSession();
        previous.reset();
        Log::debug([] { return "lock finished: switching mode"; });
        if (onChange)
            onChange();
    };
    const bool held = surface_ && (withoutTap() ? (endPrevious(), true) : blocker_.start(mode, endPrevious));
    // The surface of a lock that was still waiting for keys to go up; the new one holds now.
    ending_.reset();
    if (!held) {
        // The old lock's tap is still there when no new surface could even be made.
        blocker_.stop();
        endPrevious();
        inhibitor_.reset();
        surface_.reset();
        Log::debug([] { return "event tap could not be created"; });
        // The second question is what brings up the request for input access.
        if (canStart)
            canStart(mode);
        return;
    }

    if (surface_->awaitsPermission()) {
        awaited_ = mode;
        awaitedSince_ = services_.clock();
        // The covers are there already, so a hang must not keep them.
        if (services_.guarded && !guardian_.guard(permissionPatience))
            Log::debug([] { return "lock guardian could not be started"; });
        heartbeat_->start();
        Log::debug([] { return "lock waits for the desktop's permission"; });
        return;
    }
    begin(mode);
}

void LockController::begin(LockMode mode) {
    if (lostNotice_)
        lostNotice_->hide();
    const double now = services_.clock();
    session_ = LockSession(mode, double(AppSettings::lockLength()), now);
    // The card goes where the user is looking: the screen that holds the pointer now.
    cardScreen_ = QGuiApplication::screenAt(services_.pointer().toPoint());
    keysCaught_ = 0;
    caughtRefresh_->stop();
    caughtPending_ = false;
    holdStarted_.reset();
    // Armed before anything shows: from here on a hang of this process cannot keep the
    // input or the screens.
    if (services_.guarded && !guardian_.guard(session_->endsAt - now))
        Log::debug([] { return "lock guardian could not be started"; });
    // A switch keeps the one the lock before it took.
    if (services_.inhibitsSession && !inhibitor_) {
        inhibitor_ = std::make_unique<SessionInhibitor>([](std::string_view why) {
            Log::debug([why] { return std::string(why); });
        });
    }

    showWindows(mode);
    heartbeat_->stop();
    tick();
    if (onChange)
        onChange();
}

void LockController::permissionGranted() {
    if (!awaited_)
        return;
    const LockMode mode = *awaited_;
    awaited_.reset();
    Log::debug([] { return "the desktop allowed the lock"; });
    begin(mode);
}

void LockController::abandonWaiting(std::string_view reason, bool refused) {
    if (!awaited_)
        return;
    const LockMode mode = *awaited_;
    awaited_.reset();
    blocker_.stop();
    stopTimers();
    if (services_.guarded)
        guardian_.release();
    surface_.reset();
    inhibitor_.reset();
    Log::debug([reason] { return "lock not started: " + std::string(reason); });
    if (refused && onRefused)
        onRefused(mode);
}

void LockController::makeCard() {
    card_ = std::make_unique<LockCard>();
    card_->unlockButton->onClick = [this] {
        // In the pointer-blocking modes Unlock works only by holding it.
        if (session_ && (session_->mode == LockMode::keyboard || withoutTap()))
            finish("unlocked");
    };
    card_->addTimeButton->onClick = [this] { addMinute(); };
    card_->onMoved = [this] { updateHitAreas(); };
}

std::vector<LockSurface::Cover> LockController::covers() const {
    return surface_ ? surface_->covers() : std::vector<LockSurface::Cover>();
}

void LockController::showWindows(LockMode mode) {
    if (!card_)
        makeCard();
    card_->configure(mode);
    card_->layout()->activate();
    // Placed before it shows, so it never shows where the last lock had it.
    layOut();
    const bool fades = surface_->showsCardAsWindow();
    if (fades)
        card_->setWindowOpacity(0);
    // Where the pointer is blocked, nothing but the covers and the card may show: windows
    // that other programs open meanwhile stay below them.
    surface_->show(card_.get(), mode.blacksOutScreens(), mode.blocksPointer());
    if (fades)
        fadeInCard();
}

void LockController::fadeInCard() {
    if (fade_) {
        fade_->stop();
        delete fade_;
        fade_ = nullptr;
    }
    if (prefersReducedMotion()) {
        card_->setWindowOpacity(1);
        return;
    }
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(fadeMilliseconds);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    connect(fade_, &QVariantAnimation::valueChanged, card_.get(),
            [card = card_.get()](const QVariant& value) { card->setWindowOpacity(value.toDouble()); });
    fade_->start();
}

void LockController::layOut() {
    assertMainThread();
    if (!session_ || !card_ || !surface_)
        return;
    const bool low = session_->mode.blacksOutScreens();
    surface_->coverNewScreens();
    // The screen the lock started on; should it go away, the one the pointer is on.
    QScreen* target = cardScreen_;
    if (!target)
        target = QGuiApplication::screenAt(services_.pointer().toPoint());
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target && !QGuiApplication::screens().isEmpty())
        target = QGuiApplication::screens().constFirst();
    if (target)
        surface_->placeCard(card_->placement(*target, low));
    card_->layout()->activate();
    updateHitAreas();
}

void LockController::updateHitAreas() {
    if (!card_)
        return;
    // Not mapToGlobal: a hidden window that was moved still maps from where it was last
    // shown. The card's geometry follows a move at once; the buttons sit at fixed places
    // inside it.
    const QPoint origin = card_->geometry().topLeft();
    const auto area = [&](const QWidget& button) {
        return QRectF(QPointF(origin + button.mapTo(card_.get(), QPoint(0, 0))),
                      QSizeF(button.size()));
    };
    blocker_.holdRect = area(*card_->unlockButton);
    blocker_.passThroughRects = {area(*card_->addTimeButton)};
}

void LockController::tick(bool rearm) {
    if (awaited_) {
        if (services_.guarded)
            guardian_.heartbeat();
        if (services_.clock() - awaitedSince_ >= permissionPatience)
            abandonWaiting("the desktop did not answer", true);
        return;
    }
    if (!session_)
        return;
    const double now = services_.clock();
    if (services_.guarded)
        guardian_.heartbeat();
    if (session_->isFinished(now)) {
        finish("time is up");
        return;
    }
    if (card_)
        card_->countdown->setText(QString::fromStdString(session_->countdownText(now)));
    if (rearm)
        arm(now);
    if (!holdStarted_)
        return;
    const QRectF area = blocker_.holdRect ? blocker_.holdRect->adjusted(-holdTolerance, -holdTolerance,
                                                                       holdTolerance, holdTolerance)
                                          : QRectF();
    if (!contains(area, pointer())) {
        setHolding(false);
        return;
    }
    const double progress = (now - *holdStarted_) / LockSession::holdToUnlock;
    if (card_)
        card_->unlockButton->setProgress(progress);
    if (progress >= 1)
        finish("held unlock");
}

void LockController::arm(double now) {
    const auto milliseconds = [](double seconds) {
        return int(std::clamp(std::ceil(seconds * 1000), 1.0, 24.0 * 3600 * 1000));
    };
    const double left = session_->endsAt - now;
    endTimer_->start(milliseconds(left));
    // The text shows whole seconds rounded up: it changes as the time left passes the
    // next whole second below it.
    const double fraction = left - std::floor(left);
    countdownTimer_->start(milliseconds(fraction > 0 ? fraction : 1.0) + 1);
}

void LockController::stopTimers() {
    for (QTimer* timer : {timer_, countdownTimer_, endTimer_, heartbeat_})
        timer->stop();
}

QPointF LockController::pointer() const {
    if (surface_) {
        if (const std::optional<QPointF> known = surface_->pointer())
            return *known;
    }
    return services_.pointer();
}

void LockController::setHolding(bool down) {
    if (!session_)
        return;
    if (down) {
        holdStarted_ = services_.clock();
        timer_->start();
        return;
    }
    holdStarted_.reset();
    timer_->stop();
    if (card_)
        card_->unlockButton->setProgress(0);
}

void LockController::addMinute() {
    if (!session_)
        return;
    const double now = services_.clock();
    LockSession extended = *session_;
    extended.addMinute(now);
    session_ = extended;
    if (services_.guarded)
        guardian_.guard(session_->endsAt - now);
    tick();
}

void LockController::inputLost() {
    if (awaited_) {
        abandonWaiting("the desktop refused", true);
        return;
    }
    if (!session_)
        return;
    const QRect cardFrame = card_ ? card_->geometry() : QRect();
    // Nothing left to wait for keys with: the input is no longer ours.
    blocker_.stop();
    finish("input lost");
    if (!lostNotice_)
        lostNotice_ = std::make_unique<LockLostNotice>();
    lostNotice_->showCentredOn(cardFrame);
}

void LockController::finish(std::string_view reason) {
    if (awaited_) {
        abandonWaiting(reason, false);
        return;
    }
    if (!session_)
        return;
    endSession();
    if (services_.guarded) {
        // Still watched while keys held at the end keep the input a moment longer.
        guardian_.guard(std::chrono::duration<double>(InputBlocker::keyReleasePatience).count());
    }
    blocker_.stopWhenKeysUp([this] {
        ending_.reset();
        if (services_.guarded && !session_ && !awaited_)
            guardian_.release();
    });
    // The card and the covers go now; where the covers hold the keyboard, they stay,
    // clear, until the keys are up.
    if (blocker_.waitsForKeysUp() && surface_) {
        surface_->hideWindows();
        ending_ = std::move(surface_);
    }
    surface_.reset();
    inhibitor_.reset();
    Log::debug([reason] { return "lock finished: " + std::string(reason); });
    if (onChange)
        onChange();
}

void LockController::endSession() {
    stopTimers();
    session_.reset();
    holdStarted_.reset();
    if (fade_)
        fade_->stop();
}

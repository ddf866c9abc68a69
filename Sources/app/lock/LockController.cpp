#include "LockController.h"

#include "AppSettings.h"
#include "CountdownLabel.h"
#include "HoldButton.h"
#include "LockCard.h"
#include "LockNotice.h"
#include "LockSurface.h"
#include "LockTexts.h"
#include "Log.h"
#include "MotionPreference.h"
#include "SessionInhibitor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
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

const char* refusalName(InputRefusal why) {
    switch (why) {
    case InputRefusal::keyboardInUse: return "another program holds the keyboard";
    case InputRefusal::pointerInUse: return "another program holds the pointer";
    case InputRefusal::keyboardAlone: return "the keyboard cannot be held alone here";
    case InputRefusal::unavailable: break;
    }
    return "the session holds no input for us";
}

} // namespace

LockController::LockController() : LockController(Services{}) {}

LockController::LockController(Services services)
    : services_(std::move(services)),
      // The input is held by the lock's surface, whatever window system it is on.
      blocker_([this](std::uint64_t mask, EventTap::Callback judge) {
          return surface_ ? surface_->holdInput(mask, std::move(judge)) : nullptr;
      }),
      timer_(new QTimer(this)),
      countdownTimer_(new QTimer(this)),
      endTimer_(new QTimer(this)),
      heartbeat_(new QTimer(this)),
      keyPoll_(new QTimer(this)),
      caughtRefresh_(new QTimer(this)) {
    if (!services_.clock)
        services_.clock = bootTimeNow;
    if (!services_.makeSurface)
        services_.makeSurface = systemLockSurfaces(services_.makeTap);
    if (!services_.pointer)
        services_.pointer = [] { return QPointF(QCursor::pos()); };

    blocker_.onHold = [this](bool down) { setHolding(down); };
    // A held key or a palm on the keyboard brings hundreds of keys a second: the first
    // shows at once, the rest at most once per refresh, the last one always. While keys
    // keep coming, the first key after each refresh shows the count, so that the keys
    // alone wake the app; the timer runs out only when none came to show the last.
    blocker_.onBlockedKey = [this] {
        ++keysCaught_;
        const auto sinceShown = std::chrono::steady_clock::now() - caughtShown_;
        if (sinceShown < std::chrono::milliseconds(caughtRefreshMilliseconds)) {
            caughtPending_ = true;
            if (!caughtRefresh_->isActive())
                caughtRefresh_->start();
            return;
        }
        showCaught();
    };
    caughtRefresh_->setSingleShot(true);
    caughtRefresh_->setInterval(caughtRefreshMilliseconds * 3 / 2);
    connect(caughtRefresh_, &QTimer::timeout, this, [this] {
        if (caughtPending_ && isLocked())
            showCaught();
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
    keyPoll_->setInterval(keyPollMilliseconds);
    connect(keyPoll_, &QTimer::timeout, this, [this] {
        if (phase_ != Phase::releasing)
            return;
        if (services_.guardian)
            services_.guardian->heartbeat();
        if (!blocker_.keysDown() || services_.clock() - releasingSince_ >= keyReleasePatience)
            enter(Phase::idle);
    });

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
    noticeSurface_.reset();
    inhibitor_.reset();
    if (services_.guardian)
        services_.guardian->release();
}

bool LockController::withoutTap() {
    static const bool value =
        qgetenv("TIDYMOTE_DEBUG") == "1" && qgetenv("TIDYMOTE_NO_TAP") == "1";
    return value;
}

std::shared_ptr<void> LockController::inhibitSession() {
    return std::make_shared<SessionInhibitor>([](std::string_view why) {
        Log::debug([why] { return std::string(why); });
    });
}

QString LockController::cannotStartText(InputRefusal why) {
    switch (why) {
    case InputRefusal::keyboardInUse:
        return tr("Another app is holding the keyboard. Close its menu or dialog, "
                  "then try again.");
    case InputRefusal::pointerInUse:
        return tr("Another app is holding the trackpad and mouse. Close its menu, "
                  "then try again.");
    case InputRefusal::keyboardAlone:
        return tr("This desktop can lock the keyboard only together with the "
                  "trackpad.");
    case InputRefusal::unavailable:
        break;
    }
    return tr("Your desktop did not let Tidymote hold the keyboard.");
}

QString LockController::notSwitchedText(InputRefusal why) {
    switch (why) {
    case InputRefusal::keyboardInUse:
        return tr("Another app holds the keyboard: nothing changed.");
    case InputRefusal::pointerInUse:
        return tr("Another app holds the trackpad: it stays free.");
    case InputRefusal::keyboardAlone:
        return tr("This desktop can't lock the keyboard alone.");
    case InputRefusal::unavailable:
        break;
    }
    return tr("That lock can't start here: nothing changed.");
}

void LockController::enter(Phase next) {
    phase_ = next;
    const double now = services_.clock();
    // The guardian lets the app hold the input this long, each phase by its own measure.
    if (LockGuardian* guardian = services_.guardian.get()) {
        bool watched = true;
        switch (next) {
        case Phase::idle: guardian->release(); break;
        case Phase::asking: watched = guardian->guard(permissionPatience - (now - awaitedSince_)); break;
        case Phase::held: watched = guardian->guard(session_->endsAt - now); break;
        case Phase::releasing: watched = guardian->guard(keyReleasePatience); break;
        }
        if (!watched)
            Log::debug([] { return "lock guardian could not be started"; });
    }
    if (next == Phase::held) {
        // A switch keeps the ones the lock before it had.
        if (!inhibitor_ && services_.holdSession)
            inhibitor_ = services_.holdSession();
    } else {
        inhibitor_.reset();
    }

    if (next != Phase::held) {
        for (QTimer* timer : {timer_, countdownTimer_, endTimer_})
            timer->stop();
        holdStarted_.reset();
        if (fade_)
            fade_->stop();
    }
    if (next == Phase::asking)
        heartbeat_->start();
    else
        heartbeat_->stop();
    if (next == Phase::releasing) {
        releasingSince_ = now;
        keyPoll_->start();
    } else {
        keyPoll_->stop();
    }

    switch (next) {
    case Phase::idle:
        blocker_.stop();
        retire(surface_);
        break;
    case Phase::releasing:
        blocker_.endLock();
        surface_->hideWindows();
        break;
    case Phase::asking:
    case Phase::held:
        break;
    }
}

void LockController::lock(LockMode mode) {
    switch (phase_) {
    case Phase::asking:
        // The desktop's question is already up, for the input of the lock that asked: its
        // answer is for that lock.
        return;
    case Phase::held:
        if (session_ && session_->mode == mode) {
            surface_->raiseCard();
            return;
        }
        switchTo(mode);
        return;
    case Phase::idle:
    case Phase::releasing:
        start(mode);
        return;
    }
}

void LockController::start(LockMode mode) {
    if (canStart && !canStart(mode))
        return;
    // A lock that ended with keys still down holds the input yet: the new one takes it over
    // on the same surface, so nothing reaches other apps in between.
    const bool takingOver = phase_ == Phase::releasing;
    if (!takingOver) {
        surface_ = services_.makeSurface();
        if (surface_) {
            // Queued: the surface reports from inside its own event handling.
            surface_->onLost = [this] { QTimer::singleShot(0, this, &LockController::inputLost); };
            surface_->onHeld = [this] { QTimer::singleShot(0, this, &LockController::permissionGranted); };
            surface_->onActiveScreen = [this] { QTimer::singleShot(0, this, &LockController::followUser); };
        }
    }
    const bool held = surface_ && (withoutTap() || blocker_.start(mode));
    if (!held) {
        const InputRefusal why = surface_ ? surface_->refusal() : InputRefusal::unavailable;
        if (!takingOver)
            retire(surface_);
        Log::debug([] { return "event tap could not be created"; });
        Log::debug([why] { return std::string("lock not started: ") + refusalName(why); });
        showCannotStart(mode, why);
        // The second question is what brings up the request for input access.
        if (canStart)
            canStart(mode);
        return;
    }
    if (surface_->awaitsPermission()) {
        awaited_ = mode;
        awaitedSince_ = services_.clock();
        // The covers are there already, so a hang must not keep them.
        enter(Phase::asking);
        Log::debug([] { return "lock waits for the desktop's permission"; });
        return;
    }
    begin(mode);
}

void LockController::switchTo(LockMode mode) {
    // Asking would open an alert above the covers, which some desktops take for a window
    // that gets the keyboard: the running lock would be lost.
    if (!mode.blocksPointer() && !surface_->holdsKeyboardAlone()) {
        Log::debug([] { return "lock not switched: the keyboard cannot be held alone here"; });
        if (card_)
            card_->showNote(notSwitchedText(InputRefusal::keyboardAlone));
        return;
    }
    if (canStart && !canStart(mode)) {
        finish("switching mode");
        return;
    }
    // The input changes in place, or not at all: a switch that cannot be held leaves the
    // running lock as it is.
    if (!withoutTap() && !blocker_.start(mode)) {
        const InputRefusal why = surface_->refusal();
        Log::debug([] { return "event tap could not be created"; });
        Log::debug([why] { return std::string("lock not switched: ") + refusalName(why); });
        if (card_)
            card_->showNote(notSwitchedText(why));
        if (canStart)
            canStart(mode);
        return;
    }
    // The covers take the new mode's look before anyone hears of the change: between the
    // two locks there is no moment without them.
    surface_->show(card_.get(), mode.blacksOutScreens(), mode.blocksPointer());
    endSession("switching mode");
    begin(mode);
}

void LockController::begin(LockMode mode) {
    if (notice_)
        notice_->hide();
    const double now = services_.clock();
    session_ = LockSession(mode, double(AppSettings::lockLength()), now);
    // The card goes where the user is looking: the screen that holds the pointer now.
    cardScreen_ = userScreen();
    keysCaught_ = 0;
    caughtRefresh_->stop();
    caughtPending_ = false;
    caughtShown_ = {};
    holdStarted_.reset();
    // Guarded before anything shows: from here on a hang of this process cannot keep the
    // input or the screens.
    enter(Phase::held);
    showWindows(mode);
    tick();
    // Said once as the lock starts and when a minute is added, not at every second.
    card_->announce();
    if (onChange)
        onChange();
}

void LockController::endSession(std::string_view reason) {
    session_.reset();
    holdStarted_.reset();
    for (QTimer* timer : {timer_, countdownTimer_, endTimer_})
        timer->stop();
    if (fade_)
        fade_->stop();
    Log::debug([reason] { return "lock finished: " + std::string(reason); });
    if (onChange)
        onChange();
}

void LockController::permissionGranted() {
    if (phase_ != Phase::asking)
        return;
    const LockMode mode = *awaited_;
    awaited_.reset();
    Log::debug([] { return "the desktop allowed the lock"; });
    begin(mode);
}

void LockController::abandonWaiting(std::string_view reason, bool refused) {
    if (phase_ != Phase::asking)
        return;
    const LockMode mode = *awaited_;
    awaited_.reset();
    enter(Phase::idle);
    Log::debug([reason] { return "lock not started: " + std::string(reason); });
    if (refused && onRefused)
        onRefused(mode);
}

void LockController::finish(std::string_view reason) {
    switch (phase_) {
    case Phase::idle:
    case Phase::releasing:
        return;
    case Phase::asking:
        abandonWaiting(reason, false);
        return;
    case Phase::held:
        break;
    }
    // The card and the covers go now; where a key is still down, the input stays held,
    // with nothing shown, until it is up.
    enter(blocker_.keysDown() ? Phase::releasing : Phase::idle);
    endSession(reason);
}

void LockController::inputLost() {
    switch (phase_) {
    case Phase::idle:
        return;
    case Phase::asking: {
        // A surface that says why did not wait for the user's answer: it could not hold the
        // input after all, as if it had refused at once.
        const InputRefusal why = surface_->refusal();
        if (why == InputRefusal::unavailable) {
            abandonWaiting("the desktop refused", true);
            return;
        }
        const LockMode mode = *awaited_;
        abandonWaiting(refusalName(why), false);
        showCannotStart(mode, why);
        if (canStart)
            canStart(mode);
        return;
    }
    case Phase::releasing:
        enter(Phase::idle);
        return;
    case Phase::held:
        break;
    }
    const QRect cardFrame = card_ ? card_->geometry() : QRect();
    // Nothing left to wait for keys with: the input is no longer ours.
    enter(Phase::idle);
    endSession("input lost");
    showNotice(cardFrame, tr("Keys are no longer blocked"),
               tr("Your desktop took the keyboard back, so the lock has ended."));
}

void LockController::showCannotStart(LockMode mode, InputRefusal why) {
    if (!card_)
        makeCard();
    QScreen* target = userScreen();
    if (!target)
        target = cardTarget();
    const QRect area = target ? card_->placement(*target, mode.blacksOutScreens()) : QRect();
    showNotice(area, tr("Nothing is locked"), cannotStartText(why));
}

void LockController::showNotice(const QRect& area, const QString& headline, const QString& hint) {
    Log::debug([&] { return "notice: " + headline.toStdString() + ": " + hint.toStdString(); });
    if (!notice_) {
        notice_ = std::make_unique<LockNotice>();
        notice_->onHidden = [this] { retire(noticeSurface_); };
    }
    notice_->hide();
    notice_->setTexts(headline, hint);
    noticeSurface_ = services_.makeSurface();
    if (noticeSurface_ && noticeSurface_->showPassive(notice_.get(), notice_->frameCentredOn(area)))
        return;
    retire(noticeSurface_);
    if (services_.notify)
        services_.notify(headline, hint);
}

void LockController::retire(std::unique_ptr<LockSurface>& surface) {
    if (!surface)
        return;
    surface->onLost = nullptr;
    surface->onHeld = nullptr;
    surface->onActiveScreen = nullptr;
    surface->hideWindows();
    // Deleted on a later turn (the surface may be in the middle of handling its own events,
    // as when a click on the card ends the lock); this one may be gone by then.
    QTimer::singleShot(0, this, [retired = std::shared_ptr<LockSurface>(std::move(surface))] {});
}

void LockController::makeCard() {
    card_ = std::make_unique<LockCard>();
    card_->unlockButton->onClick = [this] {
        // In the pointer-blocking modes Unlock works only by holding it.
        if (isLocked() && (session_->mode == LockMode::keyboard || withoutTap()))
            finish("unlocked");
    };
    card_->addTimeButton->onClick = [this] { addMinute(); };
    card_->onMoved = [this] { updateHitAreas(); };
}

std::vector<LockSurface::Cover> LockController::covers() const {
    return surface_ ? surface_->covers() : std::vector<LockSurface::Cover>();
}

std::optional<LockSurface::DrawnFrames> LockController::drawnCard() const {
    return surface_ ? surface_->drawnCard() : std::nullopt;
}

void LockController::showWindows(LockMode mode) {
    if (!card_)
        makeCard();
    card_->configure(mode);
    card_->layout()->activate();
    // Placed before it shows, so it never shows where the last lock had it.
    layOut();
    const bool fades = surface_->showsCardAsWindow() && !card_->isVisible();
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

QScreen* LockController::userScreen() const {
    if (const std::optional<QRect> active = surface_ ? surface_->activeScreen() : std::nullopt)
        return QGuiApplication::screenAt(active->center());
    return QGuiApplication::screenAt(services_.pointer().toPoint());
}

void LockController::followUser() {
    if (!isLocked())
        return;
    if (QScreen* screen = userScreen(); screen && screen != cardScreen_) {
        cardScreen_ = screen;
        layOut();
    }
}

QScreen* LockController::cardTarget() const {
    // The screen the lock started on; should it go away, the one the user is at.
    QScreen* target = cardScreen_;
    if (!target)
        target = userScreen();
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (!target && !QGuiApplication::screens().isEmpty())
        target = QGuiApplication::screens().constFirst();
    return target;
}

void LockController::layOut() {
    assertMainThread();
    if (!isLocked() || !card_)
        return;
    const bool low = session_->mode.blacksOutScreens();
    surface_->coverNewScreens();
    if (QScreen* target = cardTarget())
        surface_->placeCard(card_->placement(*target, low, surface_->cardScale(target->geometry())));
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

void LockController::showCaught() {
    caughtPending_ = false;
    caughtShown_ = std::chrono::steady_clock::now();
    caughtRefresh_->stop();
    if (card_)
        card_->showCaught(keysCaught_);
}

void LockController::tick(bool rearm) {
    switch (phase_) {
    case Phase::idle:
        return;
    case Phase::releasing:
        if (services_.guardian)
            services_.guardian->heartbeat();
        return;
    case Phase::asking:
        if (services_.guardian)
            services_.guardian->heartbeat();
        if (services_.clock() - awaitedSince_ >= permissionPatience)
            abandonWaiting("the desktop did not answer", true);
        return;
    case Phase::held:
        break;
    }
    if (!session_)
        return;
    const double now = services_.clock();
    if (services_.guardian)
        services_.guardian->heartbeat();
    if (session_->isFinished(now)) {
        finish("time is up");
        return;
    }
    if (card_)
        card_->showCountdown(LockTexts::countdown(*session_, now));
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

QPointF LockController::pointer() const {
    if (surface_) {
        if (const std::optional<QPointF> known = surface_->pointer())
            return *known;
    }
    return services_.pointer();
}

void LockController::setHolding(bool down) {
    if (!isLocked())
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
    if (!isLocked())
        return;
    const double now = services_.clock();
    LockSession extended = *session_;
    extended.addMinute(now);
    session_ = extended;
    if (services_.guardian)
        services_.guardian->guard(session_->endsAt - now);
    tick();
    if (card_)
        card_->announce();
}

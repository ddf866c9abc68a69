/*
 * Plays lists of steps against a LockController wired to a FakeDesktop and reports the first rule
 * that a step breaks. A list comes either as text through parse() or from randomStep() with a
 * seeded generator, and run() plays it on a new desktop, changing the state first and then
 * checking desktop, guardian, card and session against each other. When a random list fails,
 * shrink() replays shorter ones through run(), and describe() prints the result in the form
 * parse() reads. This depends on run() being repeatable: time is the desktop's own number, and
 * timers are fired by hand.
 */
#include "AppSettings.h"
#include "CountdownLabel.h"
#include "FakeDesktop.h"
#include "HoldButton.h"
#include "LockCard.h"
#include "LockController.h"
#include "LockNotice.h"
#include "QuietOffscreen.h"

#include <QLabel>
#include <QtTest>

#include <random>

// The whole life of locks as a model: seeded random sequences of what users, desktops
// and time do, driven into the lock controller on a fake desktop of each kind, with the
// invariants checked after every step. A sequence that breaks one is shrunk to its
// shortest form and printed with its seed, so that it can be read and replayed:
//
//     TIDYMOTE_MODEL_SEED=1234 tst_locklifecycle
//
// runs that one seed alone (TIDYMOTE_MODEL_SEQUENCES sets how many seeds otherwise).
class TestLockLifecycle : public QObject {
    Q_OBJECT

    using Kind = FakeDesktop::Kind;

    struct Step {
        enum Type {
            lock,       // a lock requested, in `mode`
            refuseNext, // the next hold is refused, for `why`
            canStart,   // the app's own check answers `yes` from now on
            asksNext,   // the next surface asks the user first
            answer,     // the asking surface hears the user's answer, `yes` or no
            lost,       // the desktop takes the input away
            press,      // left press on Unlock
            release,    // left release
            drift,      // the pointer `seconds` points right of Unlock
            key,        // a key typed
            keysDown,   // the keyboard has a key down, `yes`, or none
            add,        // "Add a minute" clicked
            unlock,     // Unlock clicked
            tray,       // the tray icon clicked
            time,       // `seconds` pass
            quit,       // the app quits
        } type;
        // The argument fields are shared by the step types, and a type that has no use for one
        // leaves it at its default. This one belongs to lock.
        LockMode mode = LockMode::keyboard;
        // Used by refuseNext alone.
        InputRefusal why = InputRefusal::unavailable;
        // Used by canStart, answer and keysDown.
        bool yes = false;
        // A length of time for time, but a distance for drift: "drift:5" stores 5 here too.
        double seconds = 0;
    };

    // describe() and parse() both go through this table and the next one, so a word changed here
    // changes in both directions at once. A name must contain no blank or colon, because parse()
    // splits on those.
    static constexpr std::pair<InputRefusal, const char*> reasons[] = {
        {InputRefusal::keyboardInUse, "keyboardInUse"},
        {InputRefusal::pointerInUse, "pointerInUse"},
        {InputRefusal::unavailable, "unavailable"},
    };
    // Step::time is left out on purpose: it is written as "+2.5", and parse() relies on its
    // absence to notice an unknown word. A new step type needs an entry here, or it prints as an
    // empty word and cannot be read back.
    static constexpr std::pair<Step::Type, const char*> words[] = {
        {Step::lock, "lock"},   {Step::refuseNext, "refuse"}, {Step::canStart, "canStart"},
        {Step::asksNext, "asks"}, {Step::answer, "answer"},   {Step::lost, "lost"},
        {Step::press, "press"}, {Step::release, "release"},   {Step::drift, "drift"},
        {Step::key, "key"},     {Step::keysDown, "keysDown"}, {Step::add, "add"},
        {Step::unlock, "unlock"}, {Step::tray, "tray"},       {Step::quit, "quit"},
    };

    // A step as a word, with its argument after a colon: "lock:screen", "refuse:pointerInUse",
    // "answer:no", "drift:5", "+2.5" (time passing); parse() reads it back.
    static QString describe(const Step& step) {
        if (step.type == Step::time)
            return QStringLiteral("+%1").arg(step.seconds);
        QString word;
        for (const auto& [type, name] : words)
            if (type == step.type)
                word = QLatin1String(name);
        switch (step.type) {
        case Step::lock: return word + QLatin1Char(':') + QString::fromUtf8(step.mode.rawValue().data());
        case Step::refuseNext:
            for (const auto& [why, name] : reasons)
                if (why == step.why)
                    return word + QLatin1Char(':') + QLatin1String(name);
            return word;
        case Step::canStart:
        case Step::answer:
        case Step::keysDown: return word + (step.yes ? QStringLiteral(":yes") : QStringLiteral(":no"));
        case Step::drift: return word + QStringLiteral(":%1").arg(step.seconds);
        default: return word;
        }
    }

    // Turns the text form into steps. "lock:screen +1.5" gives a lock with mode screen, then a
    // time step of 1.5. A missing argument is not an error: "lock" alone locks in keyboard mode,
    // the field's default.
    static std::vector<Step> parse(const QString& text) {
        std::vector<Step> steps;
        for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The type starts as time, which is right for "+" items and doubles as the "no word
            // matched" mark for the others.
            Step step{Step::time};
            const QString word = item.section(QLatin1Char(':'), 0, 0);
            const QString argument = item.section(QLatin1Char(':'), 1);
            if (word.startsWith(QLatin1Char('+'))) {
                step.seconds = word.mid(1).toDouble();
            } else {
                for (const auto& [type, name] : words)
                    if (word == QLatin1String(name))
                        step.type = type;
                // A misspelt word must stop the run here, since it would otherwise pass as a time
                // step of 0 and the sequence would test something else.
                if (step.type == Step::time)
                    qFatal("unknown step %s", qPrintable(item));
                // The argument is tried as each kind of value without looking at the type. That
                // works because a text that does not fit leaves the field harmless: "screen" is no
                // number and gives 0 seconds, and "5" is neither a mode nor a reason.
                step.yes = argument == QLatin1String("yes");
                step.seconds = argument.toDouble();
                if (const auto mode = LockMode::fromRawValue(argument.toStdString()))
                    step.mode = *mode;
                for (const auto& [why, name] : reasons)
                    if (argument == QLatin1String(name))
                        step.why = why;
            }
            steps.push_back(step);
        }
        return steps;
    }

    // With no default case, a compiler that warns about unhandled enumerators points here when a
    // kind is added.
    static const char* kindName(Kind kind) {
        switch (kind) {
        case Kind::x11: return "x11";
        case Kind::sway: return "sway";
        case Kind::gnome: return "gnome";
        }
        return "";
    }

    // A random step that makes sense on `kind`.
    static Step randomStep(Kind kind, std::mt19937& random) {
        // Takes the remainder of the raw generator output rather than a standard distribution,
        // whose results may differ between libraries. The output of mt19937 is fixed by the
        // standard, so a seed means the same steps everywhere.
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        const LockMode modes[] = {LockMode::keyboard, LockMode::keyboardAndTrackpad, LockMode::screen};
        // A time step moves the clock by one of these and fires the active timers once, so 130 is
        // a single long gap between ticks, not 130 ticks.
        static constexpr double moments[] = {0.02, 0.3, 1.0, 1.6, 2.5, 30, 61, 130};
        Step step{Step::time};
        // The bounds below are running totals out of 100, so the width of a band is its share:
        // locks take 0 to 21, or 22 in 100, and time takes 77 to 98, also 22. Widening one band
        // narrows its neighbour. Changing bands or draws also gives every old seed a new meaning.
        const int roll = pick(100);
        if (roll < 22) {
            step.type = Step::lock;
            step.mode = modes[pick(3)];
        } else if (roll < 27) {
            step.type = Step::refuseNext;
            const InputRefusal reasons[] = {InputRefusal::keyboardInUse, InputRefusal::pointerInUse,
                                            InputRefusal::unavailable};
            step.why = reasons[pick(3)];
        } else if (roll < 30) {
            step.type = Step::canStart;
            // Yes in two draws out of three, so that long stretches in which no lock may start
            // stay rare.
            step.yes = pick(3) != 0;
        } else if (roll < 36) {
            // Only GNOME gets the asking steps. The other kinds turn these two bands into lost,
            // which makes lost 15 in 100 there against 3 on GNOME.
            step.type = kind == Kind::gnome ? Step::asksNext : Step::lost;
        } else if (roll < 42) {
            step.type = kind == Kind::gnome ? Step::answer : Step::lost;
            // Drawn even when the step became lost, so one seed uses up the same numbers on each
            // kind and its sequences differ only in the asking steps.
            step.yes = pick(2) == 0;
        } else if (roll < 45) {
            step.type = Step::lost;
        } else if (roll < 52) {
            step.type = Step::press;
        } else if (roll < 56) {
            step.type = Step::release;
        } else if (roll < 58) {
            step.type = Step::drift;
            step.seconds = pick(2) ? 3 : 5;
        } else if (roll < 62) {
            step.type = Step::key;
        } else if (roll < 67) {
            step.type = Step::keysDown;
            step.yes = pick(2) == 0;
        } else if (roll < 70) {
            step.type = Step::add;
        } else if (roll < 74) {
            step.type = Step::unlock;
        } else if (roll < 77) {
            step.type = Step::tray;
        } else if (roll < 99) {
            step.type = Step::time;
            step.seconds = moments[pick(std::size(moments))];
        } else {
            // One step in 100, because run() ends at a quit and ignores what follows.
            step.type = Step::quit;
        }
        return step;
    }

    // One run of `steps` on a fresh desktop; the first broken invariant, or nothing.
    static std::optional<QString> run(Kind kind, const std::vector<Step>& steps) {
        // Declared before the controller so that it is destroyed after it: the controller works
        // through services taken from this desktop until its own end.
        FakeDesktop desktop(kind);
        auto controller = std::make_unique<LockController>(desktop.services<LockController::Services>());
        bool allow = true;
        // Captured by reference, so a canStart step changes the answer for later locks without
        // setting the callback again.
        controller->canStart = [&allow](LockMode) { return allow; };

        // The surface that holds (or asks for) the input now.
        const auto holder = [&]() -> FakeDesktop::Surface* {
            // With no live tap there is nobody to deliver input to, and the null makes the input
            // steps below do nothing. Random sequences need that, as they press and type at
            // moments when nothing is locked.
            return desktop.taps.liveCount() > 0 ? desktop.newest() : nullptr;
        };
        const auto unlockCentre = [&] {
            const auto& rect = controller->blocker().holdRect;
            // Without a hold rectangle the point lies far off any control, so the press still
            // reaches the tap but lands on nothing.
            return rect ? rect->center() : QPointF(-1000, -1000);
        };
        // Runs `event` inside the holding surface's own event handling.
        const auto fromSurface = [&](const std::function<void()>& event) {
            // Going through handle() is what lets the desktop notice a surface that is destroyed
            // while its own event is still running, the first thing checked after the step.
            if (FakeDesktop::Surface* surface = holder())
                surface->handle(event);
        };
        // Stands in for real waiting: each active timer fires once, at whatever time the fake
        // clock shows.
        const auto fireTimers = [&] {
            for (QTimer* timer : controller->findChildren<QTimer*>()) {
                // Asked again for each timer, because the handler of an earlier one may have
                // stopped it.
                if (timer->isActive())
                    QMetaObject::invokeMethod(timer, "timeout");
            }
        };

        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            // The state before the step is kept because the checks on a lock request at the bottom
            // compare before and after.
            const bool wasLocked = controller->isLocked();
            const bool wasAsking = controller->awaitedMode().has_value();
            const qsizetype notifications = desktop.notifications.size();
            // With no lock running this is the requested mode, so the comparison further down has
            // a defined value in that case too.
            const LockMode before = wasLocked ? controller->session()->mode : step.mode;
            // Read before the step, since the step itself may use up the refusal.
            const bool wasRefusing = desktop.refuseNext.has_value();
            switch (step.type) {
            case Step::lock: controller->lock(step.mode); break;
            case Step::refuseNext: desktop.refuseNext = step.why; break;
            case Step::canStart: allow = step.yes; break;
            case Step::asksNext: desktop.asksNext = true; break;
            case Step::answer:
                // Answers only a surface that is still asking; lost takes the opposite case, so
                // the two steps never act on the same surface state.
                if (FakeDesktop::Surface* surface = holder(); surface && surface->asking)
                    surface->answer(step.yes);
                break;
            case Step::lost:
                if (FakeDesktop::Surface* surface = holder(); surface && !surface->asking)
                    surface->answer(false);
                break;
            case Step::press:
                // The pointer is moved first and stays there, so a later release happens at this
                // spot unless a drift comes between.
                desktop.pointer = unlockCentre();
                fromSurface([&] { desktop.taps.send(InputEvents::leftMouseDown, desktop.pointer); });
                break;
            case Step::release:
                fromSurface([&] { desktop.taps.send(InputEvents::leftMouseUp, desktop.pointer); });
                break;
            case Step::drift:
                // Moves the pointer without sending an event; the change is seen when something
                // next reads the position. With "drift:5" it ends 5 to the right of the
                // rectangle's edge, level with its centre.
                if (const auto& rect = controller->blocker().holdRect)
                    desktop.pointer = QPointF(rect->right() + step.seconds, rect->center().y());
                break;
            case Step::key:
                fromSurface([&] { desktop.taps.send(InputEvents::keyDown); });
                break;
            case Step::keysDown: desktop.taps.setKeysDown(step.yes); break;
            case Step::add:
                if (controller->card())
                    fromSurface([&] { controller->card()->addTimeButton->onClick(); });
                break;
            case Step::unlock:
                if (controller->card())
                    fromSurface([&] { controller->card()->unlockButton->onClick(); });
                break;
            case Step::tray: controller->finish("unlocked"); break;
            case Step::time:
                // The clock moves before the timers fire, so their handlers see the new time. In
                // the other order a tick would work with the old time and an ended lock would
                // survive the step.
                desktop.now += step.seconds;
                fireTimers();
                break;
            case Step::quit:
                // Finishes first and destroys after, so the checks below judge what is left once
                // both are done.
                controller->finish("unlocked");
                controller.reset();
                break;
            }
            // Runs the queued work before anything is judged; a quit gets a second turn for work
            // that the first one may have queued.
            QCoreApplication::processEvents();
            if (!controller)
                QCoreApplication::processEvents();

            const auto broken = [&](const QString& what) {
                // The number counts from 1. The two texts go into one arg() call so that a percent
                // sign inside the first is not taken for a placeholder of the second.
                return std::optional<QString>(QStringLiteral("after step %1 (%2): %3")
                                                  .arg(i + 1)
                                                  .arg(describe(step), what));
            };
            const FakeDesktop::Guardian& guardian = *desktop.guardian;
            const double now = desktop.now;
            const int live = desktop.taps.liveCount();
            const bool asking = std::any_of(desktop.surfaces.begin(), desktop.surfaces.end(),
                                            [](const FakeDesktop::Surface* s) { return s->asking; });

            // The checks run from the desktop inwards, and those before the quit test touch no
            // controller, because after a quit there is none.
            if (desktop.destroyedInItsOwnHandling)
                return broken(QStringLiteral("a surface was destroyed inside its own event handling"));
            if (live > 1)
                return broken(QStringLiteral("%1 taps hold the input").arg(live));
            // Passive surfaces are not counted, so several of them may exist beside the one that
            // covers.
            const auto covering = std::count_if(desktop.surfaces.begin(), desktop.surfaces.end(),
                                                [](const FakeDesktop::Surface* s) { return !s->passive; });
            if (covering > 1)
                return broken(QStringLiteral("%1 lock surfaces exist").arg(covering));
            // Must agree in both directions: armed while the input is held or a surface is still
            // asking for it, and disarmed as soon as neither is true.
            if (guardian.armed != (live > 0 || asking))
                return broken(guardian.armed ? QStringLiteral("the guardian is armed with nothing held")
                                             : QStringLiteral("the input is held unguarded"));
            // Measured on the fake clock, so after a long time step the tick itself must have
            // given a sign. After "+130" with no sign, the gap is at least 130 s.
            if (guardian.armed && now - guardian.lastSign > LockGuardian::silenceLimit)
                return broken(QStringLiteral("no sign of life for %1 s: the guardian would kill the app")
                                  .arg(now - guardian.lastSign));
            if (guardian.armed && now > guardian.until + LockGuardian::overrunLimit)
                return broken(QStringLiteral("held %1 s past the guardian's limit").arg(now - guardian.until));
            if (!controller) {
                if (live > 0 || asking || !desktop.surfaces.empty())
                    return broken(QStringLiteral("the app quit holding the input"));
                // Nothing is left to drive, so the remaining steps are dropped and the run counts
                // as passed.
                return std::nullopt;
            }
            const bool locked = controller->isLocked();
            const bool cardShown = controller->card() && controller->card()->isVisible();
            if (cardShown != locked)
                return broken(locked ? QStringLiteral("a lock runs without its card")
                                     : QStringLiteral("the card shows with no lock"));
            // Exactly one while locked: none would mean the lock runs without it, and two would
            // mean that a switch took a second before giving back the first.
            if (desktop.inhibitors != (locked ? 1 : 0))
                return broken(QStringLiteral("%1 session inhibitors with%2 a lock")
                                  .arg(desktop.inhibitors)
                                  .arg(locked ? "" : "out"));
            const bool black = std::any_of(desktop.surfaces.begin(), desktop.surfaces.end(),
                                           [](const FakeDesktop::Surface* s) { return s->black; });
            // Black screens must match the mode of the running lock. A lock that is still being
            // asked for does not count as locked, so it must not black anything out yet.
            if (black != (locked && controller->session()->mode.blacksOutScreens()))
                return broken(black ? QStringLiteral("the screens are black without a screen lock")
                                    : QStringLiteral("a screen lock leaves the screens uncovered"));
            if (locked) {
                const LockSession& session = *controller->session();
                // The count is tested first, so the mask is read only when one live tap exists.
                // The mask must equal the one for the mode exactly: too much input held is as
                // wrong as too little.
                if (live != 1 || desktop.taps.live()->mask != InputBlocker::eventMask(session.mode))
                    return broken(QStringLiteral("the lock claims input it does not hold"));
                // Checked only after a time step, as the timers have then just run. At the exact
                // end, now == endsAt, the lock must already be gone.
                if (step.type == Step::time) {
                    if (now >= session.endsAt)
                        return broken(QStringLiteral("the lock outlived its end"));
                    const QString shown = controller->card()->countdown->text();
                    if (shown != QString::fromStdString(session.countdownText(now)))
                        return broken(QStringLiteral("the countdown stands at \"%1\"").arg(shown));
                }
            }
            // Requests made while the app's own check says no are left out, since they are
            // expected to change nothing.
            if (step.type == Step::lock && allow) {
                if (wasLocked && !locked)
                    return broken(QStringLiteral("a switch left nothing locked"));
                // A switch the desktop can hold is made; one it cannot keeps the lock.
                const bool holdable = !(kind == Kind::gnome && step.mode == LockMode::keyboard);
                // With no lock running this equals the requested mode, which skips the next check.
                const LockMode mode = locked ? controller->session()->mode : step.mode;
                // A mode other than the requested one passes only if it is the old one and the
                // desktop had a reason. After "lock:keyboard refuse:pointerInUse
                // lock:keyboardAndTrackpad", keyboard passes; without the refuse it is a failure,
                // and screen would be one in both cases.
                if (mode != step.mode && (mode != before || (holdable && !wasRefusing)))
                    return broken(QStringLiteral("a switch to %1 left a lock of %2")
                                      .arg(QString::fromUtf8(step.mode.rawValue().data()),
                                           QString::fromUtf8(mode.rawValue().data())));
                // Either a visible notice or a notification added during this very step counts.
                // Comparing with the earlier count keeps an old notification from passing for a
                // new one.
                const bool told = (controller->notice() && controller->notice()->isVisible())
                                  || desktop.notifications.size() > notifications;
                if (!wasLocked && !wasAsking && !locked && !controller->awaitedMode() && !told)
                    return broken(QStringLiteral("a lock that could not start says nothing"));
            }
        }
        return std::nullopt;
    }

    // The shortest sequence, by removing steps one at a time, that still breaks something.
    static std::vector<Step> shrink(Kind kind, std::vector<Step> steps) {
        // Goes round again after any success, because removing a late step can make an earlier one
        // unnecessary.
        for (bool shorter = true; shorter;) {
            shorter = false;
            for (std::size_t i = 0; i < steps.size(); ++i) {
                std::vector<Step> without = steps;
                without.erase(without.begin() + std::ptrdiff_t(i));
                if (run(kind, without)) {
                    steps = std::move(without);
                    shorter = true;
                    // The next step has moved into this place, so the index must stay. At 0 the
                    // unsigned value wraps round and the loop's ++i brings it back to 0.
                    --i;
                }
            }
        }
        return steps;
    }

private slots:
    void initTestCase() {
        AppSettings::registerDefaults();
        quietOffscreenPlatform();
    }

    // Sequences that users met, each once a fault: a GNOME lock lost to Super+Esc, a
    // switch that another app's pointer grab refuses, a switch on sway, Unlock clicked in
    // a keyboard lock on sway, and more found by the random runs below.
    void knownSequences_keepTheInvariants_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("steps");
        QTest::newRow("a GNOME screen lock lost") << Kind::gnome << "lock:screen +1 lost +2 +2 +2";
        // The keyboard lock must survive: the refusal is pending when the switch is asked for, so
        // run() accepts the old mode.
        QTest::newRow("a switch another app's pointer grab refuses")
            << Kind::x11 << "lock:keyboard refuse:pointerInUse lock:keyboardAndTrackpad +2 +2 +2";
        QTest::newRow("a switch on sway, both ways")
            << Kind::sway << "lock:keyboard +1 lock:screen +1 key lock:keyboard +2 +2";
        QTest::newRow("Unlock clicked in a keyboard lock on sway") << Kind::sway << "lock:keyboard unlock +1";
        QTest::newRow("a lock taking over from one whose key is still down")
            << Kind::sway << "lock:screen keysDown:yes tray lock:keyboard +1 keysDown:no tray +1";
        QTest::newRow("a lock that cannot start while keys keep the last one")
            << Kind::x11 << "lock:screen keysDown:yes tray refuse:keyboardInUse lock:keyboard +1 +1.6";
        QTest::newRow("GNOME asks, then the user says no")
            << Kind::gnome << "asks lock:screen +2.5 answer:no +2.5";
        // The clock moves 122 s in two ticks, and as long as the surface is asking, the guardian
        // must be armed and hear from the app in both.
        QTest::newRow("GNOME asks and nobody answers") << Kind::gnome << "asks lock:screen +61 +61 +2.5";
        // GNOME is modelled as unable to hold the keyboard alone, so staying in
        // keyboardAndTrackpad is the accepted outcome.
        QTest::newRow("the keyboard alone on GNOME during a lock")
            << Kind::gnome << "lock:keyboardAndTrackpad lock:keyboard +2.5 +2.5";
        // Ends in the quit branch of run(), where no tap and no surface may be left although the
        // key never came up.
        QTest::newRow("quitting with a key down") << Kind::x11 << "lock:screen keysDown:yes quit";
    }
    void knownSequences_keepTheInvariants() {
        QFETCH(Kind, kind);
        QFETCH(QString, steps);
        const std::optional<QString> failure = run(kind, parse(steps));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
    }

    void randomSequences_keepTheInvariants_data() {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("x11") << Kind::x11;
        QTest::newRow("sway") << Kind::sway;
        QTest::newRow("gnome") << Kind::gnome;
    }
    void randomSequences_keepTheInvariants() {
        QFETCH(Kind, kind);
        const bool oneSeed = qEnvironmentVariableIsSet("TIDYMOTE_MODEL_SEED");
        // A value that is not a number reads as 0 and runs seed 0. When a seed is given, the
        // number of sequences is not looked at.
        const unsigned first = oneSeed ? qEnvironmentVariableIntValue("TIDYMOTE_MODEL_SEED") : 1;
        const int count = oneSeed ? 1 : qEnvironmentVariableIntValue("TIDYMOTE_MODEL_SEQUENCES");
        // Unset, zero and negative counts all fall back to 200, which gives seeds 1 to 200.
        for (unsigned seed = first; seed < first + unsigned(count > 0 ? count : 200); ++seed) {
            std::mt19937 random(seed);
            std::vector<Step> steps;
            // The whole list is drawn before anything runs, so what the controller does cannot
            // shift the random numbers and shrink() has a fixed list to work on.
            for (int i = 0; i < 40; ++i)
                steps.push_back(randomStep(kind, random));
            const std::optional<QString> failure = run(kind, steps);
            if (!failure)
                continue;
            const std::vector<Step> shortest = shrink(kind, steps);
            QStringList said;
            for (const Step& step : shortest)
                said.append(describe(step));
            // QFAIL returns, so the first failing seed ends the test for this kind. The shortest
            // list can be pasted as a row of the known sequences. It is run once more for its own
            // message; the fallback text appears only if the same list fails once and then passes.
            QFAIL(qPrintable(QStringLiteral("seed %1 on %2 breaks it %3\n   shortest: \"%4\"\n   %5")
                                 .arg(seed)
                                 .arg(QLatin1String(kindName(kind)), *failure, said.join(QLatin1Char(' ')),
                                      run(kind, shortest).value_or(QStringLiteral("(passes when shrunk)")))));
        }
    }
};

int main(int argc, char* argv[]) {
    // The variable must be set before the application object and any settings exist, so that what
    // is looked up under it lands in a temporary folder. The folder is declared first and is
    // therefore removed last.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    TestLockLifecycle test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_locklifecycle.moc"

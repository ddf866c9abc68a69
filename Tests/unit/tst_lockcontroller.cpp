/*
 * Drives a real LockController through locks, switches, refusals and endings, with the tap, clock,
 * pointer and desktop replaced by fakes. In the scripted tests a Rig turns each word of a script
 * into a call on the controller, a fake event or a change of the fake world, and the test then
 * compares the log, the counters, the card and the covers with what it expects. Time in a Rig
 * moves when a test changes it, though the controller's own timers still run on real time, so
 * checks that wait for one use the QTRY macros. Other tests build the controller on a FakeDesktop
 * or on the shifted system clock. The program's main sets the environment before the application
 * exists, as the captured log depends on it.
 */
#include "AppSettings.h"
#include "FakeEventTap.h"
#include "HoldButton.h"
#include "CountdownLabel.h"
#include "LockCard.h"
#include "LockController.h"
#include "LockNotice.h"
#include "QuietOffscreen.h"
#include "LockSurfaceBackends.h"
#include "FakeDesktop.h"

#include <QLabel>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// The lock controller's state machine on a fake tap, a fake clock and a fake pointer.
// Each row is a short script of what happens, and what the user (and the debug log) must
// see afterwards.
//
// Script steps:
//   lock:<mode>  request a lock          finish:<reason>  end it from outside
//   refuse       canStart says no         tapRefuses       no tap can be created
//   noSurface    no lock surface can be made
//   +<seconds>   time passes              tick             a timer fire
//   press        left press on Unlock     release          left release
//   drift:<pts>  pointer this far right of the Unlock button, at mid-height
//   key          a typed key              add              "Add a minute" clicked
//   unlock       an accessibility press on Unlock
//   lost         the window system takes the input away (or, while the desktop asks,
//                says no)
//   asks         the desktop asks the user before the next lock's input is held
//   allowed      the desktop's answer is yes
class TestLockController : public QObject {
    Q_OBJECT

    // Debug lines go to standard error; read them back from a file put in its place.
    class LogCapture {
    public:
        // Swaps the file descriptor itself, so that output is caught however it is written. The
        // flush comes first, or text still buffered for the old target would land in the file.
        // Tests declare the capture before the controller, so it is destroyed after it and also
        // takes in what the controller logs while going away.
        LogCapture() {
            std::fflush(stderr);
            saved_ = dup(STDERR_FILENO);
            // The temporary file has no handle until it is opened, and dup2 needs one.
            file_.open();
            dup2(file_.handle(), STDERR_FILENO);
        }
        // The reverse order: flush into the file, put the saved descriptor back, then close the
        // copy so that no descriptor leaks from test to test.
        ~LogCapture() {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
        // The messages, without their stamps.
        QStringList lines() {
            // Opened a second time by name, for a read position of its own. file_ shares its
            // position with standard error, so reading through it would move the place where the
            // next log line is written.
            QFile read(file_.fileName());
            QStringList result;
            if (!read.open(QIODevice::ReadOnly))
                return {QStringLiteral("<unreadable log>")};
            // Keeps lines such as "[12:00:05.123] blocking input: screen" and returns the part
            // after the stamp. Unstamped output, for instance a warning from Qt, is dropped and
            // cannot upset a comparison, nor can the empty piece after the last newline.
            const QRegularExpression stamped(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] (.*)$"));
            for (const QByteArray& line : read.readAll().split('\n')) {
                const auto match = stamped.match(QString::fromUtf8(line));
                if (match.hasMatch())
                    result.append(match.captured(1));
            }
            return result;
        }

    private:
        int saved_ = -1;
        // Removed from the disk when the capture is destroyed.
        QTemporaryFile file_;
    };

    // The X11 surface, which forgets itself in the rig when it goes, and whose input may
    // wait for the desktop's answer, as on GNOME before the user allowed the shortcuts.
    class RigSurface final : public LockSurface {
    public:
        // `known` refers to the rig's own pointer, which must outlive this surface, since the
        // destructor writes to it. `asks` is copied, so its value at the time the surface is made
        // counts for the surface's whole life.
        RigSurface(std::unique_ptr<LockSurface> inner, bool asks, LockSurface*& known)
            : inner_(std::move(inner)), asks_(asks), known_(known) {
            known_ = this;
        }
        ~RigSurface() override {
            // A newer surface may have registered itself before this one goes. Clearing the
            // pointer without the check would then make the rig lose the live one.
            if (known_ == this)
                known_ = nullptr;
        }
        std::unique_ptr<EventTap> holdInput(std::uint64_t mask, EventTap::Callback judge) override {
            return inner_->holdInput(mask, std::move(judge));
        }
        // While this is true, the controller treats a successful hold as a wait: the lock begins
        // when onHeld is called.
        bool awaitsPermission() const override { return asks_; }
        // The wrapper's own reason, not that of the inner surface: `unavailable` unless unheld()
        // set another.
        InputRefusal refusal() const override { return refusal_; }
        // The desktop took the wait for the hold back: it cannot hold it, for `why`.
        void unheld(InputRefusal why) {
            // The reason has to be set before onLost runs, because whoever is told of the loss may
            // ask for it at once. Nothing here touches the object after the call.
            refusal_ = why;
            if (onLost)
                onLost();
        }
        void show(QWidget* card, bool blackout, bool keepOnTop) override {
            inner_->show(card, blackout, keepOnTop);
        }
        bool showPassive(QWidget* panel, const QRect& frame) override { return inner_->showPassive(panel, frame); }
        void placeCard(const QRect& frame) override { inner_->placeCard(frame); }
        void raiseCard() override { inner_->raiseCard(); }
        void coverNewScreens() override { inner_->coverNewScreens(); }
        void hideWindows() override { inner_->hideWindows(); }
        std::vector<Cover> covers() const override { return inner_->covers(); }

    private:
        std::unique_ptr<LockSurface> inner_;
        bool asks_;
        InputRefusal refusal_ = InputRefusal::unavailable;
        LockSurface*& known_;
    };

    // The fake world around one controller. The services and callbacks capture `this`, so a Rig
    // must stay where it was built. The controller is declared last and thus destroyed first,
    // while the clock, the taps and the surface pointer it still reaches are alive.
    struct Rig {
        // In seconds. The + steps move it, and one test does so directly.
        double now = 5000;
        bool asks = false;
        std::vector<LockMode> refused;
        QPointF pointer;
        bool allow = true;
        // Calls of canStart, counted whether the answer is yes or no.
        int asked = 0;
        int changes = 0;
        FakeEventTaps taps;
        bool noSurface = false;
        // The running lock's.
        LockSurface* surface = nullptr;
        std::unique_ptr<LockController> controller;

        Rig() {
            LockController::Services services;
            services.clock = [this] { return now; };
            services.pointer = [this] { return pointer; };
            // Called when the controller needs a surface. `asks` and `noSurface` are read at that
            // moment, so the steps that set them affect the next surface and not one already made.
            // The wrapped surface is the real X11 one; its taps come from the fake factory.
            services.makeSurface = [this]() -> std::unique_ptr<LockSurface> {
                if (noSurface)
                    return nullptr;
                return std::make_unique<RigSurface>(createX11LockSurface(taps.factory()), asks, surface);
            };
            services.guardian = nullptr;
            // The session's own buses stay out of it.
            services.holdSession = nullptr;
            controller = std::make_unique<LockController>(std::move(services));
            controller->canStart = [this](LockMode) {
                ++asked;
                return allow;
            };
            controller->onChange = [this] { ++changes; };
            controller->onRefused = [this](LockMode mode) { refused.push_back(mode); };
        }

        QPointF unlockCentre() const {
            // Without a hold area the point is far off, at (-1000, -1000), so a press there should
            // meet no button.
            const auto& rect = controller->blocker().holdRect;
            return rect ? rect->center() : QPointF(-1000, -1000);
        }

        void run(const QString& step) {
            // Everything after the first colon: "lock:screen" gives "screen", while "tick" gives
            // an empty string.
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("lock:"))) {
                // Dereferenced unchecked, so a script must name a mode that fromRawValue knows.
                controller->lock(*LockMode::fromRawValue(arg.toStdString()));
            } else if (step.startsWith(QLatin1String("finish:"))) {
                controller->finish(arg.toStdString());
            } else if (step == QLatin1String("refuse")) {
                // Stays in force for the rest of the script; no step turns it back. The same goes
                // for tapRefuses, noSurface and asks.
                allow = false;
            } else if (step == QLatin1String("tapRefuses")) {
                taps.refuses = true;
            } else if (step == QLatin1String("noSurface")) {
                noSurface = true;
            } else if (step.startsWith(QLatin1Char('+'))) {
                // "+119.9" adds 119.9 s. This moves the clock alone and calls nothing, so scripts
                // follow it with a tick when the controller should notice.
                now += step.mid(1).toDouble();
            } else if (step == QLatin1String("tick")) {
                controller->tick();
            } else if (step == QLatin1String("press")) {
                // The pointer moves first, so that the event and the controller's pointer service
                // agree on the place.
                pointer = unlockCentre();
                taps.send(InputEvents::leftMouseDown, pointer);
            } else if (step == QLatin1String("release")) {
                // Wherever the pointer is by now, which after a drift step is no longer the centre
                // of the button.
                taps.send(InputEvents::leftMouseUp, pointer);
            } else if (step.startsWith(QLatin1String("drift:"))) {
                const auto& rect = controller->blocker().holdRect;
                // In a helper, QVERIFY records the failure and leaves this function alone; the
                // calling test goes on with its next step.
                QVERIFY(rect);
                // Measured from the right edge, not from the centre: drift:0 is on the edge
                // itself, drift:5 five points beyond it.
                pointer = QPointF(rect->right() + arg.toDouble(), rect->center().y());
            } else if (step == QLatin1String("key")) {
                taps.send(InputEvents::keyDown);
            } else if (step == QLatin1String("add")) {
                // The card outlives its lock, so this also works while idle, but a script needs an
                // earlier lock for a card to exist.
                controller->card()->addTimeButton->accessibilityPerformPress();
            } else if (step == QLatin1String("unlock")) {
                // Presses the button directly, without a mouse event through the tap, so no hold
                // begins.
                controller->card()->unlockButton->accessibilityPerformPress();
            } else if (step == QLatin1String("lost")) {
                // Too late for a surface already let go: it hears nothing any more.
                if (surface && surface->onLost)
                    surface->onLost();
                // Lets what the controller queued in answer run before the next step or check.
                QCoreApplication::processEvents();
            } else if (step == QLatin1String("unheld")) {
                // The cast holds because makeSurface wraps each surface in a RigSurface, and
                // nothing else sets this pointer to a surface. The reason given is fixed: the
                // keyboard cannot be held alone.
                if (surface)
                    static_cast<RigSurface*>(surface)->unheld(InputRefusal::keyboardAlone);
                QCoreApplication::processEvents();
            } else if (step == QLatin1String("asks")) {
                asks = true;
            } else if (step == QLatin1String("allowed")) {
                // After a no or a timeout the surface is gone, and a late yes reaches nobody.
                // Several rows end with this step to show that.
                if (surface && surface->onHeld)
                    surface->onHeld();
                QCoreApplication::processEvents();
            } else {
                // A misspelt step fails the test instead of being skipped.
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
    };

    // Splits on spaces and expands repeats: "add*13" becomes 13 times "add". A step without a star
    // has an empty count, which toInt reads as 0 and max raises to 1.
    static QStringList script(const char* steps) {
        QStringList list;
        for (const QString& step : QString::fromLatin1(steps).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int times = step.section(QLatin1Char('*'), 1).toInt();
            for (int i = 0; i < std::max(1, times); ++i)
                list.append(step.section(QLatin1Char('*'), 0, 0));
        }
        return list;
    }

private slots:
    // Qt Test calls this once, before the first test, so the default settings are in place before
    // a controller reads them.
    void initTestCase() {
        AppSettings::registerDefaults();
        quietOffscreenPlatform();
    }

    void requests_data() {
        QTest::addColumn<QStringList>("steps");
        // The complete log in its order, so an extra line or a swapped pair fails the row too.
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("asked");   // canStart calls
        QTest::addColumn<int>("changes"); // onChange calls
        QTest::addColumn<QString>("mode"); // of the running lock; empty when idle
        QTest::addColumn<QString>("countdown");
        QTest::addColumn<int>("blackouts");

        // For rows that end idle: an empty mode makes the test expect no running lock and a hidden
        // card, and skip the countdown.
        const QString none;
        QTest::newRow("a lock starts")
            << script("lock:screen") << QStringList{"blocking input: screen"} << 1 << 1
            << "screen" << "Unlocks by itself in 2:00" << 1;
        // 120 s less 10 gives 1:50: the repeated request neither restarts the countdown nor asks
        // canStart again.
        QTest::newRow("same mode again only brings the card forward")
            << script("lock:screen +10 tick lock:screen") << QStringList{"blocking input: screen"}
            << 1 << 1 << "screen" << "Unlocks by itself in 1:50" << 1;
        // The new mode's input is held before the old lock is reported finished, and no "input
        // unblocked" stands between them, so input is held throughout. onChange runs three times:
        // for the first start, for the old lock's end and for the new start.
        QTest::newRow("switching mode ends the old lock and starts fresh")
            << script("lock:screen +10 tick lock:keyboard")
            << QStringList{"blocking input: screen", "blocking input: keyboard",
                           "lock finished: switching mode"}
            << 2 << 3 << "keyboard" << "Unlocks by itself in 2:00" << 0;
        // canStart says no here, which differs from a tap that cannot be had: the old lock ends
        // all the same, and onChange runs for its start and its end.
        QTest::newRow("a refused switch still ends the old lock")
            << script("lock:screen refuse lock:keyboard")
            << QStringList{"blocking input: screen", "input unblocked",
                           "lock finished: switching mode"}
            << 2 << 2 << none << none << 0;
        QTest::newRow("a switch keeps the surface: it needs no new one")
            << script("lock:screen noSurface lock:keyboard")
            << QStringList{"blocking input: screen", "blocking input: keyboard",
                           "lock finished: switching mode"}
            << 2 << 3 << "keyboard" << "Unlocks by itself in 2:00" << 0;
        // canStart is asked once for the first lock and twice for the failed switch. The old
        // countdown goes on from where it was, 1:50, and onChange does not run again.
        QTest::newRow("a switch whose tap is refused keeps the old lock")
            << script("lock:screen +10 tick tapRefuses lock:keyboard")
            << QStringList{"blocking input: screen", "event tap could not be created",
                           "lock not switched: the session holds no input for us"}
            << 3 << 1 << "screen" << "Unlocks by itself in 1:50" << 1;
        QTest::newRow("a refused lock does nothing")
            << script("refuse lock:keyboard") << QStringList{} << 1 << 0 << none << none << 0;
        // The second question follows the failed attempt. As no lock ever ran, onChange stays
        // silent.
        QTest::newRow("a failed tap start asks twice and locks nothing")
            << script("tapRefuses lock:screen")
            << QStringList{"event tap could not be created",
                           "lock not started: the session holds no input for us",
                           "notice: Nothing is locked: Your desktop did not let Tidymote hold the keyboard."}
            << 2 << 0 << none << none << 0;
        // A missing surface has to end exactly as a refused tap does, down to the log line about
        // the tap.
        QTest::newRow("no surface at all locks nothing")
            << script("noSurface lock:keyboard")
            << QStringList{"event tap could not be created",
                           "lock not started: the session holds no input for us",
                           "notice: Nothing is locked: Your desktop did not let Tidymote hold the keyboard."}
            << 2 << 0 << none << none << 0;
        // 119.9 + 0.1 reaches the full 120 s. The last tick comes after the end and must not
        // finish the lock a second time.
        QTest::newRow("the end by time")
            << script("lock:keyboard +119.9 tick +0.1 tick tick")
            << QStringList{"blocking input: keyboard", "input unblocked",
                           "lock finished: time is up"}
            << 1 << 2 << none << none << 0;
        // With 0.2 s left the card shows 0:01, so the countdown rounds up to whole seconds.
        QTest::newRow("0.2 s before the end the lock goes on")
            << script("lock:keyboard +119.8 tick") << QStringList{"blocking input: keyboard"} << 1
            << 1 << "keyboard" << "Unlocks by itself in 0:01" << 0;
        QTest::newRow("finish while idle does nothing")
            << script("finish:unlocked") << QStringList{} << 0 << 0 << none << none << 0;
        QTest::newRow("finish from outside")
            << script("lock:screen finish:unlocked")
            << QStringList{"blocking input: screen", "input unblocked", "lock finished: unlocked"}
            << 1 << 2 << none << none << 0;
        QTest::newRow("Unlock clicked in the keyboard mode")
            << script("lock:keyboard unlock")
            << QStringList{"blocking input: keyboard", "input unblocked", "lock finished: unlocked"}
            << 1 << 2 << none << none << 0;
        // The same step unlocks in the keyboard mode above. Here the button wants to be held, so a
        // plain press leaves the lock and its countdown as they were.
        QTest::newRow("Unlock pressed without holding in the screen mode")
            << script("lock:screen unlock") << QStringList{"blocking input: screen"} << 1 << 1
            << "screen" << "Unlocks by itself in 2:00" << 1;
        // No tick follows the click, so the card itself has to be refreshed by it. onChange is not
        // called, as the lock neither starts nor ends.
        QTest::newRow("Add a minute at 2:00 shows 3:00 at once")
            << script("lock:keyboard add") << QStringList{"blocking input: keyboard"} << 1 << 1
            << "keyboard" << "Unlocks by itself in 3:00" << 0;
        // 13 added minutes take 2:00 to the limit of 15:00; the fourteenth is beyond it.
        QTest::newRow("Add a minute at 15:00 changes nothing")
            << script("lock:keyboard add*13 add") << QStringList{"blocking input: keyboard"} << 1
            << 1 << "keyboard" << "Unlocks by itself in 15:00" << 0;
        QTest::newRow("the window system takes the input away")
            << script("lock:screen +10 tick lost")
            << QStringList{"blocking input: screen", "input unblocked", "lock finished: input lost",
                           "notice: Keys are no longer blocked: Your desktop took the keyboard "
                           "back, so the lock has ended."}
            << 1 << 2 << none << none << 0;
        // Input is already being held, as the first log line shows, yet there is no session:
        // onChange has not run and no card is visible.
        QTest::newRow("while the desktop asks, nothing shows or counts down")
            << script("asks lock:screen +60 tick key")
            << QStringList{"blocking input: screen", "lock waits for the desktop's permission"}
            << 1 << 0 << none << none << 0;
        // The 100 s of waiting are not charged to the lock. It starts at the yes with 120 s, and
        // 10 s later 1:50 remain.
        QTest::newRow("a yes starts the lock then, with its full length")
            << script("asks lock:screen +100 tick allowed +10 tick")
            << QStringList{"blocking input: screen", "lock waits for the desktop's permission",
                           "the desktop allowed the lock"}
            << 1 << 1 << "screen" << "Unlocks by itself in 1:50" << 1;
        // canStart is asked once: the second request is dropped before it gets that far.
        QTest::newRow("a request while it asks changes nothing: the yes starts the first")
            << script("asks lock:screen lock:keyboardAndTrackpad allowed")
            << QStringList{"blocking input: screen", "lock waits for the desktop's permission",
                           "the desktop allowed the lock"}
            << 1 << 1 << "screen" << "Unlocks by itself in 2:00" << 1;
        // Here "lost" means no. The yes that follows must not bring the lock back.
        QTest::newRow("a no starts nothing and lets everything go")
            << script("asks lock:screen +5 tick lost allowed")
            << QStringList{"blocking input: screen", "lock waits for the desktop's permission",
                           "input unblocked", "lock not started: the desktop refused"}
            << 1 << 0 << none << none << 0;
        // canStart is asked again, as after a failed tap start. This ending gives a notice and
        // does not count as refused by the desktop.
        QTest::newRow("a hold the desktop does not confirm starts nothing, says why and asks again")
            << script("asks lock:keyboard unheld allowed")
            << QStringList{"blocking input: keyboard", "lock waits for the desktop's permission",
                           "input unblocked", "lock not started: the keyboard cannot be held alone here",
                           "notice: Nothing is locked: This desktop can lock the keyboard only together "
                           "with the trackpad."}
            << 2 << 0 << none << none << 0;
        // The wait has its own limit of 120 s: at 119.9 it still goes on, and 0.1 s more ends it.
        QTest::newRow("no answer in two minutes starts nothing")
            << script("asks lock:keyboardAndTrackpad +119.9 tick +0.1 tick allowed")
            << QStringList{"blocking input: keyboardAndTrackpad", "lock waits for the desktop's permission",
                           "input unblocked", "lock not started: the desktop did not answer"}
            << 1 << 0 << none << none << 0;
        // The reason given to finish appears in a "not started" line instead of a "finished" one,
        // since no lock was running.
        QTest::newRow("quitting while it asks gives it up")
            << script("asks lock:screen finish:unlocked allowed")
            << QStringList{"blocking input: screen", "lock waits for the desktop's permission",
                           "input unblocked", "lock not started: unlocked"}
            << 1 << 0 << none << none << 0;
        QTest::newRow("Add a minute while idle does nothing")
            << script("lock:keyboard finish:unlocked add")
            << QStringList{"blocking input: keyboard", "input unblocked", "lock finished: unlocked"}
            << 1 << 2 << none << none << 0;
    }
    void requests() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, log);
        QFETCH(int, asked);
        QFETCH(int, changes);
        QFETCH(QString, mode);
        QFETCH(QString, countdown);
        QFETCH(int, blackouts);

        // Must come before the rig, so that the controller's first message is already caught.
        LogCapture capture;
        Rig rig;
        for (const QString& step : steps)
            rig.run(step);
        // Compared while the rig is alive, so messages from its destruction cannot slip in.
        QCOMPARE(capture.lines(), log);
        QCOMPARE(rig.asked, asked);
        QCOMPARE(rig.changes, changes);
        LockController& controller = *rig.controller;
        QCOMPARE(controller.isLocked(), !mode.isEmpty());
        // Only the desktop's no, or its silence, counts as refused; the app's own giving up
        // does not.
        const bool refusedByDesktop = log.contains(QStringLiteral("lock not started: the desktop refused"))
                                      || log.contains(QStringLiteral("lock not started: the desktop did not answer"));
        QCOMPARE(rig.refused.size(), refusedByDesktop ? 1u : 0u);
        QCOMPARE(int(controller.covers().size()), blackouts);
        // While the desktop asks, the covers are up and hold what they can.
        const bool holds = !mode.isEmpty() || controller.awaitedMode();
        // One tap at most, also after a switch. None is expected when idle, or where the
        // controller works without one.
        QCOMPARE(rig.taps.liveCount(), !holds || LockController::withoutTap() ? 0 : 1);
        // A lock that never started may have made no card; one that ended leaves its card hidden.
        if (mode.isEmpty()) {
            QVERIFY(!controller.card() || !controller.card()->isVisible());
            return;
        }
        QCOMPARE(QString::fromUtf8(controller.session()->mode.rawValue().data()), mode);
        // The session and the blocker each keep a mode, and a switch has to change both.
        QCOMPARE(controller.blocker().mode(), controller.session()->mode);
        QVERIFY(controller.card() && controller.card()->isVisible());
        QCOMPARE(controller.card()->countdown->text(), countdown);
    }

    // A key still down at the end: the lock is over for the user at once (no card, no
    // covers, onChange), while the tap stays until the key is up; a new lock meanwhile
    // takes over from it.
    void keyHeldAtTheEnd_windowsGoAtOnceTheInputWhenTheKeyIsUp() {
        LogCapture capture;
        Rig rig;
        LockController& controller = *rig.controller;
        rig.run(QStringLiteral("lock:screen"));
        // From here the fake reports a key as held, which is what makes the end of the lock wait.
        rig.taps.setKeysDown(true);
        rig.run(QStringLiteral("finish:unlocked"));
        QVERIFY(!controller.isLocked());
        // One for the start and one for the end: onChange does not wait for the key.
        QCOMPARE(rig.changes, 2);
        QVERIFY(controller.covers().empty());
        QVERIFY(!controller.card()->isVisible());
        QCOMPARE(rig.taps.liveCount(), 1);
        // Still swallowed, so that the held key's repeats do not reach other programs, but no
        // longer counted as caught.
        QCOMPARE(rig.taps.send(InputEvents::keyDown), EventTap::Verdict::swallow);
        QCOMPARE(controller.keysCaught(), 0);

        rig.taps.setKeysDown(false);
        // The controller finds the release by polling on a real timer, so this has to be waited
        // for.
        QTRY_COMPARE(rig.taps.liveCount(), 0);
        // The reverse of the usual order: the lock is finished first and the input let go later.
        QCOMPARE(capture.lines(), (QStringList{"blocking input: screen", "lock finished: unlocked",
                                               "input unblocked"}));

        rig.taps.setKeysDown(true);
        rig.run(QStringLiteral("lock:keyboard"));
        rig.run(QStringLiteral("finish:unlocked"));
        rig.run(QStringLiteral("lock:screen"));
        // One tap and not two: the new lock must not leave the lingering one of the old lock
        // behind.
        QCOMPARE(rig.taps.liveCount(), 1);
        QCOMPARE(controller.blocker().mode(), std::optional<LockMode>(LockMode::screen));
        QCOMPARE(int(controller.covers().size()), 1);
        QVERIFY(controller.card()->isVisible());

        // A key that stays down keeps the input no longer than keyReleasePatience.
        rig.run(QStringLiteral("finish:unlocked"));
        // Two clocks are at work: the patience is measured on the fake one, the polling runs on
        // real time. Waiting three polls with 0.1 s of patience left shows that polling alone does
        // not let go early.
        rig.now += LockController::keyReleasePatience - 0.1;
        QTest::qWait(LockController::keyPollMilliseconds * 3);
        QCOMPARE(rig.taps.liveCount(), 1);
        // Now the patience is used up exactly, and the next poll has to end the hold although the
        // key is still down.
        rig.now += 0.1;
        QTRY_COMPARE(rig.taps.liveCount(), 0);
        QCOMPARE(controller.phase(), LockController::Phase::idle);
    }

    // A lock that cannot start says so where its card would have been, and why; nothing
    // is held, nothing guarded.
    void failedStart_saysWhyWhereTheCardWouldBe_data() {
        QTest::addColumn<InputRefusal>("why");
        QTest::addColumn<LockMode>("mode");
        QTest::newRow("another app holds the keyboard") << InputRefusal::keyboardInUse << LockMode(LockMode::keyboard);
        QTest::newRow("another app holds the pointer") << InputRefusal::pointerInUse << LockMode(LockMode::screen);
        QTest::newRow("the session offers nothing") << InputRefusal::unavailable << LockMode(LockMode::keyboardAndTrackpad);
    }
    void failedStart_saysWhyWhereTheCardWouldBe() {
        QFETCH(InputRefusal, why);
        QFETCH(LockMode, mode);
        LogCapture capture;
        FakeDesktop desktop(FakeDesktop::Kind::x11);
        desktop.pointer = QPointF(100, 100);
        LockController controller(desktop.services<LockController::Services>());
        // Applies to the coming attempt: the second lock below starts without this being reset.
        desktop.refuseNext = why;
        controller.lock(mode);
        QCoreApplication::processEvents();

        QVERIFY(!controller.isLocked());
        QCOMPARE(desktop.taps.liveCount(), 0);
        QVERIFY(!desktop.guardian->armed);
        LockNotice* notice = controller.notice();
        QVERIFY(notice && notice->isVisible());
        // The one surface left carries the notice. It is passive, so it shows a panel and holds no
        // input.
        QCOMPARE(desktop.surfaces.size(), std::size_t(1));
        QVERIFY(desktop.surfaces.front()->passive);
        QCOMPARE(notice->headline->text(), QStringLiteral("Nothing is locked"));
        QCOMPARE(notice->hint->text(), LockController::cannotStartText(why));
        // The notice and the card may differ in size, so their centres are compared. The place
        // depends on whether the mode blacks out the screens.
        QCOMPARE(notice->geometry().center(),
                 controller.card()->placement(*QGuiApplication::primaryScreen(), mode.blacksOutScreens()).center());

        // The next lock that starts takes it away, and its surface.
        controller.lock(mode);
        QVERIFY(controller.isLocked());
        QVERIFY(!notice->isVisible());
        // The notice's surface may go only in the event loop; after that the lock's own, active
        // one has to be the single one left.
        QCoreApplication::processEvents();
        QCOMPARE(desktop.surfaces.size(), std::size_t(1));
        QVERIFY(!desktop.surfaces.front()->passive);
    }

    // Where a notice would take the keyboard from whoever has it, the desktop's own
    // notifications say it instead.
    void failedStart_onGnome_saysItThroughTheDesktopsNotifications() {
        LogCapture capture;
        FakeDesktop desktop(FakeDesktop::Kind::gnome);
        LockController controller(desktop.services<LockController::Services>());
        desktop.refuseNext = InputRefusal::unavailable;
        controller.lock(LockMode::screen);
        QCoreApplication::processEvents();
        // The notice object exists here too; it just must not be shown, and no surface may be made
        // for it.
        QVERIFY(!controller.notice()->isVisible());
        QVERIFY(desktop.surfaces.empty());
        // One notification, with the headline and the text joined by a colon.
        QCOMPARE(desktop.notifications,
                 QStringList{QStringLiteral("Nothing is locked: ")
                             + LockController::cannotStartText(InputRefusal::unavailable)});
    }

    // A switch the desktop cannot hold leaves the running lock as it was, and its card says
    // why for a while. Where the keyboard cannot be held alone, nothing is even asked.
    void failedSwitch_keepsTheLockAndItsCardSaysWhy_data() {
        QTest::addColumn<FakeDesktop::Kind>("kind");
        QTest::addColumn<LockMode>("from");
        QTest::addColumn<LockMode>("to");
        QTest::addColumn<InputRefusal>("why");
        QTest::addColumn<int>("asked");
        // Three questions: one for the first lock and two for the failed switch. The GNOME row has
        // just the first, as that switch is turned down before canStart is asked.
        QTest::newRow("another app holds the pointer")
            << FakeDesktop::Kind::x11 << LockMode(LockMode::keyboard) << LockMode(LockMode::keyboardAndTrackpad)
            << InputRefusal::pointerInUse << 3;
        QTest::newRow("the keyboard alone on GNOME")
            << FakeDesktop::Kind::gnome << LockMode(LockMode::screen) << LockMode(LockMode::keyboard)
            << InputRefusal::keyboardAlone << 1;
    }
    void failedSwitch_keepsTheLockAndItsCardSaysWhy() {
        QFETCH(FakeDesktop::Kind, kind);
        QFETCH(LockMode, from);
        QFETCH(LockMode, to);
        QFETCH(InputRefusal, why);
        QFETCH(int, asked);
        LogCapture capture;
        FakeDesktop desktop(kind);
        LockController controller(desktop.services<LockController::Services>());
        int canStart = 0;
        // Counts and says yes each time, so a failed switch cannot come from here.
        controller.canStart = [&](LockMode) { return ++canStart > 0; };
        controller.lock(from);
        QVERIFY(controller.isLocked());
        // Taken before the attempt, to show that a failed switch does not move the end of the
        // lock.
        const double endsAt = controller.session()->endsAt;
        desktop.refuseNext = why;
        controller.lock(to);

        QCOMPARE(canStart, asked);
        QVERIFY(controller.isLocked());
        QCOMPARE(controller.session()->mode, from);
        QCOMPARE(controller.session()->endsAt, endsAt);
        QCOMPARE(desktop.taps.liveCount(), 1);
        // The live tap still listens for the old mode's events; a half-done switch would show here
        // as the other mask.
        QCOMPARE(desktop.taps.live()->mask, InputBlocker::eventMask(from));
        QCOMPARE(controller.card()->hint->text(), LockController::notSwitchedText(why));
        // The reason gives way to the mode's usual hint by itself. The 2000 ms on top are slack
        // for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(controller.card()->hint->text(), QString::fromUtf8(from.unlockHint().data()),
                                  LockCard::noteMilliseconds + 2000);
    }

    void holding_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<double>("progress");

        QTest::newRow("held 1.4 s and released: the lock goes on, the fill empties")
            << script("lock:screen press +1.4 tick release tick") << true << 0.0;
        // The hold takes 1.5 s, so 0.75 s fills half of the button.
        QTest::newRow("held 1.4 s, still down: the fill shows it")
            << script("lock:screen press +0.75 tick") << true << 0.5;
        QTest::newRow("held 1.5 s: unlocked") << script("lock:screen press +1.5 tick") << false << 0.0;
        QTest::newRow("held 1.5 s in the keyboard-and-trackpad mode: unlocked")
            << script("lock:keyboardAndTrackpad press +1.5 tick") << false << 0.0;
        // 3 points beyond the edge are tolerated: the hold goes on counting, and 0.5 + 1.0 s
        // complete it. At 5 points, in the next row, it is given up.
        QTest::newRow("drifting 3 points keeps the hold")
            << script("lock:screen press +0.5 drift:3 tick +1.0 tick") << false << 0.0;
        QTest::newRow("drifting 5 points cancels it at the next tick")
            << script("lock:screen press +0.5 drift:5 tick") << true << 0.0;
        // 1.5 s pass after the return, enough for a whole hold, yet nothing happens, because a new
        // hold needs a new press.
        QTest::newRow("coming back after drifting off does not resume the hold")
            << script("lock:screen press +0.5 drift:5 tick drift:0 +1.5 tick") << true << 0.0;
        // The first second is lost with the release: 1.0 of 1.5 s gives two thirds. Added up, the
        // two presses would have unlocked.
        QTest::newRow("a new press restarts the hold")
            << script("lock:screen press +1.0 tick release press +1.0 tick") << true << 2.0 / 3.0;
        QTest::newRow("the keyboard mode never holds")
            << script("lock:keyboard press +2 tick") << true << 0.0;
    }
    void holding() {
        QFETCH(QStringList, steps);
        QFETCH(bool, locked);
        QFETCH(double, progress);

        LogCapture capture;
        Rig rig;
        for (const QString& step : steps)
            rig.run(step);
        QCOMPARE(rig.controller->isLocked(), locked);
        if (locked) {
            // The times are sums of doubles, so an exact comparison could fail on rounding.
            QVERIFY(qAbs(rig.controller->card()->unlockButton->progress() - progress) < 1e-9);
            QVERIFY(!capture.lines().contains(QStringLiteral("lock finished: held unlock")));
        } else {
            // The last line: the input has been let go by the time the lock is reported finished.
            QCOMPARE(capture.lines().last(), QStringLiteral("lock finished: held unlock"));
        }
    }

    // Caught keys count from zero in every lock; the line stays blank until the first.
    void caughtKeys_countPerLock() {
        LogCapture capture;
        Rig rig;
        rig.run(QStringLiteral("lock:screen"));
        QCOMPARE(rig.controller->card()->caught->text(), QStringLiteral(" "));
        rig.run(QStringLiteral("key"));
        // The first key is shown at once, without waiting for the refresh, so a plain comparison
        // will do.
        QCOMPARE(rig.controller->card()->caught->text(), QStringLiteral("1 key press caught"));
        rig.run(QStringLiteral("key"));
        // The count itself is never delayed; the text on the card is what lags behind.
        QCOMPARE(rig.controller->keysCaught(), 2);
        // Within the refresh of the first: shown at its end.
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller->card()->caught->text(), QStringLiteral("2 key presses caught"),
                                  LockController::caughtRefreshMilliseconds * 10);
        rig.run(QStringLiteral("lock:keyboard"));
        QCOMPARE(rig.controller->keysCaught(), 0);
        QCOMPARE(rig.controller->card()->caught->text(), QStringLiteral(" "));
    }

    // A lock the window system took away says so where its card was, until OK or a few
    // seconds later; the next lock takes it away.
    void lostLock_noticeShowsWhereTheCardWas() {
        LogCapture capture;
        Rig rig;
        rig.pointer = QPointF(100, 100);
        rig.run(QStringLiteral("lock:keyboard"));
        // Read while the lock runs, before the card is hidden.
        const QRect card = rig.controller->card()->geometry();
        // The notice is made when first needed, so there is none after an ordinary start.
        QCOMPARE(rig.controller->notice(), nullptr);
        rig.run(QStringLiteral("lost"));
        LockNotice* notice = rig.controller->notice();
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->geometry().center(), card.center());
        QCOMPARE(notice->headline->text(), QStringLiteral("Keys are no longer blocked"));
        QVERIFY(notice->okButton->accessibilityPerformPress());
        QVERIFY(!notice->isVisible());

        rig.run(QStringLiteral("lock:screen"));
        rig.run(QStringLiteral("lost"));
        // The same pointer as before: the controller keeps its notice and shows it again for a
        // later loss.
        QVERIFY(notice->isVisible());
        rig.run(QStringLiteral("lock:keyboard"));
        QVERIFY(!notice->isVisible());
        rig.run(QStringLiteral("lost"));
        // Nobody presses OK this time, so the notice's own timer has to hide it.
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), LockNotice::showMilliseconds + 2000);
    }

    // A burst of keys changes the caught line at most once per refresh, and it ends on the
    // exact count.
    void caughtKeys_burstShownThrottledAndExact() {
        LogCapture capture;
        Rig rig;
        rig.run(QStringLiteral("lock:keyboard"));
        int changes = 0;
        QString last;
        QElapsedTimer since;
        since.start();
        // The keys come much faster than the refresh. The short wait after every thirtieth runs
        // the event loop, without which no refresh timer could fire during the burst and the
        // throttling would go untested.
        for (int i = 0; i < 300; ++i) {
            rig.run(QStringLiteral("key"));
            if (rig.controller->card()->caught->text() != last) {
                last = rig.controller->card()->caught->text();
                ++changes;
            }
            if (i % 30 == 0)
                QTest::qWait(5);
        }
        // Taken before the final wait, which would otherwise loosen the bound below.
        const qint64 elapsed = since.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(rig.controller->card()->caught->text(), QStringLiteral("300 key presses caught"),
                                  LockController::caughtRefreshMilliseconds * 10);
        // One change for the first key, one per full refresh elapsed and one for a refresh cut by
        // either end. With a refresh of 100 ms, 250 ms would allow 1 + 2 + 1 = 4.
        QVERIFY2(changes <= 1 + elapsed / LockController::caughtRefreshMilliseconds + 1,
                 qPrintable(QStringLiteral("%1 changes in %2 ms").arg(changes).arg(elapsed)));
    }

    // A lock nobody touches wakes only for its countdown, its end and the guardian: the
    // 1/30 s tick runs only while a hold does.
    void idleLock_hasNoFastTimer() {
        LogCapture capture;
        Rig rig;
        // Searches the controller's child timers for a running, repeating one that fires more
        // often than the heartbeat. Single-shot timers are left out, since they wake the program
        // once.
        const auto fastRunning = [&] {
            for (const QTimer* timer : rig.controller->findChildren<QTimer*>())
                if (timer->isActive() && !timer->isSingleShot()
                    && timer->interval() < LockController::heartbeatMilliseconds)
                    return true;
            return false;
        };
        rig.run(QStringLiteral("lock:screen"));
        QVERIFY(!fastRunning());
        rig.run(QStringLiteral("press"));
        QVERIFY(fastRunning());
        rig.run(QStringLiteral("release"));
        QVERIFY(!fastRunning());
        // The other way a hold ends: by drifting off. The tick notices the drift and has to stop
        // the fast timer as well.
        rig.run(QStringLiteral("press"));
        rig.run(QStringLiteral("drift:5"));
        rig.run(QStringLiteral("tick"));
        QVERIFY(!fastRunning());
    }

    // On the real clock and its own timers, the countdown turns at each second and the lock
    // ends at its end, with nobody calling in.
    void countdownAndEnd_onTheirOwnTimers() {
        LogCapture capture;
        LockController::Services services;
        // Here a tap factory is given in place of a surface factory.
        services.makeTap = FakeEventTaps::inert();
        services.guardian = nullptr;
        services.holdSession = nullptr;
        double shift = 0;
        // `shift` is captured by reference, so changing it later makes the running controller see
        // time jump. It is declared before the controller and so outlives it.
        services.clock = [&shift] { return bootTimeNow() + shift; };
        LockController controller(services);
        controller.lock(LockMode::keyboard);
        QVERIFY(controller.isLocked());
        QCOMPARE(controller.card()->countdown->text(), QStringLiteral("Unlocks by itself in 2:00"));
        QTRY_COMPARE_WITH_TIMEOUT(controller.card()->countdown->text(), QStringLiteral("Unlocks by itself in 1:59"),
                                  2000);
        // Close to the end (as after a suspend, which the next turn of the countdown catches
        // up with).
        const double end = controller.session()->endsAt;
        // Solved so that the controller's clock reads end - 1.5. Rounded up that is 0:02, and half
        // a second later the awaited 0:01.
        shift = end - bootTimeNow() - 1.5;
        QTRY_COMPARE_WITH_TIMEOUT(controller.card()->countdown->text(), QStringLiteral("Unlocks by itself in 0:01"),
                                  LockController::heartbeatMilliseconds * 3);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isLocked(), 3000);
        // Not before its end, and not long after.
        const double endedAt = bootTimeNow() + shift;
        QVERIFY2(endedAt >= end && endedAt < end + 0.5, qPrintable(QString::number(endedAt - end)));
        QVERIFY(capture.lines().contains(QStringLiteral("lock finished: time is up")));
    }

    // The hit areas the blocker tests against are where the buttons really are.
    void hitAreas_followTheCard() {
        LogCapture capture;
        Rig rig;
        rig.run(QStringLiteral("lock:keyboard"));
        const LockCard& card = *rig.controller->card();
        // Built from the widget's real position on the screen, independently of the controller's
        // own arithmetic.
        const QRectF unlock(QPointF(card.unlockButton->mapToGlobal(QPoint(0, 0))),
                            QSizeF(card.unlockButton->size()));
        QCOMPARE(rig.controller->blocker().holdRect, std::optional<QRectF>(unlock));
        QCOMPARE(unlock.size(), QSizeF(card.unlockButton->sizeHint()));
        QVERIFY(QRectF(card.geometry()).contains(unlock));
        const QRectF add(QPointF(card.addTimeButton->mapToGlobal(QPoint(0, 0))),
                         QSizeF(card.addTimeButton->size()));
        // Exactly one area in this mode: clicks on "Add a minute" pass through, while Unlock is
        // judged by its own rectangle.
        QCOMPARE(rig.controller->blocker().passThroughRects, QList<QRectF>{add});
        QVERIFY(add.right() < unlock.left());
    }
};

// Written out instead of using QTEST_MAIN because the environment has to be set before
// QApplication and anything that reads it.
int main(int argc, char* argv[]) {
    // The log switch is read once, on first use: turn it on before anything logs.
    qputenv("TIDYMOTE_LOG", "debug");
    // Gives the settings an empty directory of their own, so the user's configuration neither
    // influences the tests nor is changed by them. Declared before the application, it is removed
    // after the application is gone.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    TestLockController test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lockcontroller.moc"

/*
 * Drives a LockController with fake input, time and pointer, then compares its debug log, callback
 * counts and card with expected values. The table-driven tests turn a script string into steps,
 * hand them one by one to a fresh Rig, and look at the controller when the script is done. The
 * fake clock moves only on a "+" step and does not tick by itself, so a script needs both to let a
 * lock expire. A LogCapture has to exist before the first step, or that step's messages go to the
 * real standard error.
 */
#include "AppSettings.h"
#include "FakeEventTap.h"
#include "HoldButton.h"
#include "CountdownLabel.h"
#include "LockCard.h"
#include "LockController.h"
#include "LockLostNotice.h"
#include "LockSurfaceBackends.h"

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
//   lost         the window system takes the input away
class TestLockController : public QObject {
    Q_OBJECT

    // Debug lines go to standard error; read them back from a file put in its place.
    class LogCapture {
    public:
        // Redirects at descriptor level, so whatever writes to standard error lands in the file.
        // The flush first sends text that is already buffered to the old destination, and the
        // duplicate keeps that destination for the destructor.
        LogCapture() {
            std::fflush(stderr);
            saved_ = dup(STDERR_FILENO);
            // The temporary file has no descriptor until it is opened, so this must come before
            // handle() is used.
            file_.open();
            dup2(file_.handle(), STDERR_FILENO);
        }
        // Flushes while the descriptor still leads to the file, then puts the old destination
        // back. The file itself is removed afterwards, when the member is destroyed.
        ~LogCapture() {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
        // The messages, without their stamps.
        QStringList lines() {
            // Opened a second time by name to get a read position of its own. The redirected
            // descriptor shares its offset with file_, so reading through file_ would move the
            // place where the next message is written.
            QFile read(file_.fileName());
            QStringList result;
            // A marker rather than an empty list, because an empty list is a valid expectation in
            // some rows and would hide the failure.
            if (!read.open(QIODevice::ReadOnly))
                return {QStringLiteral("<unreadable log>")};
            // "[12:00:05.250] input unblocked" yields "input unblocked". Lines without such a
            // stamp are dropped, including the empty piece after the last newline.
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
        QTemporaryFile file_;
    };

    // The controller and the fakes it runs on. The callbacks capture this, so a Rig must stay at
    // its address. The controller is declared last and therefore destroyed first, while the clock,
    // pointer and taps it calls still exist.
    struct Rig {
        double now = 5000;
        QPointF pointer;
        bool allow = true;
        // Counts canStart calls, refused ones included, so a test can tell how often the
        // controller asked.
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
            // Wraps the X11 surface around a fake tap, so the surface's own code takes part in the
            // tests. A null result plays the case where no surface can be made.
            services.makeSurface = [this]() -> std::unique_ptr<LockSurface> {
                if (noSurface)
                    return nullptr;
                auto made = createX11LockSurface(taps.factory());
                // Borrowed: ownership goes to the controller with the return. The pointer is
                // replaced by the next surface but not cleared when a lock ends, so use it only
                // while a lock is running.
                surface = made.get();
                return made;
            };
            services.guarded = false;
            controller = std::make_unique<LockController>(std::move(services));
            controller->canStart = [this](LockMode) {
                ++asked;
                return allow;
            };
            controller->onChange = [this] { ++changes; };
        }

        // Without a hold area the result is a point far off the screen, so a press sent there hits
        // no button.
        QPointF unlockCentre() const {
            const auto& rect = controller->blocker().holdRect;
            return rect ? rect->center() : QPointF(-1000, -1000);
        }

        // Carries out one step. The QVERIFY and QFAIL checks in here return from run() alone: the
        // test is marked as failed, but the caller goes on with the remaining steps.
        void run(const QString& step) {
            // Everything after the first colon, so "drift:3" gives "3". It is empty for steps
            // without an argument.
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("lock:"))) {
                // The name must be a raw value of LockMode, such as "keyboard", because the result
                // is dereferenced without a check.
                controller->lock(*LockMode::fromRawValue(arg.toStdString()));
            } else if (step.startsWith(QLatin1String("finish:"))) {
                controller->finish(arg.toStdString());
            } else if (step == QLatin1String("refuse")) {
                // Affects later requests; a lock that is already running is not touched.
                allow = false;
            } else if (step == QLatin1String("tapRefuses")) {
                taps.refuses = true;
            } else if (step == QLatin1String("noSurface")) {
                noSurface = true;
            } else if (step.startsWith(QLatin1Char('+'))) {
                // "+119.9" adds 119.9 seconds. The controller learns of it when it next reads the
                // clock.
                now += step.mid(1).toDouble();
            } else if (step == QLatin1String("tick")) {
                controller->tick();
            } else if (step == QLatin1String("press")) {
                // The pointer moves first, so that the press and a later tick that asks for the
                // pointer agree on the position.
                pointer = unlockCentre();
                taps.send(InputBlocker::leftMouseDown, pointer);
            } else if (step == QLatin1String("release")) {
                // Sent at the current pointer position, which a drift step may have moved off the
                // button.
                taps.send(InputBlocker::leftMouseUp, pointer);
            } else if (step.startsWith(QLatin1String("drift:"))) {
                // Moves the pointer without sending an event, so the controller can notice it only
                // by asking for the position. The distance counts from the right edge: 5 is five
                // points outside, 0 is on the edge.
                const auto& rect = controller->blocker().holdRect;
                QVERIFY(rect);
                pointer = QPointF(rect->right() + arg.toDouble(), rect->center().y());
            } else if (step == QLatin1String("key")) {
                taps.send(InputBlocker::keyDown);
            } else if (step == QLatin1String("add")) {
                // Needs an earlier lock in the script, since the card is created by one. The card
                // stays available after the lock has ended.
                controller->card()->addTimeButton->accessibilityPerformPress();
            } else if (step == QLatin1String("unlock")) {
                controller->card()->unlockButton->accessibilityPerformPress();
            } else if (step == QLatin1String("lost")) {
                // Stands in for the window system by calling the handler the controller installed,
                // so a lock must be running.
                QVERIFY(surface && surface->onLost);
                surface->onLost();
                // Lets anything the handler posted to the event loop take effect before the next
                // step or check.
                QCoreApplication::processEvents();
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
    };

    // Splits at spaces and expands repeats: "lock:keyboard add*13" becomes one lock step followed
    // by thirteen add steps.
    static QStringList script(const char* steps) {
        QStringList list;
        for (const QString& step : QString::fromLatin1(steps).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Without a "*" the section is empty and converts to 0, which the loop's lower bound
            // of 1 turns into a single step.
            const int times = step.section(QLatin1Char('*'), 1).toInt();
            for (int i = 0; i < std::max(1, times); ++i)
                list.append(step.section(QLatin1Char('*'), 0, 0));
        }
        return list;
    }

private slots:
    void initTestCase() {
        AppSettings::registerDefaults();
        // The offscreen platform cannot shape or stack windows and says so on every lock.
        static QtMessageHandler testHandler = nullptr;
        // The previous handler is kept in a static because a lambda used as a plain function
        // pointer cannot capture. All other messages are forwarded to it, so the test library
        // still sees them.
        testHandler = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (!message.startsWith(QLatin1String("This plugin does not support")))
                    testHandler(type, context, message);
            });
    }

    void requests_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("asked");   // canStart calls
        QTest::addColumn<int>("changes"); // onChange calls
        QTest::addColumn<QString>("mode"); // of the running lock; empty when idle
        QTest::addColumn<QString>("countdown");
        QTest::addColumn<int>("blackouts");

        // An empty mode tells requests() to expect an idle controller; the countdown column is not
        // read in that case.
        const QString none;
        QTest::newRow("a lock starts")
            << script("lock:screen") << QStringList{"blocking input: screen"} << 1 << 1
            << "screen" << "Unlocks by itself in 2:00" << 1;
        // After 10 of the 120 seconds the card reads 1:50, so the repeated request did not restart
        // the time. It reaches neither canStart nor onChange, hence the counts of 1.
        QTest::newRow("same mode again only brings the card forward")
            << script("lock:screen +10 tick lock:screen") << QStringList{"blocking input: screen"}
            << 1 << 1 << "screen" << "Unlocks by itself in 1:50" << 1;
        // Three changes: the first lock starts, it ends, the second starts. The log order shows
        // that the old input is freed before the new block begins.
        QTest::newRow("switching mode ends the old lock and starts fresh")
            << script("lock:screen +10 tick lock:keyboard")
            << QStringList{"blocking input: screen", "input unblocked",
                           "lock finished: switching mode", "blocking input: keyboard"}
            << 2 << 3 << "keyboard" << "Unlocks by itself in 2:00" << 0;
        // The old lock ends although the new one is refused, so the two changes are its start and
        // its end.
        QTest::newRow("a refused switch still ends the old lock")
            << script("lock:screen refuse lock:keyboard")
            << QStringList{"blocking input: screen", "input unblocked",
                           "lock finished: switching mode"}
            << 2 << 2 << none << none << 0;
        // canStart is asked once for the first lock and twice for the failed second one, which
        // makes 3.
        QTest::newRow("a switch without a new surface ends the old lock and its tap")
            << script("lock:screen noSurface lock:keyboard")
            << QStringList{"blocking input: screen", "input unblocked",
                           "lock finished: switching mode", "event tap could not be created"}
            << 3 << 2 << none << none << 0;
        QTest::newRow("a switch whose tap is refused ends the old lock")
            << script("lock:screen tapRefuses lock:keyboard")
            << QStringList{"blocking input: screen", "input unblocked",
                           "lock finished: switching mode", "event tap could not be created"}
            << 3 << 2 << none << none << 0;
        QTest::newRow("a refused lock does nothing")
            << script("refuse lock:keyboard") << QStringList{} << 1 << 0 << none << none << 0;
        QTest::newRow("a failed tap start asks twice and shows nothing")
            << script("tapRefuses lock:screen") << QStringList{"event tap could not be created"}
            << 2 << 0 << none << none << 0;
        // The third tick comes after the end and must add neither a second "time is up" nor
        // another change.
        QTest::newRow("the end by time")
            << script("lock:keyboard +119.9 tick +0.1 tick tick")
            << QStringList{"blocking input: keyboard", "input unblocked",
                           "lock finished: time is up"}
            << 1 << 2 << none << none << 0;
        // 119.8 of 120 seconds leave 0.2, which the card shows as 0:01: a running lock does not
        // read 0:00 here.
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
        // Unlike in the keyboard mode, a press through accessibility is not enough here; the
        // button has to be held.
        QTest::newRow("Unlock pressed without holding in the screen mode")
            << script("lock:screen unlock") << QStringList{"blocking input: screen"} << 1 << 1
            << "screen" << "Unlocks by itself in 2:00" << 1;
        // There is no tick in the script, so the new time must reach the card from the click
        // itself.
        QTest::newRow("Add a minute at 2:00 shows 3:00 at once")
            << script("lock:keyboard add") << QStringList{"blocking input: keyboard"} << 1 << 1
            << "keyboard" << "Unlocks by itself in 3:00" << 0;
        // Thirteen added minutes bring 2:00 to the limit of 15:00; the fourteenth click must leave
        // it there.
        QTest::newRow("Add a minute at 15:00 changes nothing")
            << script("lock:keyboard add*13 add") << QStringList{"blocking input: keyboard"} << 1
            << 1 << "keyboard" << "Unlocks by itself in 15:00" << 0;
        QTest::newRow("the window system takes the input away")
            << script("lock:screen +10 tick lost")
            << QStringList{"blocking input: screen", "input unblocked", "lock finished: input lost"}
            << 1 << 2 << none << none << 0;
        // The card outlives its lock, so its button can still be pressed; doing so must not start
        // or log anything.
        QTest::newRow("Add a minute while idle does nothing")
            << script("lock:keyboard finish:unlocked add")
            << QStringList{"blocking input: keyboard", "input unblocked", "lock finished: unlocked"}
            << 1 << 2 << none << none << 0;
    }
    // Runs one row and checks the log, the counts and then the state the user is left with.
    void requests() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, log);
        QFETCH(int, asked);
        QFETCH(int, changes);
        QFETCH(QString, mode);
        QFETCH(QString, countdown);
        QFETCH(int, blackouts);

        // Declared before the rig, so it also outlives it, and messages from the controller's
        // destruction stay out of the test output.
        LogCapture capture;
        Rig rig;
        for (const QString& step : steps)
            rig.run(step);
        QCOMPARE(capture.lines(), log);
        QCOMPARE(rig.asked, asked);
        QCOMPARE(rig.changes, changes);
        LockController& controller = *rig.controller;
        QCOMPARE(controller.isLocked(), !mode.isEmpty());
        QCOMPARE(int(controller.covers().size()), blackouts);
        // The condition reads as (idle or withoutTap()) ? 0 : 1. A count above 1 would mean that a
        // switch left the old tap behind.
        QCOMPARE(rig.taps.liveCount(), mode.isEmpty() || LockController::withoutTap() ? 0 : 1);
        if (mode.isEmpty()) {
            // The card is null if no lock ever got as far as showing one; otherwise it still
            // exists and must be hidden.
            QVERIFY(!controller.card() || !controller.card()->isVisible());
            return;
        }
        QCOMPARE(QString::fromUtf8(controller.session()->mode.rawValue().data()), mode);
        // The blocker holds a mode of its own, which must agree with the session's after a switch.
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
        // Set after the lock has started, so the key counts as held at the moment the lock ends.
        rig.taps.setKeysDown(true);
        rig.run(QStringLiteral("finish:unlocked"));
        QVERIFY(!controller.isLocked());
        QCOMPARE(rig.changes, 2);
        QVERIFY(controller.covers().empty());
        QVERIFY(!controller.card()->isVisible());
        QCOMPARE(rig.taps.liveCount(), 1);
        // The tap still swallows input after the lock is over, but such a key is no longer counted
        // as caught.
        QCOMPARE(rig.taps.send(InputBlocker::keyDown), EventTap::Verdict::swallow);
        QCOMPARE(controller.keysCaught(), 0);

        // The controller notices the release later, from the event loop, so the check has to wait
        // for it.
        rig.taps.setKeysDown(false);
        QTRY_COMPARE(rig.taps.liveCount(), 0);
        // The reverse of the usual order: the lock is reported as finished first, and the input is
        // freed once the key is up.
        QCOMPARE(capture.lines(), (QStringList{"blocking input: screen", "lock finished: unlocked",
                                               "input unblocked"}));

        // Leaves a second tap lingering, this time with a new lock requested before the key is up.
        rig.taps.setKeysDown(true);
        rig.run(QStringLiteral("lock:keyboard"));
        rig.run(QStringLiteral("finish:unlocked"));
        rig.run(QStringLiteral("lock:screen"));
        // One tap, not two: the lingering one must be gone or taken over, and the blocker must
        // follow the new mode.
        QCOMPARE(rig.taps.liveCount(), 1);
        QCOMPARE(controller.blocker().mode(), std::optional<LockMode>(LockMode::screen));
        QCOMPARE(int(controller.covers().size()), 1);
        QVERIFY(controller.card()->isVisible());
    }

    // A hold takes 1.5 seconds and progress is the fraction reached, so 0.75 seconds give 0.5. For
    // rows that end unlocked the progress value is not checked.
    void holding_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<double>("progress");

        QTest::newRow("held 1.4 s and released: the lock goes on, the fill empties")
            << script("lock:screen press +1.4 tick release tick") << true << 0.0;
        QTest::newRow("held 1.4 s, still down: the fill shows it")
            << script("lock:screen press +0.75 tick") << true << 0.5;
        QTest::newRow("held 1.5 s: unlocked") << script("lock:screen press +1.5 tick") << false << 0.0;
        QTest::newRow("held 1.5 s in the keyboard-and-trackpad mode: unlocked")
            << script("lock:keyboardAndTrackpad press +1.5 tick") << false << 0.0;
        // The hold survives the drift and goes on counting: 0.5 + 1.0 seconds complete it.
        QTest::newRow("drifting 3 points keeps the hold")
            << script("lock:screen press +0.5 drift:3 tick +1.0 tick") << false << 0.0;
        // Together with the row above this puts the tolerance around the button between 3 and 5
        // points.
        QTest::newRow("drifting 5 points cancels it at the next tick")
            << script("lock:screen press +0.5 drift:5 tick") << true << 0.0;
        // The button is never released here, yet 1.5 seconds back on the edge do not unlock. A
        // cancelled hold needs a new press.
        QTest::newRow("coming back after drifting off does not resume the hold")
            << script("lock:screen press +0.5 drift:5 tick drift:0 +1.5 tick") << true << 0.0;
        // Only the second press counts: 1.0 of 1.5 seconds is two thirds. Added to the first it
        // would be 2.0 and would unlock.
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
            // A tolerance, because values such as 2/3 are not exact in floating point.
            QVERIFY(qAbs(rig.controller->card()->unlockButton->progress() - progress) < 1e-9);
            QVERIFY(!capture.lines().contains(QStringLiteral("lock finished: held unlock")));
        } else {
            // With no key held, the finish message comes after "input unblocked" and is therefore
            // the last line.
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
        QCOMPARE(rig.controller->card()->caught->text(), QStringLiteral("1 key press caught"));
        rig.run(QStringLiteral("key"));
        QCOMPARE(rig.controller->keysCaught(), 2);
        QCOMPARE(rig.controller->card()->caught->text(), QStringLiteral("2 key presses caught"));
        // Switches directly, without a finish step, so the reset has to come from the switch
        // itself.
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
        // Taken while the card is showing, because the notice is compared with this place after
        // the lock is gone.
        const QRect card = rig.controller->card()->geometry();
        // The notice does not exist before the first loss. Later losses show the same object
        // again, which is why the pointer below stays in use.
        QCOMPARE(rig.controller->lostNotice(), nullptr);
        rig.run(QStringLiteral("lost"));
        LockLostNotice* notice = rig.controller->lostNotice();
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->geometry().center(), card.center());
        QCOMPARE(notice->headline->text(), QStringLiteral("Keys are no longer blocked"));
        QVERIFY(notice->okButton->accessibilityPerformPress());
        QVERIFY(!notice->isVisible());

        rig.run(QStringLiteral("lock:screen"));
        rig.run(QStringLiteral("lost"));
        QVERIFY(notice->isVisible());
        rig.run(QStringLiteral("lock:keyboard"));
        QVERIFY(!notice->isVisible());
        rig.run(QStringLiteral("lost"));
        // The notice closes on a real timer, not on the rig's clock, so this waits for its full
        // display time plus 2 seconds of slack.
        QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), LockLostNotice::showMilliseconds + 2000);
    }

    // The hit areas the blocker tests against are where the buttons really are.
    void hitAreas_followTheCard() {
        LogCapture capture;
        Rig rig;
        rig.run(QStringLiteral("lock:keyboard"));
        const LockCard& card = *rig.controller->card();
        // The blocker compares global pointer positions, so the button's rectangle is translated
        // from card to screen coordinates.
        const QRectF unlock(QPointF(card.unlockButton->mapToGlobal(QPoint(0, 0))),
                            QSizeF(card.unlockButton->size()));
        QCOMPARE(rig.controller->blocker().holdRect, std::optional<QRectF>(unlock));
        // The button must have its full preferred size, not one squeezed by the layout.
        QCOMPARE(unlock.size(), QSizeF(card.unlockButton->sizeHint()));
        QVERIFY(QRectF(card.geometry()).contains(unlock));
        const QRectF add(QPointF(card.addTimeButton->mapToGlobal(QPoint(0, 0))),
                         QSizeF(card.addTimeButton->size()));
        // Exactly one area lets clicks through. It ends left of the Unlock button, so no point
        // belongs to both.
        QCOMPARE(rig.controller->blocker().passThroughRects, QList<QRectF>{add});
        QVERIFY(add.right() < unlock.left());
    }
};

// A main of its own, because the environment has to be set before the application object and the
// settings exist.
int main(int argc, char* argv[]) {
    // The log switch is read once, on first use: turn it on before anything logs.
    qputenv("TIDYMOTE_LOG", "debug");
    // Keeps settings in a throwaway directory, so the user's own configuration neither affects the
    // tests nor is changed by them. It must live until main returns.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    TestLockController test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lockcontroller.moc"

/*
 * Drives an InputBlocker through a fake event tap and checks what becomes of each event:
 * swallowed, passed, or not tapped at all. The table-driven decisions test sends lists of steps
 * and compares the verdicts, the hold reports and the count of blocked keys. The other blocker
 * tests follow a tap through start, restart, endLock, refusal, stop and destruction. The blocker
 * reports through two callbacks, which a Recorder collects. main() must describe a screen to the
 * offscreen platform before it makes the application, and it takes a second role, the log child,
 * when a test starts this executable again.
 */
#include "FakeEventTap.h"
#include "InputBlocker.h"
#include "ScreenCoordinates.h"

#include <QtTest>

#include <cstdio>

namespace {

using Verdict = EventTap::Verdict;
using Seen = std::optional<Verdict>; // empty: the tap does not see the event at all

// One event to send and the verdict it must get. Steps of a row go to the same blocker, so a later
// one can depend on an earlier one.
struct Step {
    std::uint32_t type;
    QPointF at;
    // Empty for events sent without a subtype, which includes the system-defined event whose
    // subtype cannot be read.
    std::optional<std::int16_t> subtype;
    Seen verdict;
};

// One card-like layout for every row: the Unlock button, and "Add a minute" overlapping
// its right part so that a press can land inside both.
const QRectF holdArea(100, 100, 100, 40);
// The areas share x 150 to 200: inBoth at x 160 lies in both, inHold at x 110 only in the first,
// inPass at x 220 only in the second.
const QRectF passArea(150, 100, 100, 40);
const QPointF inHold(110, 110);
const QPointF inBoth(160, 110);
const QPointF inPass(220, 110);
const QPointF outside(600, 400);

constexpr Seen swallow = Verdict::swallow;
constexpr Seen pass = Verdict::pass;
// Differs from pass: here the tap's mask leaves the event out and the blocker is never asked,
// while pass means that it was asked and let the event go.
constexpr Seen notTapped = std::nullopt;

// Words for the failure message. The empty case is tested first, because an empty optional must
// not be dereferenced.
const char* name(Seen seen) {
    return !seen ? "not tapped" : *seen == Verdict::pass ? "pass" : "swallow";
}

} // namespace

// Test columns store their values by meta type, so the list types are declared before addColumn()
// and QFETCH use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(QList<bool>)

class TestInputBlocker : public QObject {
    Q_OBJECT

    struct Recorder {
        // One entry for each report, true when a hold starts and false when it ends, so {true,
        // false} is one complete hold.
        QList<bool> holds;
        int blockedKeys = 0;
        // The callbacks capture this recorder by address, so it must stay where it is for as long
        // as events are sent.
        void attach(InputBlocker& blocker) {
            blocker.onHold = [this](bool down) { holds.append(down); };
            blocker.onBlockedKey = [this] { ++blockedKeys; };
        }
    };

    // Builds the steps from the production list of pointer types, so a type added there is tested
    // without a change here.
    static QList<Step> everyPointerTypeAt(QPointF at) {
        QList<Step> steps;
        for (const std::uint32_t type : InputEvents::pointerTypes)
            steps.append({type, at, {}, swallow});
        return steps;
    }

private slots:
    void decisions_data() {
        // The mode travels as an int and becomes a LockMode again in decisions(). Rows must stream
        // their values in the order of these columns.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withHoldRect");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<bool>>("holds");
        QTest::addColumn<int>("blockedKeys");

        const int keyboard = LockMode::keyboard;
        // A step reads type, point, subtype, verdict; {} stands for the point (0, 0) or for no
        // subtype. The three steps of type 10 make the expected count of 3, and type 11 adds
        // nothing.
        QTest::newRow("keyboard: key downs and auto-repeats each count, the key up does not")
            << keyboard << true
            << QList<Step>{{10, {}, {}, swallow}, {10, {}, {}, swallow}, {10, {}, {}, swallow},
                           {11, {}, {}, swallow}}
            << QList<bool>{} << 3;
        QTest::newRow("keyboard: modifier changes are swallowed, not counted")
            << keyboard << true << QList<Step>{{12, {}, {}, swallow}, {12, {}, {}, swallow}}
            << QList<bool>{} << 0;
        QTest::newRow("keyboard: volume, brightness and media keys are swallowed")
            << keyboard << true << QList<Step>{{14, {}, 8, swallow}} << QList<bool>{} << 0;
        // The subtype decides in this mode: 8 is swallowed in the row above, while 1 and 7 pass
        // here.
        QTest::newRow("keyboard: other system-defined events pass")
            << keyboard << true << QList<Step>{{14, {}, 1, pass}, {14, {}, 7, pass}}
            << QList<bool>{} << 0;
        // An unknown subtype must not be taken for 8, so the event goes through.
        QTest::newRow("keyboard: a system-defined event without a readable subtype passes")
            << keyboard << true << QList<Step>{{14, {}, {}, pass}} << QList<bool>{} << 0;
        // The hold rectangle is set in this row too, which shows that having one does not widen
        // the keyboard mode's mask.
        QTest::newRow("keyboard: no pointer event is tapped, not even on Unlock")
            << keyboard << true
            << QList<Step>{{1, inHold, {}, notTapped}, {2, inHold, {}, notTapped},
                           {3, outside, {}, notTapped}, {22, outside, {}, notTapped},
                           {6, outside, {}, notTapped}, {29, outside, {}, notTapped},
                           {5, outside, {}, notTapped}}
            << QList<bool>{} << 0;

        // Both modes get the same rows, so they must decide alike in all of them.
        for (const LockMode mode : {LockMode(LockMode::keyboardAndTrackpad),
                                    LockMode(LockMode::screen)}) {
            // The length is passed along with the data, so the name need not end in a null byte.
            const QByteArray m(mode.rawValue().data(), qsizetype(mode.rawValue().size()));
            // Streams the mode as the first column, so the rows below begin with withHoldRect. It
            // returns a reference because the values must go into the row that the test table
            // holds.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow((m + ": " + what).constData()) << int(mode);
            };
            row("keys are swallowed and key downs counted")
                << true
                << QList<Step>{{10, {}, {}, swallow}, {11, {}, {}, swallow},
                               {12, {}, {}, swallow}}
                << QList<bool>{} << 1;
            // Subtype 1 and the missing subtype pass in keyboard mode; here the subtype makes no
            // difference.
            row("every system-defined event is swallowed")
                << true
                << QList<Step>{{14, {}, 8, swallow}, {14, {}, 1, swallow}, {14, {}, {}, swallow}}
                << QList<bool>{} << 0;
            // The release lies far from the button and still ends the hold, so its position must
            // not be checked.
            row("a press on Unlock holds until the next release anywhere")
                << true << QList<Step>{{1, inHold, {}, swallow}, {2, outside, {}, swallow}}
                << QList<bool>{true, false} << 0;
            // The hold area is asked first: were it the other way round, this press would pass.
            // The release is swallowed even though it lies in the pass-through area, because it
            // ends a hold.
            row("a press inside both areas starts a hold")
                << true << QList<Step>{{1, inBoth, {}, swallow}, {2, inPass, {}, swallow}}
                << QList<bool>{true, false} << 0;
            row("a left press and release inside the pass-through area pass")
                << true << QList<Step>{{1, inPass, {}, pass}, {2, inPass, {}, pass}}
                << QList<bool>{} << 0;
            row("a release with no hold is swallowed and reports nothing")
                << true << QList<Step>{{2, outside, {}, swallow}, {2, inHold, {}, swallow}}
                << QList<bool>{} << 0;
            // Only types 1 and 2 may use the pass-through area; the types listed here are
            // swallowed at the very point where those two pass.
            row("right clicks, drags, scrolls and gestures in the pass-through area are swallowed")
                << true
                << QList<Step>{{3, inPass, {}, swallow}, {4, inPass, {}, swallow},
                               {6, inPass, {}, swallow}, {7, inPass, {}, swallow},
                               {22, inPass, {}, swallow}, {25, inPass, {}, swallow},
                               {30, inPass, {}, swallow}}
                << QList<bool>{} << 0;
            row("every pointer type elsewhere is swallowed")
                << true << everyPointerTypeAt(outside) << QList<bool>{} << 0;
            // Type 5 is missing from the mask, so no verdict is asked for, even over the button.
            row("the pointer moves freely")
                << true << QList<Step>{{5, inHold, {}, notTapped}, {5, outside, {}, notTapped}}
                << QList<bool>{} << 0;
            // The area spans x 150 to 250 and y 100 to 140. The point (220, 100) passes, while
            // (250, 110) and (220, 140) are swallowed. QRectF::contains() counts points on the
            // edge as inside, so it alone would fail the last two steps.
            row("the pass-through area ends before its right and bottom edges")
                << true
                << QList<Step>{{1, QPointF(220, passArea.top()), {}, pass},
                               {1, QPointF(passArea.right(), 110), {}, swallow},
                               {1, QPointF(220, passArea.bottom()), {}, swallow}}
                << QList<bool>{} << 0;
            // The point lies outside the pass-through area as well, so the press is swallowed and
            // reports no hold.
            row("without a hold rectangle a press on Unlock starts no hold")
                << false << QList<Step>{{1, inHold, {}, swallow}, {2, inHold, {}, swallow}}
                << QList<bool>{} << 0;
            // The same point starts a hold when the rectangle is set; without it the pass-through
            // area decides.
            row("without a hold rectangle the pass-through area still works")
                << false << QList<Step>{{1, inBoth, {}, pass}, {2, inBoth, {}, pass}}
                << QList<bool>{} << 0;
        }
    }

    void decisions() {
        QFETCH(int, mode);
        QFETCH(bool, withHoldRect);
        QFETCH(QList<Step>, steps);
        QFETCH(QList<bool>, holds);
        QFETCH(int, blockedKeys);

        // Declared before the blocker and so destroyed after it: the blocker's destructor still
        // has a tap to remove.
        FakeEventTaps taps;
        InputBlocker blocker(taps.factory());
        Recorder recorder;
        recorder.attach(blocker);
        QVERIFY(blocker.start(LockMode::Value(mode)));
        // The areas are set after start(), because a successful start clears the ones it finds.
        if (withHoldRect)
            blocker.holdRect = holdArea;
        blocker.passThroughRects = {passArea};

        // Order matters: a press in one step opens the hold that a release in a later step closes.
        for (int i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const Seen seen = taps.send(step.type, step.at, step.subtype);
            // The message gives the index and type of the step, without which a failure in a long
            // row could not be placed.
            QVERIFY2(seen == step.verdict,
                     qPrintable(QStringLiteral("step %1 (type %2): %3, expected %4")
                                    .arg(i)
                                    .arg(step.type)
                                    .arg(QLatin1String(name(seen)))
                                    .arg(QLatin1String(name(step.verdict)))));
        }
        // Holds and keys are totals over the whole row, so they are compared after the last step.
        QCOMPARE(recorder.holds, holds);
        QCOMPARE(recorder.blockedKeys, blockedKeys);
    }

    void start_installsOneTapWithTheModesMask_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<quint64>("mask");
        // The mask has one bit for each event type. Types 10, 11, 12 and 14 give 0x400 + 0x800 +
        // 0x1000 + 0x4000 = 0x5C00.
        QTest::newRow("keyboard") << int(LockMode::keyboard) << quint64(0x5C00);
        // Holds the four keyboard bits and the pointer types. The low byte 0xDE is 1101 1110 in
        // binary: bit 5 is clear, which is why pointer moves are not tapped. The value needs more
        // than 32 bits.
        QTest::newRow("keyboardAndTrackpad")
            << int(LockMode::keyboardAndTrackpad) << quint64(0x7EFDC5CDE);
        QTest::newRow("screen") << int(LockMode::screen) << quint64(0x7EFDC5CDE);
    }
    void start_installsOneTapWithTheModesMask() {
        QFETCH(int, mode);
        QFETCH(quint64, mask);
        FakeEventTaps taps;
        InputBlocker blocker(taps.factory());
        QVERIFY(blocker.start(LockMode::Value(mode)));
        QCOMPARE(taps.liveCount(), 1);
        QCOMPARE(quint64(taps.live()->mask), mask);
        QVERIFY(taps.live()->enabled);
        QCOMPARE(blocker.mode(), std::optional<LockMode>(LockMode::Value(mode)));
    }

    // A second start without a stop between is allowed and must begin afresh, apart from the
    // callbacks.
    void startTwice_leavesOneTapWithTheSecondModeAndNoHitAreas() {
        FakeEventTaps taps;
        InputBlocker blocker(taps.factory());
        Recorder recorder;
        recorder.attach(blocker);
        QVERIFY(blocker.start(LockMode::screen));
        blocker.holdRect = holdArea;
        blocker.passThroughRects = {passArea};
        QCOMPARE(taps.send(1, inHold), swallow); // a hold in progress

        QVERIFY(blocker.start(LockMode::keyboardAndTrackpad));
        // created() keeps removed taps too, so the first one can still be examined after the
        // handover.
        QCOMPARE(taps.created().size(), std::size_t(2));
        QVERIFY(taps.created()[0]->removed);
        QCOMPARE(taps.liveCount(), 1);
        QCOMPARE(blocker.mode(), std::optional<LockMode>(LockMode::keyboardAndTrackpad));
        QVERIFY(!blocker.holdRect);
        QVERIFY(blocker.passThroughRects.isEmpty());
        // The old hold is forgotten and the old areas are gone.
        QCOMPARE(taps.send(2, inHold), swallow);
        // This press passed while passArea was set, so swallowing it shows that the area has
        // really gone.
        QCOMPARE(taps.send(1, inPass), swallow);
        // Only the start from before the restart is recorded: a hold cut off by a restart gets no
        // closing report.
        QCOMPARE(recorder.holds, QList<bool>{true});
        // The callbacks survive.
        QCOMPARE(taps.send(10), swallow);
        QCOMPARE(recorder.blockedKeys, 1);
    }

    // A tap that can change in place is changed; one that cannot is replaced, the new one
    // holding before the old one goes.
    void startWhileRunning_changesInPlaceOrHandsOver_data() {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("changed in place") << true;
        QTest::newRow("handed over") << false;
    }
    void startWhileRunning_changesInPlaceOrHandsOver() {
        QFETCH(bool, inPlace);
        FakeEventTaps taps;
        taps.changesInPlace = inPlace;
        InputBlocker blocker(taps.factory());
        QVERIFY(blocker.start(LockMode::screen));
        blocker.holdRect = holdArea;
        QVERIFY(blocker.start(LockMode::keyboard));
        // One tap in all when it is changed, two when it is replaced; in both cases one is live
        // afterwards.
        QCOMPARE(taps.created().size(), std::size_t(inPlace ? 1 : 2));
        QCOMPARE(taps.liveCount(), 1);
        // The old tap was still live when the new one was made, so there is no moment in which
        // input gets through.
        if (!inPlace)
            QCOMPARE(taps.created()[1]->liveWhenMade, 1);
        QCOMPARE(taps.live()->mask, InputBlocker::eventMask(LockMode::keyboard));
        QCOMPARE(blocker.mode(), std::optional<LockMode>(LockMode::keyboard));
        // The areas must go in both cases, also when the tap itself stays.
        QVERIFY(!blocker.holdRect);
        // The same press would start a hold under the first mode. That it is not tapped shows that
        // the mask in use has changed, not just the mode reported.
        QCOMPARE(taps.send(1, inHold), notTapped);
    }

    // A lock that has ended with a key still down: the tap goes on swallowing, but counts
    // nothing and starts no hold, until it is stopped.
    void endLock_keepsSwallowingWithoutCountingUntilStopped() {
        FakeEventTaps taps;
        InputBlocker blocker(taps.factory());
        Recorder recorder;
        recorder.attach(blocker);
        QVERIFY(blocker.start(LockMode::screen));
        blocker.holdRect = holdArea;
        blocker.passThroughRects = {passArea};
        taps.setKeysDown(true);

        blocker.endLock();
        QVERIFY(blocker.isRunning());
        QVERIFY(blocker.keysDown());
        // There is no mode although the tap is running, so mode() cannot tell whether input is
        // still blocked; isRunning() can.
        QVERIFY(!blocker.mode());
        QCOMPARE(taps.send(10), swallow);
        QCOMPARE(taps.send(11), swallow);
        QCOMPARE(taps.send(1, inHold), swallow);
        // Pressed inside the area set above, which no longer lets anything through once the lock
        // has ended.
        QCOMPARE(taps.send(1, inPass), swallow);
        QCOMPARE(recorder.blockedKeys, 0);
        QCOMPARE(recorder.holds, QList<bool>{});

        // The order a caller follows: ask keysDown() until the keys are up, then call stop().
        taps.setKeysDown(false);
        QVERIFY(!blocker.keysDown());
        blocker.stop();
        QVERIFY(!blocker.isRunning());
        QCOMPARE(taps.send(10), notTapped);
    }

    // A new tap the system refuses leaves the installed one as it was: its mode, its hit
    // areas, its blocking. Without one, the blocker stays stopped.
    void refusedTap_keepsTheInstalledOneAsItWas() {
        FakeEventTaps taps;
        InputBlocker blocker(taps.factory());
        Recorder recorder;
        recorder.attach(blocker);
        QVERIFY(blocker.start(LockMode::keyboard));
        blocker.holdRect = holdArea;
        taps.refuses = true;
        // A start that fails must change nothing, so the new tap has to be obtained before the old
        // state is touched.
        QVERIFY(!blocker.start(LockMode::screen));
        QCOMPARE(taps.liveCount(), 1);
        QCOMPARE(blocker.mode(), std::optional<LockMode>(LockMode::keyboard));
        // A successful start would have cleared the rectangle; the clearing may happen only once
        // the new tap exists.
        QCOMPARE(blocker.holdRect, std::optional<QRectF>(holdArea));
        QCOMPARE(taps.send(10), swallow);
        QCOMPARE(recorder.blockedKeys, 1);

        // A default-constructed factory has no tap to give, and start() must answer that with
        // false.
        InputBlocker withoutTaps{EventTapFactory()};
        QVERIFY(!withoutTaps.start(LockMode::keyboard));
        QVERIFY(!withoutTaps.mode());
        QVERIFY(!withoutTaps.isRunning());
    }

    void stop_removesTheTapAndResetsEverythingButTheCallbacks() {
        FakeEventTaps taps;
        InputBlocker blocker(taps.factory());
        Recorder recorder;
        recorder.attach(blocker);
        QVERIFY(blocker.start(LockMode::screen));
        blocker.holdRect = holdArea;
        blocker.passThroughRects = {passArea};
        // Opens a hold that stop() then has to forget.
        QCOMPARE(taps.send(1, inHold), swallow);

        blocker.stop();
        QVERIFY(taps.created()[0]->removed);
        QVERIFY(!taps.created()[0]->enabled);
        QVERIFY(!blocker.mode());
        QVERIFY(!blocker.holdRect);
        QVERIFY(blocker.passThroughRects.isEmpty());
        QVERIFY(blocker.onHold && blocker.onBlockedKey);
        blocker.stop(); // nothing to remove: no effect

        QVERIFY(blocker.start(LockMode::screen));
        // A release after the restart must not close the hold from before the stop. The list also
        // shows that stop() itself reported no end.
        QCOMPARE(taps.send(2, inHold), swallow);
        QCOMPARE(recorder.holds, QList<bool>{true}); // no stale end of the old hold
    }

    void destroyingARunningBlocker_removesItsTap() {
        FakeEventTaps taps;
        {
            // The inner block ends the blocker's life while the fake lives on to be asked.
            InputBlocker blocker(taps.factory());
            QVERIFY(blocker.start(LockMode::keyboard));
        }
        QCOMPARE(taps.liveCount(), 0);
    }

    void tapDisabledBySystem_isEnabledAgainAndKeepsBlocking_data() {
        QTest::addColumn<quint32>("notification");
        QTest::newRow("timeout") << quint32(EventTap::disabledByTimeout);
        QTest::newRow("user input") << quint32(EventTap::disabledByUserInput);
    }
    void tapDisabledBySystem_isEnabledAgainAndKeepsBlocking() {
        QFETCH(quint32, notification);
        FakeEventTaps taps;
        InputBlocker blocker(taps.factory());
        Recorder recorder;
        recorder.attach(blocker);
        QVERIFY(blocker.start(LockMode::keyboard));
        // The fake plays the system switching the tap off. The blocker must switch it on again
        // while it handles the notification, and pass the notification instead of swallowing it.
        QCOMPARE(taps.disableBySystem(notification), pass);
        QVERIFY(taps.live()->enabled);
        QCOMPARE(taps.send(10), swallow);
        // The one count comes from the key sent above; the notification is not counted.
        QCOMPARE(recorder.blockedKeys, 1);
        QCOMPARE(recorder.holds, QList<bool>{});
    }

    // The flip between screen coordinates (y up), in which the card is placed, and global
    // ones. The primary screen is 1440 x 900 (see main()).
    void screenCoordinates_flipAroundThePrimaryScreensHeight_data() {
        QTest::addColumn<QRectF>("screenRect");
        QTest::addColumn<QRectF>("globalRect");
        // The new y is the screen height minus y minus the rectangle's height: 900 - 100 - 20 =
        // 780. x, width and height stay as they are.
        QTest::newRow("a button") << QRectF(100, 100, 50, 20) << QRectF(100, 780, 50, 20);
        // With no height to take off, y 0 becomes 900 - 0 - 0 = 900.
        QTest::newRow("a point") << QRectF(10, 0, 0, 0) << QRectF(10, 900, 0, 0);
        QTest::newRow("the whole screen") << QRectF(0, 0, 1440, 900) << QRectF(0, 0, 1440, 900);
    }
    void screenCoordinates_flipAroundThePrimaryScreensHeight() {
        QFETCH(QRectF, screenRect);
        QFETCH(QRectF, globalRect);
        // The expected numbers hold only for this height, so a screen configuration that was not
        // taken up shows here first.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().height(), 900);
        QCOMPARE(ScreenCoordinates::toGlobal(screenRect), globalRect);
    }

    // The log switch is read once per process, so the log lines are checked in a child run
    // of this executable with TIDYMOTE_LOG=debug.
    void logLines_forStartAndStopOfAnInstalledTapOnly() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TIDYMOTE_LOG"), QStringLiteral("debug"));
        child.setProcessEnvironment(env);
        // Runs this same binary; main() sees the switch and calls logChild() instead of the tests.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--log-child")});
        QVERIFY(child.waitForFinished(30'000));
        QCOMPARE(child.exitCode(), 0);
        // The log goes to standard error, so standard output must stay empty.
        QCOMPARE(child.readAllStandardOutput(), QByteArray());

        // Splitting "a\nb\n" gives "a", "b" and an empty string, so an empty last piece proves the
        // final line feed.
        QStringList lines = QString::fromUtf8(child.readAllStandardError()).split('\n');
        QCOMPARE(lines.takeLast(), QString()); // every line ends with a line feed
        // Matches a stamp such as "[12:34:56.789] ". Its shape is checked on each line, then it is
        // cut off, since the time differs from run to run.
        const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] "));
        for (QString& line : lines) {
            QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
            line.remove(stamp);
        }
        // A tap handed over to the next is not unblocked in between.
        QCOMPARE(lines, (QStringList{"blocking input: keyboard", "blocking input: screen",
                                     "input unblocked", "blocking input: keyboardAndTrackpad",
                                     "input unblocked"}));
    }
};

// What the log child does: each stop() or start() without a tap to remove or to install
// must stay silent.
static int logChild() {
    // Runs before any application object exists. Its calls must leave the five lines that the test
    // expects, in that order.
    FakeEventTaps taps;
    InputBlocker blocker(taps.factory());
    blocker.stop();
    blocker.start(LockMode::keyboard);
    // Replaces the running tap: this logs the new mode but no "input unblocked" between the two.
    blocker.start(LockMode::screen);
    blocker.stop();
    blocker.stop();
    taps.refuses = true;
    // Refused, so nothing was installed and nothing may be logged.
    blocker.start(LockMode::keyboard);
    taps.refuses = false;
    blocker.start(LockMode::keyboardAndTrackpad);
    return 0; // the destructor removes the last tap
}

int main(int argc, char** argv) {
    // Needs exactly this one argument; other command lines go on to the test runner.
    if (argc == 2 && qstrcmp(argv[1], "--log-child") == 0)
        return logChild();

    // A primary screen of a known height for the coordinate conversion.
    QTemporaryFile config;
    if (!config.open())
        qFatal("cannot write the offscreen screen configuration");
    config.write(R"({"screens": [{"name": "main", "x": 0, "y": 0, "width": 1440,
                   "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // The platform plugin opens the file by name while this handle is still open, so the text must
    // have left the buffer by then.
    config.flush();
    // Has to be set before the application is constructed, because the platform is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());

    QGuiApplication app(argc, argv);
    TestInputBlocker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inputblocker.moc"

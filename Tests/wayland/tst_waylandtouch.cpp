#include "LockHost.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QtTest>

namespace {

// What a finger does on Unlock.
enum class Gesture { tap, heldOneSecond, heldPastTheHold, slidOff, cancelled };

} // namespace

Q_DECLARE_METATYPE(Gesture)

// Whole locks under a finger, in the private headless session (two outputs, 1280x800 side
// by side) on KWin, whose fake touchscreen the injector drives: a finger on the card's
// buttons does what the pointer does there, and a finger anywhere else reaches other apps
// exactly where a click would. The lock runs in the lock host, with Qt itself on Wayland;
// a witness window filling the right output must get no touch while the covers hold the
// pointer.
class TestWaylandTouch : public QObject {
    Q_OBJECT

    std::unique_ptr<LockHost> host_;
    std::unique_ptr<WaylandWitness> witness_;

    bool locked() { return LockHost::number(host_->state(), QStringLiteral("locked")) == 1; }

    // Starts a lock of `mode` with its card on the left output and the witness on the right
    // one; the host's state line once it holds, or nothing.
    // A point of the witness well off the card, which may sit over the witness.
    QPoint witnessAside() const { return witness_->geometry().topLeft() + QPoint(60, 60); }

    QString startLock(const QString& mode) {
        witness_ = std::make_unique<WaylandWitness>();
        if (!witness_->start(1) || !WaylandInput::moveTo(QPoint(640, 100)))
            return {};
        host_->send(QStringLiteral("lock ") + mode);
        if (!host_->waitFor(QStringLiteral("changed locked=1")))
            return {};
        // Whole on one output: the pointer's in the pointer locks, the one the compositor
        // counts as focused (maybe the witness's) in the keyboard lock.
        const QString state = host_->state();
        const QRect card = LockHost::field(state, QStringLiteral("card"));
        return QRect(0, 0, 1280, 800).contains(card) || QRect(1280, 0, 1280, 800).contains(card) ? state
                                                                                                : QString();
    }

    static bool perform(Gesture gesture, const QRect& button) {
        const QPoint on = button.center();
        switch (gesture) {
        case Gesture::tap:
            return WaylandInput::tap(on);
        case Gesture::heldOneSecond:
            return WaylandInput::touchFor(on, 1'000);
        case Gesture::heldPastTheHold:
            return WaylandInput::touchFor(on, 2'500);
        case Gesture::slidOff:
            // Off the top edge by more than the hold forgives, and held there past the hold.
            return WaylandInput::slide(on, 300, QPoint(on.x(), button.top() - 12), 1'700);
        case Gesture::cancelled:
            // A third of the hold in, then time past the hold for a hold left running.
            if (!WaylandInput::touchCancelled(on, 500))
                return false;
            QTest::qWait(1'500);
            return true;
        }
        return false;
    }

private slots:
    void initTestCase() {
        if (!WaylandInput::hasTouchscreen())
            QSKIP("only KWin lets a client fake a touchscreen");
    }
    void init() {
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start({}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}));
    }
    void cleanup() {
        host_.reset();
        witness_.reset();
    }

    // A tap on "Add a minute" adds one in every lock; a tap off the card reaches the app
    // under it in the keyboard lock only, and leaves the keys locked there; once the lock
    // has ended, taps reach other apps again.
    void taps_onTheCardAndOffIt_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("blocksPointer");
        QTest::newRow("keyboard") << "keyboard" << false;
        QTest::newRow("keyboard and trackpad") << "keyboardAndTrackpad" << true;
        QTest::newRow("screen") << "screen" << true;
    }
    void taps_onTheCardAndOffIt() {
        QFETCH(QString, mode);
        QFETCH(bool, blocksPointer);
        const QString state = startLock(mode);
        QVERIFY(!state.isEmpty());

        QVERIFY(WaylandInput::tap(witnessAside()));
        // Off the card on its own output too, where only the covers are.
        QVERIFY(WaylandInput::tap(QPoint(100, 700)));
        if (blocksPointer) {
            QTest::qWait(300);
            QCOMPARE(witness_->touchDowns(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(witness_->touchUps(), 1, WaylandInput::deadline);
            QCOMPARE(witness_->touchDowns(), 1);
        }
        QVERIFY(WaylandInput::type(QStringLiteral("wipe")));
        QVERIFY(QTest::qWaitFor(
            [&] { return LockHost::number(host_->state(), QStringLiteral("keys")) >= 4; },
            WaylandInput::deadline));
        QCOMPARE(witness_->keyPresses(), 0);

        const int before = LockHost::secondsLeft(host_->state());
        QVERIFY(WaylandInput::tap(LockHost::field(state, QStringLiteral("add")).center()));
        QTRY_VERIFY_WITH_TIMEOUT(LockHost::secondsLeft(host_->state()) > before + 30,
                                 WaylandInput::deadline);
        QVERIFY(locked());

        host_->send(QStringLiteral("finish unlocked"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        const int reached = witness_->touchDowns();
        QVERIFY(WaylandInput::tap(witnessAside()));
        QTRY_COMPARE_WITH_TIMEOUT(witness_->touchDowns(), reached + 1, WaylandInput::deadline);
    }

    // Unlock under a finger answers as it does under the pointer: a tap ends the keyboard
    // lock; the pointer locks end only once a finger has stayed on it for the hold, and a
    // finger that lifts early, leaves the button or has its touch cancelled ends nothing,
    // and leaves nothing behind that would change what the next finger does.
    void fingerOnUnlock_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<bool>("ends");
        QTest::newRow("keyboard: a tap ends it") << "keyboard" << Gesture::tap << true;
        QTest::newRow("keyboard: a cancelled touch does not")
            << "keyboard" << Gesture::cancelled << false;
        QTest::newRow("keyboard and trackpad: held 2.5 s ends it")
            << "keyboardAndTrackpad" << Gesture::heldPastTheHold << true;
        QTest::newRow("keyboard and trackpad: held 1 s does not")
            << "keyboardAndTrackpad" << Gesture::heldOneSecond << false;
        QTest::newRow("keyboard and trackpad: a tap does not")
            << "keyboardAndTrackpad" << Gesture::tap << false;
        QTest::newRow("keyboard and trackpad: slid off the button does not")
            << "keyboardAndTrackpad" << Gesture::slidOff << false;
        QTest::newRow("keyboard and trackpad: a cancelled touch does not")
            << "keyboardAndTrackpad" << Gesture::cancelled << false;
        QTest::newRow("screen: held 2.5 s ends it") << "screen" << Gesture::heldPastTheHold << true;
        QTest::newRow("screen: held 1 s does not") << "screen" << Gesture::heldOneSecond << false;
    }
    void fingerOnUnlock() {
        QFETCH(QString, mode);
        QFETCH(Gesture, gesture);
        QFETCH(bool, ends);
        const QString state = startLock(mode);
        QVERIFY(!state.isEmpty());
        const QRect unlock = LockHost::field(state, QStringLiteral("unlock"));
        const bool keyboardOnly = mode == QLatin1String("keyboard");

        QVERIFY(perform(gesture, unlock));
        if (!ends) {
            QTest::qWait(300);
            QVERIFY(locked());
            // The next finger meets the card as the first did: "Add a minute" answers a tap,
            // and Unlock the gesture that ends the lock.
            const int before = LockHost::secondsLeft(host_->state());
            QVERIFY(WaylandInput::tap(LockHost::field(state, QStringLiteral("add")).center()));
            QTRY_VERIFY_WITH_TIMEOUT(LockHost::secondsLeft(host_->state()) > before + 30,
                                     WaylandInput::deadline);
            QVERIFY(perform(keyboardOnly ? Gesture::tap : Gesture::heldPastTheHold, unlock));
        }
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        const QString reason = keyboardOnly ? QStringLiteral("lock finished: unlocked")
                                            : QStringLiteral("lock finished: held unlock");
        QVERIFY2(host_->errors().contains(reason), qPrintable(host_->errors()));
        QCOMPARE(witness_->touchDowns(), 0);
    }
};

QTEST_MAIN(TestWaylandTouch)
#include "tst_waylandtouch.moc"

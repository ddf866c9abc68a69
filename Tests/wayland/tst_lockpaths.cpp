#include "LockController.h"
#include "LockHost.h"

#ifdef TIDYMOTE_WLINJECT_PATH
#include "ShellDialogs.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"
#else
#include "Witness.h"
#include "XInput.h"
#endif

#include <QtTest>

#include <csignal>

// Every way a lock switches and ends, and a lock that cannot start, on each desktop (X11,
// sway, KWin, mutter, GNOME Shell; the same executable is built for each), the way a
// user meets them: the lock host, a real lock controller with its guardian, driven as the
// app drives it; keys and the pointer from the desktop's own injection; a witness window
// on the right screen that must get nothing while a lock holds. After every end the host
// must still be running 6 s later (a guardian left armed kills it within 3 s) and the
// keyboard must be the witness's again.
namespace Desk {

#ifdef TIDYMOTE_WLINJECT_PATH
using Witness = WaylandWitness;
inline QString name() { return WaylandInput::compositor(); }
inline bool isGnome() { return WaylandInput::isGnome(); }
inline bool locksKeyboardAlone() { return WaylandInput::locksKeyboardAlone(); }
inline bool startWitness(Witness& witness) { return witness.start(1); }
inline bool type(const QString& text) { return WaylandInput::type(text); }
inline bool key(const QString& chord) { return WaylandInput::key(chord); }
inline bool moveTo(QPoint at) { return WaylandInput::moveTo(at); }
inline bool click(QPoint at) { return WaylandInput::click(at); }
inline bool pressFor(QPoint at, int ms) { return WaylandInput::pressFor(at, ms); }
// GNOME's compositor takes no screenshots without PipeWire: a null image there.
inline QImage screenshot() { return WaylandInput::screenshot(); }
inline QStringList hostEnvironment() { return {QStringLiteral("QT_QPA_PLATFORM=wayland")}; }
#else
using Witness = ::Witness;
inline QString name() { return QStringLiteral("x11"); }
inline bool isGnome() { return false; }
inline bool locksKeyboardAlone() { return true; }
inline bool startWitness(Witness& witness) { return witness.start(QRect(1500, 200, 600, 400)); }
inline bool type(const QString& text) {
    return XInput::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), text});
}
inline bool key(const QString& chord) { return XInput::key(chord); }
inline bool moveTo(QPoint at) {
    return XInput::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}
inline bool click(QPoint at) { return moveTo(at) && XInput::xdotool({QStringLiteral("click"), QStringLiteral("1")}); }
inline bool pressFor(QPoint at, int ms) {
    return moveTo(at)
           && XInput::xdotool({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                               QString::number(ms / 1000.0), QStringLiteral("mouseup"), QStringLiteral("1")});
}
inline QImage screenshot() {
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    import.waitForFinished(15'000);
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}
inline QStringList hostEnvironment() { return {}; }
#endif

inline constexpr int deadline = 20'000;
// Where the pointer rests when a lock starts: the card goes to the left screen, the
// witness is on the right one.
inline const QPoint restingPointer(400, 300);

// The keyboard alone needs covers that leave the pointer free, which GNOME's are not, or
// GNOME Shell with Tidymote's extension.
inline bool holds(const QString& mode) { return locksKeyboardAlone() || mode != QLatin1String("keyboard"); }

} // namespace Desk

class TestLockPaths : public QObject {
    Q_OBJECT

    std::unique_ptr<LockHost> host_;
    std::unique_ptr<Desk::Witness> witness_;

    static bool isBlack(const QImage& shot, QPoint at) { return qGray(shot.pixel(at)) < 8; }

    int keys() { return LockHost::number(host_->state(), QStringLiteral("keys")); }
    bool keysCaught(int count) {
        return QTest::qWaitFor([&] { return keys() >= count; }, Desk::deadline);
    }

    bool startLock(const QString& mode) {
        host_->send(QStringLiteral("lock ") + mode);
        return host_->waitFor(QStringLiteral("changed locked=1"));
    }

    // A lock holds `mode`: keys are caught and none leaks, the pointer is free or held as
    // the mode says, and the screens are black only in the screen lock.
    void checkHolds(const QString& mode) {
        const QString state = host_->state();
        QVERIFY2(state.contains(QStringLiteral("locked=1 mode=") + mode + QLatin1Char(' ')), qPrintable(state));
        const int before = keys();
        QVERIFY(Desk::type(QStringLiteral("abcdefghij")));
        QVERIFY2(keysCaught(before + 10), qPrintable(host_->state()));
        QCOMPARE(witness_->keyPresses(), 0);

        const bool blocksPointer = mode != QLatin1String("keyboard");
        const int presses = witness_->buttonPresses();
        QVERIFY(Desk::click(witness_->center()));
        if (blocksPointer) {
            QTest::qWait(300);
            QCOMPARE(witness_->buttonPresses(), presses);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(witness_->buttonPresses() > presses, Desk::deadline);
        }
        // The keys stay locked after a click into another window.
        QVERIFY(Desk::type(QStringLiteral("wipe")));
        QVERIFY(keysCaught(before + 14));
        QCOMPARE(witness_->keyPresses(), 0);

        const QImage shot = Desk::screenshot();
        if (!shot.isNull()) {
            const bool black = mode == QLatin1String("screen");
            QCOMPARE(isBlack(shot, witness_->center()), black);
            if (black)
                QVERIFY(isBlack(shot, QPoint(100, 700)));
        }
        Desk::moveTo(Desk::restingPointer);
    }

    // The keys are the witness's again, and the host lives on until `since` is 6 s old:
    // a guardian left armed with nothing feeding it ends the host within 3 s.
    void checkFreeAndAlive(const QElapsedTimer& since) {
        QVERIFY(Desk::click(witness_->center()));
        const int presses = witness_->keyPresses();
        QVERIFY(Desk::type(QStringLiteral("back")));
        QTRY_COMPARE_WITH_TIMEOUT(witness_->keyPresses(), presses + 4, Desk::deadline);
        while (since.elapsed() < 6000 && host_->process().state() == QProcess::Running)
            QTest::qWait(100);
        QVERIFY2(host_->process().state() == QProcess::Running, qPrintable(host_->errors()));
        QVERIFY2(!host_->errors().contains(QStringLiteral("stopped responding")), qPrintable(host_->errors()));
        QVERIFY2(host_->state().contains(QStringLiteral("phase=idle")), qPrintable(host_->state()));
    }

    static QStringList modes() {
        return {QStringLiteral("keyboard"), QStringLiteral("keyboardAndTrackpad"), QStringLiteral("screen")};
    }

private slots:
    // GNOME Shell asks at the first lock whether the covers may hold its shortcuts; the
    // locks here come after the user allowed it.
    void initTestCase() {
#ifdef TIDYMOTE_WLINJECT_PATH
        QVERIFY(ShellDialogs::allowFirstLock());
#endif
    }
    void init() {
        witness_ = std::make_unique<Desk::Witness>();
        QVERIFY(Desk::startWitness(*witness_));
        QVERIFY(Desk::moveTo(Desk::restingPointer));
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start({}, Desk::hostEnvironment()));
    }
    void cleanup() {
        host_.reset();
        witness_.reset();
    }

    // A switch changes what the running lock holds and shows, on the same covers, with no
    // moment in between; one the desktop cannot hold leaves the lock as it was, and its
    // card says why.
    void switch_holdsTheNewModeThenEndsCleanly_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        for (const QString& from : modes()) {
            for (const QString& to : modes()) {
                if (from != to && Desk::holds(from))
                    QTest::newRow(qPrintable(from + QStringLiteral(" to ") + to)) << from << to;
            }
        }
    }
    void switch_holdsTheNewModeThenEndsCleanly() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QVERIFY(startLock(from));
        QElapsedTimer since;
        since.start();
        host_->send(QStringLiteral("lock ") + to);
        if (Desk::holds(to)) {
            QVERIFY2(host_->waitFor(QStringLiteral("changed locked=1")), qPrintable(host_->errors()));
            QVERIFY(host_->errors().contains(QStringLiteral("lock finished: switching mode")));
            checkHolds(to);
        } else {
            host_->send(QStringLiteral("hint"));
            QVERIFY(host_->waitFor(QStringLiteral("hint ") + LockController::notSwitchedText(InputRefusal::keyboardAlone)));
            checkHolds(from);
        }
        // Well past the guardian's patience with a silent app.
        while (since.elapsed() < 4000)
            QTest::qWait(100);
        QVERIFY2(host_->state().contains(QStringLiteral("locked=1")), qPrintable(host_->errors()));
        host_->send(QStringLiteral("finish unlocked"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        since.restart();
        checkFreeAndAlive(since);
    }

    // Each way a lock ends leaves the app running, nothing held and the keyboard free.
    void end_leavesTheAppAliveAndTheKeyboardFree_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason"); // logged; empty where the host quits
        const QString anyMode = Desk::locksKeyboardAlone() ? QStringLiteral("keyboard") : QStringLiteral("keyboardAndTrackpad");
        QTest::newRow("its time is up") << anyMode << "time" << "time is up";
        if (Desk::locksKeyboardAlone())
            QTest::newRow("Unlock clicked") << "keyboard" << "click" << "unlocked";
        QTest::newRow("Unlock held") << "screen" << "hold" << "held unlock";
        QTest::newRow("the tray icon clicked") << "keyboardAndTrackpad" << "tray" << "unlocked";
        if (Desk::isGnome())
            QTest::newRow("lost to Super+Esc") << "screen" << "lost" << "input lost";
        QTest::newRow("the app quits") << "screen" << "quit" << "";
        QTest::newRow("SIGTERM") << anyMode << "sigterm" << "";
    }
    void end_leavesTheAppAliveAndTheKeyboardFree() {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        QVERIFY(startLock(mode));
        const QString state = host_->placedState();
        const QPoint unlock = LockHost::field(state, QStringLiteral("unlock")).center();

        if (path == QLatin1String("time")) {
            host_->send(QStringLiteral("skip ") + QString::number(LockSession::defaultLength));
        } else if (path == QLatin1String("click")) {
            QVERIFY(Desk::click(unlock));
        } else if (path == QLatin1String("hold")) {
            QVERIFY(Desk::pressFor(unlock, 2000));
        } else if (path == QLatin1String("tray")) {
            host_->send(QStringLiteral("finish unlocked"));
        } else if (path == QLatin1String("lost")) {
            QVERIFY(Desk::key(QStringLiteral("logo+Escape")));
        } else if (path == QLatin1String("quit")) {
            host_->send(QStringLiteral("quit"));
        } else if (path == QLatin1String("sigterm")) {
            QCOMPARE(::kill(host_->pid(), SIGTERM), 0);
        }
        QElapsedTimer since;
        since.start();
        if (reason.isEmpty()) {
            QVERIFY(host_->process().waitForFinished(Desk::deadline));
            QCOMPARE(host_->process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(host_->process().exitCode(), 0);
            QVERIFY2(host_->errors().contains(QStringLiteral("lock finished: unlocked")), qPrintable(host_->errors()));
            QVERIFY(Desk::click(witness_->center()));
            QVERIFY(Desk::type(QStringLiteral("back")));
            QTRY_COMPARE_WITH_TIMEOUT(witness_->keyPresses(), 4, Desk::deadline);
            return;
        }
        QVERIFY2(host_->waitFor(QStringLiteral("changed locked=0")), qPrintable(host_->errors()));
        QVERIFY2(host_->errors().contains(QStringLiteral("lock finished: ") + reason), qPrintable(host_->errors()));
        QCOMPARE(witness_->keyPresses(), 0);
        checkFreeAndAlive(since);
    }

    // A lock that cannot start because another app holds the keyboard or the pointer holds
    // nothing and says why; a switch refused that way keeps the lock that runs.
    void heldElsewhere_nothingStartsAndTheUserIsTold_data() {
        QTest::addColumn<QString>("held"); // keyboard or pointer
        QTest::addColumn<QString>("running"); // the lock before, or empty
        QTest::addColumn<QString>("mode");
        if (Desk::name() == QLatin1String("x11")) {
            QTest::newRow("the keyboard, held by another app") << "keyboard" << "" << "keyboard";
            QTest::newRow("the pointer, held by another app") << "pointer" << "" << "screen";
            QTest::newRow("a switch to the pointer, held by another app")
                << "pointer" << "keyboard" << "keyboardAndTrackpad";
        } else if (Desk::locksKeyboardAlone()) {
            // sway and KWin hand the keyboard to the newest overlay that asks for it, and GNOME
            // Shell's keyboard lock takes the focus from anything, so no app of a test session
            // keeps it from a lock: the host's surface reports it held elsewhere, and the
            // notice shows for real.
            QTest::newRow("the keyboard, held by another app") << "keyboard" << "" << "keyboard";
        } else {
            QTest::newRow("the keyboard alone, which GNOME cannot hold") << "" << "" << "keyboard";
        }
    }
    void heldElsewhere_nothingStartsAndTheUserIsTold() {
        QFETCH(QString, held);
        QFETCH(QString, running);
        QFETCH(QString, mode);
        if (!running.isEmpty())
            QVERIFY(startLock(running));
        std::unique_ptr<Desk::Witness> holder;
#ifdef TIDYMOTE_WLINJECT_PATH
        if (!held.isEmpty()) {
            host_ = std::make_unique<LockHost>();
            QVERIFY(host_->start({QStringLiteral("--refuse-hold"), QStringLiteral("keyboardInUse")},
                                 Desk::hostEnvironment()));
        }
#else
        if (!held.isEmpty()) {
            holder = std::make_unique<Desk::Witness>();
            QVERIFY(holder->start(QRect(200, 500, 300, 200), {QStringLiteral("--grab"), held}));
        }
#endif
        QElapsedTimer since;
        since.start();
        host_->send(QStringLiteral("lock ") + mode);
        const InputRefusal why = held == QLatin1String("keyboard") ? InputRefusal::keyboardInUse
                                 : held == QLatin1String("pointer") ? InputRefusal::pointerInUse
                                                                    : InputRefusal::keyboardAlone;
        if (!running.isEmpty()) {
            host_->send(QStringLiteral("hint"));
            QVERIFY2(host_->waitFor(QStringLiteral("hint ") + LockController::notSwitchedText(why)),
                     qPrintable(host_->errors()));
            const QString state = host_->state();
            QVERIFY2(state.contains(QStringLiteral("locked=1 mode=") + running + QLatin1Char(' ')), qPrintable(state));
            QVERIFY(Desk::type(QStringLiteral("abc")));
            QVERIFY(keysCaught(3));
            QCOMPARE(witness_->keyPresses(), 0);
            host_->send(QStringLiteral("finish unlocked"));
            QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        } else {
            const QString told = QStringLiteral("notice: Nothing is locked: ") + LockController::cannotStartText(why);
            QTRY_VERIFY2_WITH_TIMEOUT(host_->errors().contains(told), qPrintable(host_->errors()), Desk::deadline);
            QVERIFY2(host_->state().contains(QStringLiteral("locked=0")), qPrintable(host_->state()));
            // Where the desktop can show it without taking the keyboard, the notice is on
            // screen where the card would have been: on the screen with the pointer.
            if (!Desk::isGnome()) {
                const QRect notice = LockHost::field(host_->state(), QStringLiteral("notice"));
                QVERIFY2(QRect(0, 0, 1280, 800).contains(notice), qPrintable(host_->state()));
                const QImage shot = Desk::screenshot();
                const QRgb middle = shot.isNull() ? 0 : shot.pixel(notice.center());
                QVERIFY2(shot.isNull() || qGray(middle) < 64, qPrintable(QColor(middle).name()));
            }
        }
        holder.reset();
        checkFreeAndAlive(since);
    }
};

QTEST_MAIN(TestLockPaths)
#include "tst_lockpaths.moc"

#include "LockHost.h"
#include "Witness.h"
#include "XInput.h"

#include <QtTest>

// Whole locks with the real X11 grab, operated the way a user does: through the pointer
// and the keyboard (XTEST), with a witness window elsewhere on screen that must receive
// nothing while a lock runs.
class TestLockEndToEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<LockHost> host_;



    // Starts a lock and answers the host's state once the card is on screen.
    QString startLock(const QString& mode) {
        host_->send(QStringLiteral("lock ") + mode);
        if (!host_->waitFor(QStringLiteral("changed locked=1")))
            return {};
        QProcess search;
        QDeadlineTimer until(LockHost::deadline);
        while (!until.hasExpired()) {
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                     QStringLiteral("--name"), QStringLiteral("^Tidymote$")});
            search.waitForFinished(LockHost::deadline);
            if (!search.readAllStandardOutput().isEmpty())
                return host_->state();
            QTest::qWait(20);
        }
        return {};
    }

    static bool xdotool(const QStringList& arguments) { return XInput::xdotool(arguments); }

private slots:
    void init() {
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start());
    }
    void cleanup() {
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        host_.reset();
    }

    // The exact 1.5-second boundary is checked on a fake clock; here a real hold either
    // goes on until the lock ends, or is let go clearly before that.
    void holdingUnlock_endsAPointerLockOnlyWhenHeldLongEnough_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("letGoEarly");
        QTest::newRow("screen, held on: unlocks") << "screen" << false;
        QTest::newRow("screen, let go after 1 s: still locked") << "screen" << true;
        QTest::newRow("keyboard and trackpad, held on: unlocks") << "keyboardAndTrackpad" << false;
    }
    void holdingUnlock_endsAPointerLockOnlyWhenHeldLongEnough() {
        QFETCH(QString, mode);
        QFETCH(bool, letGoEarly);
        const QString state = startLock(mode);
        QVERIFY2(state.contains(QStringLiteral("locked=1")), qPrintable(host_->errors()));
        const QPoint unlock = LockHost::field(state, QStringLiteral("unlock")).center();
        QVERIFY(XInput::moveTo(unlock));
        QElapsedTimer held;
        if (letGoEarly) {
            // One xdotool run, so nothing slows the release down.
            QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                             QStringLiteral("1.0"), QStringLiteral("mouseup"), QStringLiteral("1")}));
            QTest::qWait(1000);
            QVERIFY(host_->state().contains(QStringLiteral("locked=1")));
            QVERIFY(!host_->errors().contains(QStringLiteral("held unlock")));
            return;
        }
        held.start();
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        QVERIFY2(held.elapsed() >= 1400, qPrintable(QString::number(held.elapsed())));
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_VERIFY_WITH_TIMEOUT(host_->errors().contains(QStringLiteral("lock finished: held unlock")),
                                 LockHost::deadline);
    }

    // In the screen mode every click is swallowed but the one on "Add a minute".
    void addAMinute_worksThroughThePointerGrab() {
        const QString state = startLock(QStringLiteral("screen"));
        QVERIFY2(state.contains(QStringLiteral("locked=1")), qPrintable(host_->errors()));
        const int before = LockHost::secondsLeft(state);
        QVERIFY(before > 100);
        QVERIFY(XInput::click(LockHost::field(state, QStringLiteral("add")).center()));
        QTRY_VERIFY_WITH_TIMEOUT(LockHost::secondsLeft(host_->state()) >= before + 50, LockHost::deadline);
        QVERIFY(host_->state().contains(QStringLiteral("locked=1")));
    }

    // In the keyboard mode the pointer is free: a plain click on Unlock ends the lock, and
    // typed keys are counted on the card while none reaches the focused witness.
    void keyboardLock_countsKeysKeepsThemAndEndsWithAClick() {
        Witness witness;
        QVERIFY(witness.start(QRect(1500, 100, 400, 300)));
        const QString state = startLock(QStringLiteral("keyboard"));
        QVERIFY2(state.contains(QStringLiteral("locked=1")), qPrintable(host_->errors()));

        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("1"),
                         QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                         QStringLiteral("Return"), QStringLiteral("space")}));
        QTRY_VERIFY_WITH_TIMEOUT(host_->state().contains(QStringLiteral(" keys=5 ")), LockHost::deadline);
        QTRY_COMPARE_WITH_TIMEOUT(host_->caught(), QStringLiteral("5 key presses caught"), LockHost::deadline);
        QCOMPARE(witness.keyPresses(), 0);
        QCOMPARE(witness.keyReleases(), 0);

        QVERIFY(XInput::click(LockHost::field(state, QStringLiteral("unlock")).center()));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        QTRY_VERIFY_WITH_TIMEOUT(host_->errors().contains(QStringLiteral("lock finished: unlocked")),
                                 LockHost::deadline);
        // The witness was listening all along: keys reach it once the lock is over.
        QCOMPARE(witness.keyPresses(), 0);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("x")}));
        QTRY_COMPARE_WITH_TIMEOUT(witness.keyPresses(), 1, LockHost::deadline);
    }

    // The debug test switch: a screen lock with no grab at all, ended by a plain click.
    void withoutTap_screenLockEndsWithAPlainClick_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("withoutTap");
        QTest::newRow("TIDYMOTE_DEBUG=1 TIDYMOTE_NO_TAP=1")
            << QStringList{"TIDYMOTE_DEBUG=1", "TIDYMOTE_NO_TAP=1"} << true;
        QTest::newRow("TIDYMOTE_NO_TAP=1 alone is not a debug run")
            << QStringList{"TIDYMOTE_DEBUG=0", "TIDYMOTE_NO_TAP=1"} << false;
    }
    void withoutTap_screenLockEndsWithAPlainClick() {
        QFETCH(QStringList, environment);
        QFETCH(bool, withoutTap);
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start({}, environment));
        const QString state = startLock(QStringLiteral("screen"));
        QVERIFY2(state.contains(QStringLiteral("locked=1")), qPrintable(host_->errors()));
        QCOMPARE(host_->errors().contains(QStringLiteral("blocking input: screen")), !withoutTap);
        QVERIFY(!LockHost::field(state, QStringLiteral("blackouts")).isEmpty());
        QVERIFY(XInput::click(LockHost::field(state, QStringLiteral("unlock")).center()));
        if (withoutTap) {
            QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
            QTRY_VERIFY_WITH_TIMEOUT(host_->errors().contains(QStringLiteral("lock finished: unlocked")),
                                     LockHost::deadline);
        } else {
            QTest::qWait(500);
            QVERIFY(host_->state().contains(QStringLiteral("locked=1")));
        }
    }

    // A plain click on Unlock in a pointer-blocking mode does nothing.
    void screenLock_plainClickOnUnlockDoesNothing() {
        const QString state = startLock(QStringLiteral("screen"));
        QVERIFY2(state.contains(QStringLiteral("locked=1")), qPrintable(host_->errors()));
        QVERIFY(XInput::click(LockHost::field(state, QStringLiteral("unlock")).center()));
        QTest::qWait(500);
        QVERIFY(host_->state().contains(QStringLiteral("locked=1")));
    }
};

QTEST_MAIN(TestLockEndToEnd)
#include "tst_locke2e.moc"

#include "AppProcess.h"
#include "ShellDialogs.h"
#include "Updater.h"
#include "SettingsStore.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QtTest>

// The real app on GNOME's compositor, asked for the keyboard alone, which the compositor
// cannot lock without the pointer: the alert that offers the keyboard and trackpad
// instead comes up with nothing locked, and its default button, pressed from the
// keyboard, starts that lock; its other button shows how to lock the keyboard alone. Where
// GNOME Shell runs Tidymote's extension, no alert comes: the keyboard locks alone.
class TestWaylandAlert : public QObject {
    Q_OBJECT

    // The app, running with no lock, as after log-in.
    static void startApp(AppProcess& app) {
        QProcessEnvironment env = app.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        {
            SettingsStore defaults(app.settingsPath());
            defaults.setBool(QStringLiteral("welcome.shown"), true);
            defaults.setBool(Updater::automaticChecksKey, false);
        }
        app.start({QStringLiteral("--no-lock")}, env);
        QVERIFY(app.waitUntilRunning());
    }

private slots:
    // GNOME Shell asks at the first lock of the covers whether they may hold its
    // shortcuts; the locks here come after the user allowed it.
    void initTestCase() { QVERIFY(ShellDialogs::allowFirstLock()); }

    void keyboardRequest_alertShowsHowToLockItAlone() {
        if (WaylandInput::shellLocksKeyboard())
            QSKIP("GNOME Shell with Tidymote's extension locks the keyboard alone");
        WaylandWitness witness;
        QVERIFY(witness.start(0));
        AppProcess app;
        startApp(app);
        QCOMPARE(app.runSecond({QStringLiteral("tidymote://lock/keyboard")}), 0);
        QVERIFY2(app.waitForLog("keyboard alone refused: offering the keyboard and trackpad"),
                 app.log().constData());
        QTRY_VERIFY_WITH_TIMEOUT(!witness.hasKeyboard(), WaylandInput::deadline);

        // Alt+H: "Show How".
        QVERIFY(WaylandInput::key(QStringLiteral("alt+h")));
        QVERIFY2(app.waitForLog("keyboard alone help: file://"), app.log().constData());
        QVERIFY2(app.log().contains("input-access.html#gnome-extension"), app.log().constData());
        QTest::qWait(300);
        QCOMPARE(app.count("blocking input"), 0);
        QCOMPARE(app.count("lock waits"), 0);
    }

    void keyboardRequest_withTheShellsExtension_locksTheKeyboardAlone() {
        if (!WaylandInput::shellLocksKeyboard())
            QSKIP("needs GNOME Shell with Tidymote's extension");
        WaylandWitness witness;
        QVERIFY(witness.start(0));
        AppProcess app;
        startApp(app);
        QCOMPARE(app.runSecond({QStringLiteral("tidymote://lock/keyboard")}), 0);
        QVERIFY2(app.waitForLog("the desktop allowed the lock"), app.log().constData());
        QCOMPARE(app.count("keyboard alone refused"), 0);
        QCOMPARE(app.count("blocking input: keyboard"), 1);

        QVERIFY(WaylandInput::type(QString(QLatin1Char('x')).repeated(50)));
        // Off the card, which shows over the witness.
        QVERIFY(WaylandInput::click(witness.geometry().topLeft() + QPoint(60, 60)));
        QTRY_COMPARE_WITH_TIMEOUT(witness.buttonPresses(), 1, WaylandInput::deadline);
        QVERIFY(WaylandInput::type(QStringLiteral("wipe")));
        QCOMPARE(app.count("lock finished"), 0);

        // Quitting ends the lock: the keys are the witness's, and none came before.
        app.stop();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QTRY_VERIFY_WITH_TIMEOUT(witness.keysPressed().join(QString()).endsWith(QStringLiteral("abcdefghij")),
                                 WaylandInput::deadline);
        QCOMPARE(witness.keysPressed().join(QString()), QStringLiteral("abcdefghij"));
    }

    void keyboardRequest_alertOffersBoth_andItsDefaultButtonLocksThem() {
        if (WaylandInput::shellLocksKeyboard())
            QSKIP("GNOME Shell with Tidymote's extension locks the keyboard alone");
        WaylandWitness witness;
        QVERIFY(witness.start(0));

        AppProcess app;
        startApp(app);
        QVERIFY(witness.hasKeyboard());

        QCOMPARE(app.runSecond({QStringLiteral("tidymote://lock/keyboard")}), 0);
        QVERIFY2(app.waitForLog("keyboard alone refused: offering the keyboard and trackpad"),
                 app.log().constData());
        // The alert takes the keyboard from the witness: it is on screen and in front.
        QTRY_VERIFY_WITH_TIMEOUT(!witness.hasKeyboard(), WaylandInput::deadline);
        // Nothing holds the pointer: the wheel over the witness reaches it, at the corner
        // away from the alert, which mutter places at the top left (a click would take the
        // keyboard back from the alert).
        QVERIFY(WaylandInput::scroll(witness.geometry().bottomRight() - QPoint(60, 60), 2));
        QTRY_COMPARE_WITH_TIMEOUT(witness.wheelEvents(), 2, WaylandInput::deadline);
        QCOMPARE(app.count("blocking input"), 0);
        QCOMPARE(app.count("lock waits"), 0);

        // Return presses the default button, "Lock Keyboard and Trackpad".
        QVERIFY(WaylandInput::key(QStringLiteral("Return")));
        QVERIFY2(app.waitForLog("blocking input: keyboardAndTrackpad"), app.log().constData());
        QCOMPARE(app.count("blocking input"), 1);
        QCOMPARE(app.count("lock not started"), 0);
        QCOMPARE(app.count("lock waits"), 0);

        witness.reset();
        QVERIFY(WaylandInput::type(QString(QLatin1Char('x')).repeated(200)));
        QVERIFY(WaylandInput::scroll(witness.geometry().bottomRight() - QPoint(60, 60), 2));
        QCOMPARE(app.count("lock finished"), 0);

        // Quitting ends the lock, and the keyboard comes back to the witness. A key that
        // leaked would have needed the keyboard too: every "x" it ever saw came through
        // the lock. A wheel turn needs no keyboard, and mutter may hand one turned during
        // the lock on only once the lock has ended (its input runs on a thread of its own):
        // a turn leaked if it reached the witness before the keyboard came back for good.
        app.stop();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QTRY_VERIFY_WITH_TIMEOUT(witness.hasKeyboard(), WaylandInput::deadline);
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QTRY_VERIFY_WITH_TIMEOUT(witness.keysPressed().join(QString()).endsWith(QStringLiteral("abcdefghij")),
                                 WaylandInput::deadline);
        QVERIFY2(!witness.keysPressed().contains(QStringLiteral("x")),
                 qPrintable(witness.events().join(QLatin1Char('\n'))));
        const qsizetype back = witness.events().lastIndexOf(QStringLiteral("keyboard enter"));
        QVERIFY(back >= 0);
        const QStringList during = witness.events().mid(0, back);
        QVERIFY2(during.filter(QStringLiteral("axis")).isEmpty(), qPrintable(during.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestWaylandAlert)
#include "tst_waylandalert.moc"

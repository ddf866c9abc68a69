#include "AppProcess.h"
#include "Updater.h"
#include "UserDefaults.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QtTest>

// The real app on GNOME's compositor, asked for the keyboard alone, which the compositor
// cannot lock without the pointer: the alert that offers the keyboard and trackpad
// instead comes up with nothing locked, and its default button, pressed from the
// keyboard, starts that lock.
class TestWaylandAlert : public QObject {
    Q_OBJECT

private slots:
    void keyboardRequest_alertOffersBoth_andItsDefaultButtonLocksThem() {
        WaylandWitness witness;
        QVERIFY(witness.start(0));

        AppProcess app;
        QProcessEnvironment env = app.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        {
            UserDefaults defaults(app.settingsPath());
            defaults.setBool(QStringLiteral("welcome.shown"), true);
            defaults.setBool(Updater::automaticChecksKey, false);
        }
        app.start({QStringLiteral("--no-lock")}, env);
        QVERIFY(app.waitUntilRunning());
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
        QTRY_VERIFY_WITH_TIMEOUT(witness.wheelEvents() > 0, WaylandInput::deadline);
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
        // the lock.
        app.stop();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QTRY_VERIFY_WITH_TIMEOUT(witness.hasKeyboard(), WaylandInput::deadline);
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QTRY_VERIFY_WITH_TIMEOUT(witness.keysPressed().join(QString()).endsWith(QStringLiteral("abcdefghij")),
                                 WaylandInput::deadline);
        QVERIFY2(!witness.keysPressed().contains(QStringLiteral("x")),
                 qPrintable(witness.events().join(QLatin1Char('\n'))));
        QCOMPARE(witness.wheelEvents(), 0);
    }
};

QTEST_MAIN(TestWaylandAlert)
#include "tst_waylandalert.moc"

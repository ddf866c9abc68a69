#include "AppProcess.h"
#include "SettingsStore.h"

#include <QtTest>

// What a `tidymote` with options asks, as the user runs it, in the X11 session and on
// sway. To the running app, only a plain one reopens, which locks in the opening mode;
// --no-lock (as at log-in), a session manager's -session and Qt's own options only make
// sure it runs: no lock starts and no window opens. And an app the session manager
// restores starts without a lock.
class TestInstanceOptions : public QObject {
    Q_OBJECT

    static bool onSway() { return qEnvironmentVariableIsEmpty("DISPLAY"); }

    // The app's windows on screen, its tray icon not counted.
    static int windowsShown(qint64 pid) {
        if (onSway())
            return Sway::windows(pid);
        int shown = 0;
        for (const QString& window : X::windows(pid))
            shown += X::geometry(window).height() > 64;
        return shown;
    }

    static void store(AppProcess& app) {
        SettingsStore defaults(app.settingsPath());
        defaults.setBool("welcome.shown", true);
        defaults.setString("lock.openMode", "keyboard");
    }

    // A link handled after whatever came before it, which by then would have started a
    // lock: true when the link's lock is the only one there was.
    static bool onlyTheLinksLock(AppProcess& app) {
        return app.runSecond({"tidymote://lock/trackpad"}) == 0
               && app.waitForLog("blocking input: keyboardAndTrackpad") && app.count("blocking input") == 1;
    }

private slots:
    void toTheRunningApp_onlyAPlainTidymoteLocks_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("locks");
        QTest::newRow("a plain reopen") << QStringList{} << true;
        QTest::newRow("--no-lock, as at log-in") << QStringList{"--no-lock"} << false;
        QTest::newRow("a session manager's restore") << QStringList{"-session", "10d3f1a6c2000172"} << false;
        QTest::newRow("Qt's own options") << QStringList{"-style", "Fusion"} << false;
    }
    void toTheRunningApp_onlyAPlainTidymoteLocks() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, locks);
        AppProcess app;
        store(app);
        app.start({"--no-lock"});
        QVERIFY(app.waitUntilRunning());
        QByteArray errors;
        QCOMPARE(app.runSecond(arguments, &errors), 0);
        QCOMPARE(errors, QByteArray());
        if (locks) {
            QVERIFY(app.waitForLog("blocking input: keyboard"));
            return;
        }
        // Whatever it would show, it would have shown by now.
        QTest::qWait(500);
        QCOMPARE(windowsShown(app.pid()), 0);
        QVERIFY2(onlyTheLinksLock(app), app.log().constData());
    }

    void sessionRestore_startsWithoutALock() {
        AppProcess app;
        store(app);
        app.start({"-session", "10d3f1a6c2000172"});
        QVERIFY(app.waitUntilRunning());
        QVERIFY2(onlyTheLinksLock(app), app.log().constData());
    }
};

QTEST_MAIN(TestInstanceOptions)
#include "tst_instanceoptions.moc"

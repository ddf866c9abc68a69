#include "AppProcess.h"
#include "LockHost.h"
#include "SessionStandIns.h"
#include "SettingsStore.h"

#include <QtTest>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <csignal>
#include <memory>
#include <optional>

// A lock keeps the session from acting on its own: the login manager's power, sleep and
// hibernate keys, and the desktop's idle timer and the X server's screen saver. The
// login manager and the desktop's services are stand-ins in this process, on two private
// buses that the locking process takes for its system and session bus; the lock runs in
// the lock host or in the real app.
class TestSessionInhibit : public QObject {
    Q_OBJECT

    static constexpr int deadline = LockHost::deadline;

    PrivateBus systemBus_;
    PrivateBus sessionBus_;
    std::optional<QDBusConnection> system_;
    std::optional<QDBusConnection> session_;

    // "grant", "refuse", "late", "never", or "absent" (no stand-in at all).
    static std::optional<StandIn::Answer> answer(const QString& kind) {
        if (kind == QLatin1String("never"))
            return StandIn::Answer::never;
        if (kind == QLatin1String("grant"))
            return StandIn::Answer::grant;
        if (kind == QLatin1String("refuse"))
            return StandIn::Answer::refuse;
        if (kind == QLatin1String("late"))
            return StandIn::Answer::late;
        return std::nullopt;
    }
    static std::unique_ptr<StandIn> standIn(QDBusConnection bus, const QString& service, const QString& path,
                                            const QString& kind) {
        const std::optional<StandIn::Answer> given = answer(kind);
        if (!given)
            return nullptr;
        auto standIn = std::make_unique<StandIn>(std::move(bus), service, path, *given);
        return standIn->registered() ? std::move(standIn) : nullptr;
    }
    std::unique_ptr<StandIn> loginManager(const QString& kind) {
        return standIn(*system_, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       kind);
    }
    std::unique_ptr<StandIn> portal(const QString& kind) {
        return standIn(*session_, QStringLiteral("org.freedesktop.portal.Desktop"),
                       QStringLiteral("/org/freedesktop/portal/desktop"), kind);
    }
    std::unique_ptr<StandIn> screenSaver(const QString& kind) {
        return standIn(*session_, QStringLiteral("org.freedesktop.ScreenSaver"),
                       QStringLiteral("/org/freedesktop/ScreenSaver"), kind);
    }

    static bool locked(LockHost& host, const QString& mode, const QStringList& environment = {}) {
        if (!host.start({}, environment))
            return false;
        host.send(QStringLiteral("lock ") + mode);
        return host.waitFor(QStringLiteral("changed locked=1"));
    }
    static bool finished(LockHost& host) {
        host.send(QStringLiteral("finish unlocked"));
        return host.waitFor(QStringLiteral("changed locked=0"));
    }

    // The X server's screen saver, as its extension reports it.
    static int screenSaverState() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        int state = -1;
        if (!xcb_connection_has_error(c)) {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            if (auto* info = xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr)) {
                state = info->state;
                free(info);
            }
        }
        xcb_disconnect(c);
        return state;
    }

private slots:
    void initTestCase() {
        QVERIFY(systemBus_.start());
        system_ = systemBus_.connect(QStringLiteral("stand-in system bus"));
        QVERIFY(system_->isConnected());
        QVERIFY(sessionBus_.start());
        session_ = sessionBus_.connect(QStringLiteral("stand-in session bus"));
        QVERIFY(session_->isConnected());
        // Every process this test starts takes the private buses for its own.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus_.address().toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus_.address().toUtf8());
    }

    void powerKeys_heldInBlockModeUntilTheLockEnds() {
        const auto login = loginManager(QStringLiteral("grant"));
        QVERIFY(login);
        LockHost host;
        QVERIFY(locked(host, QStringLiteral("keyboard")));
        QTRY_COMPARE_WITH_TIMEOUT(login->answered(), 1, deadline);
        QCOMPARE(login->calls(QStringLiteral("Inhibit"))[0].arguments,
                 QVariantList({QStringLiteral("handle-power-key:handle-suspend-key:handle-hibernate-key"),
                               QStringLiteral("Tidymote"), QStringLiteral("Cleaning the keyboard"),
                               QStringLiteral("block")}));
        // Kept while the lock runs.
        QTest::qWait(500);
        QVERIFY(!login->released());
        QVERIFY(finished(host));
        QTRY_VERIFY_WITH_TIMEOUT(login->released(), 1000);
        QCOMPARE(login->calls().size(), 1);
    }

    // A slow service does not hold up the lock, and what it grants after the lock has
    // ended is given back as soon as it arrives.
    void answerAfterTheLockEnded_isGivenBackAtOnce_data() {
        QTest::addColumn<QString>("service");
        QTest::newRow("login manager") << "login manager";
        QTest::newRow("portal") << "portal";
        QTest::newRow("screen saver") << "screen saver";
    }
    void answerAfterTheLockEnded_isGivenBackAtOnce() {
        QFETCH(QString, service);
        const bool isLogin = service == QLatin1String("login manager");
        const auto slow = isLogin ? loginManager(QStringLiteral("late"))
                          : service == QLatin1String("portal") ? portal(QStringLiteral("late"))
                                                               : screenSaver(QStringLiteral("late"));
        QVERIFY(slow);
        // Where the portal answers late, a screen saver that would answer must not be
        // asked: the portal did answer.
        const auto other = service == QLatin1String("portal") ? screenSaver(QStringLiteral("grant")) : nullptr;

        LockHost host;
        QVERIFY(locked(host, QStringLiteral("keyboard")));
        QTRY_COMPARE_WITH_TIMEOUT(slow->calls(QStringLiteral("Inhibit")).size(), 1, deadline);
        QCOMPARE(slow->answered(), 0);
        QVERIFY(finished(host));
        QTRY_COMPARE_WITH_TIMEOUT(slow->answered(), 1, deadline);

        if (isLogin) {
            QTRY_VERIFY_WITH_TIMEOUT(slow->released(), 1000);
        } else {
            const QString release = service == QLatin1String("portal") ? QStringLiteral("Close")
                                                                       : QStringLiteral("UnInhibit");
            QTRY_COMPARE_WITH_TIMEOUT(slow->calls(release).size(), 1, 1000);
            const StandIn::Call call = slow->calls(release)[0];
            if (service == QLatin1String("portal"))
                QCOMPARE(call.path, slow->lastGiven().toString());
            else
                QCOMPARE(call.arguments, QVariantList({slow->lastGiven()}));
        }
        if (other)
            QCOMPARE(other->calls().size(), 0);
    }

    // The portal first; the screen saver interface where the portal cannot; nothing, and
    // one line that says why, where neither can. Whatever holds it lets go at the end.
    void idle_heldByTheFirstServiceThatAnswers_data() {
        QTest::addColumn<QString>("portalAnswer");
        QTest::addColumn<QString>("screenSaverAnswer");
        QTest::addColumn<QString>("holder");
        QTest::newRow("portal answers") << "grant" << "grant" << "portal";
        QTest::newRow("no portal") << "absent" << "grant" << "screen saver";
        QTest::newRow("portal refuses") << "refuse" << "grant" << "screen saver";
        QTest::newRow("portal never answers") << "never" << "grant" << "screen saver";
        QTest::newRow("neither") << "absent" << "absent" << "";
        QTest::newRow("both refuse") << "refuse" << "refuse" << "";
    }
    void idle_heldByTheFirstServiceThatAnswers() {
        QFETCH(QString, portalAnswer);
        QFETCH(QString, screenSaverAnswer);
        QFETCH(QString, holder);
        const auto desktop = portal(portalAnswer);
        const auto saver = screenSaver(screenSaverAnswer);
        QCOMPARE(bool(desktop), portalAnswer != QLatin1String("absent"));
        QCOMPARE(bool(saver), screenSaverAnswer != QLatin1String("absent"));

        LockHost host;
        QVERIFY(locked(host, QStringLiteral("keyboard")));
        if (holder == QLatin1String("portal")) {
            QTRY_COMPARE_WITH_TIMEOUT(desktop->answered(), 1, deadline);
            const QVariantList arguments = desktop->calls(QStringLiteral("Inhibit"))[0].arguments;
            QCOMPARE(arguments.size(), 3);
            QCOMPARE(arguments[0].toString(), QString());
            QCOMPARE(arguments[1].toUInt(), 8u); // idle
            QCOMPARE(qdbus_cast<QVariantMap>(arguments[2]).value(QStringLiteral("reason")).toString(),
                     QStringLiteral("Cleaning the keyboard"));
        } else if (holder == QLatin1String("screen saver")) {
            QTRY_COMPARE_WITH_TIMEOUT(saver->answered(), 1, deadline);
            QCOMPARE(saver->calls(QStringLiteral("Inhibit"))[0].arguments,
                     QVariantList({QStringLiteral("Tidymote"), QStringLiteral("Cleaning the keyboard")}));
            if (desktop)
                QCOMPARE(desktop->calls(QStringLiteral("Inhibit")).size(), 1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(host.errors().contains(QStringLiteral("no idle inhibitor")), deadline);
        }
        QTest::qWait(300);
        QCOMPARE(host.errors().count(QStringLiteral("no idle inhibitor")), holder.isEmpty() ? 1 : 0);
        if (holder == QLatin1String("portal") && saver)
            QCOMPARE(saver->calls().size(), 0);
        QVERIFY(LockHost::number(host.state(), QStringLiteral("locked")) == 1);

        QVERIFY(finished(host));
        if (holder == QLatin1String("portal")) {
            QTRY_COMPARE_WITH_TIMEOUT(desktop->calls(QStringLiteral("Close")).size(), 1, 1000);
            QCOMPARE(desktop->calls(QStringLiteral("Close"))[0].path, desktop->lastGiven().toString());
        } else if (holder == QLatin1String("screen saver")) {
            QTRY_COMPARE_WITH_TIMEOUT(saver->calls(QStringLiteral("UnInhibit")).size(), 1, 1000);
            QCOMPARE(saver->calls(QStringLiteral("UnInhibit"))[0].arguments, QVariantList({saver->lastGiven()}));
        }
    }

    // No inhibitor for the power keys is no error: the lock holds the keys as ever, and
    // one debug line says why.
    void noPowerKeyInhibitor_lockRunsAndSaysWhy_data() {
        QTest::addColumn<QString>("loginAnswer");
        QTest::addColumn<QString>("systemBus");
        QTest::newRow("no system bus") << "absent" << "unix:path=/nonexistent/system_bus_socket";
        QTest::newRow("no login manager") << "absent" << "";
        QTest::newRow("login manager refuses") << "refuse" << "";
        QTest::newRow("login manager never answers") << "never" << "";
    }
    void noPowerKeyInhibitor_lockRunsAndSaysWhy() {
        QFETCH(QString, loginAnswer);
        QFETCH(QString, systemBus);
        const auto login = loginManager(loginAnswer);
        QStringList environment;
        if (!systemBus.isEmpty())
            environment << QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") + systemBus;
        LockHost host;
        QVERIFY(locked(host, QStringLiteral("keyboard"), environment));
        QTRY_VERIFY_WITH_TIMEOUT(host.errors().contains(QStringLiteral("no inhibitor for the power keys")), deadline);
        X::xdotool({QStringLiteral("key"), QStringLiteral("a")});
        QTRY_COMPARE_WITH_TIMEOUT(LockHost::number(host.state(), QStringLiteral("keys")), 1, deadline);
        QCOMPARE(LockHost::number(host.state(), QStringLiteral("locked")), 1);
        QCOMPARE(host.errors().count(QStringLiteral("no inhibitor for the power keys")), 1);
        if (login)
            QCOMPARE(login->calls(QStringLiteral("Inhibit")).size(), 1);
    }

    // The real app: quitting on a signal gives everything back on its way out; a killed
    // app leaves no descriptor behind.
    void appEnds_givesTheInhibitorsBack_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGKILL") << SIGKILL;
    }
    void appEnds_givesTheInhibitorsBack() {
        QFETCH(int, signal);
        const auto login = loginManager(QStringLiteral("grant"));
        const auto desktop = portal(QStringLiteral("grant"));
        QVERIFY(login && desktop);
        AppProcess app;
        SettingsStore defaults(app.settingsPath());
        defaults.setBool("welcome.shown", true);
        defaults.setString("lock.openMode", "keyboard");
        app.start({});
        QVERIFY(app.waitForLog("blocking input: keyboard"));
        QTRY_COMPARE_WITH_TIMEOUT(login->answered(), 1, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(desktop->answered(), 1, deadline);
        QVERIFY(!login->released());
        // The app has taken the portal's answer by the time it answers a call that came
        // after it (one that asks nothing of it).
        const QDBusMessage after = session_->call(
            QDBusMessage::createMethodCall(QStringLiteral("io.tidymote.Tidymote"), QStringLiteral("/io/tidymote/Tidymote"),
                                           QStringLiteral("org.freedesktop.Application"),
                                           QStringLiteral("ActivateAction"))
                << QString() << QVariantList() << QVariantMap(),
            QDBus::Block, deadline);
        QCOMPARE(after.type(), QDBusMessage::ReplyMessage);

        ::kill(pid_t(app.pid()), signal);
        QVERIFY(app.waitForExit());
        // What the app sent before it exited is on its way: on a busy machine the bus and
        // the stand-ins may take a while to pass it on.
        QTRY_VERIFY_WITH_TIMEOUT(login->released(), deadline);
        if (signal == SIGTERM) {
            QTRY_COMPARE_WITH_TIMEOUT(desktop->calls(QStringLiteral("Close")).size(), 1, deadline);
            QCOMPARE(desktop->calls(QStringLiteral("Close"))[0].path, desktop->lastGiven().toString());
        }
    }

    // With a two-second screen saver, a four-second screen lock keeps it off; once the
    // lock has ended it comes on again.
    void screenSaver_staysOffThroughAScreenLock() {
        X::run(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("2"), QStringLiteral("0")});
        // It does come on in this server when nobody types.
        QTRY_COMPARE_WITH_TIMEOUT(screenSaverState(), int(XCB_SCREENSAVER_STATE_ON), 6000);

        LockHost host;
        QVERIFY(host.start());
        X::run(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("reset")});
        QCOMPARE(screenSaverState(), int(XCB_SCREENSAVER_STATE_OFF));
        host.send(QStringLiteral("lock screen"));
        QVERIFY(host.waitFor(QStringLiteral("changed locked=1")));
        QElapsedTimer lock;
        lock.start();
        while (lock.elapsed() < 4000) {
            QCOMPARE(screenSaverState(), int(XCB_SCREENSAVER_STATE_OFF));
            QTest::qWait(100);
        }
        QVERIFY(finished(host));
        QTRY_COMPARE_WITH_TIMEOUT(screenSaverState(), int(XCB_SCREENSAVER_STATE_ON), 6000);
        X::run(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("off")});
    }
};

QTEST_MAIN(TestSessionInhibit)
#include "tst_sessioninhibit.moc"

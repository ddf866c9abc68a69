/*
 * Tests how the app's delegate decides what to show, what to ask and which lock to start. A test
 * sets fields in a Fakes, whose closures the delegate calls for trust, time and alert answers,
 * then requests a lock; the lock controller passes the request to its canStart gate, which either
 * asks the delegate or just records the mode. Time moves only when a test sets the fake clock and
 * calls permissionTick, so waits of two minutes run at once. The closures point into the Fakes, so
 * it has to be declared before the delegate and outlive it. The menu, tray icon and alerts are
 * real Qt objects, read back by the tests.
 */
#include "AppDelegate.h"
#include "Appearance.h"
#include "ButtonRoom.h"
#include "AppSettings.h"
#include "FakeEventTap.h"
#include "FeedServer.h"
#include "LockController.h"
#include "PermissionModel.h"
#include "RecordingUpdaterDialogs.h"
#include "UpdateController.h"
#include "WelcomeWindow.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QtTest>

// QtTest carries table values in QVariant, so both enums have to be known to the meta-type system
// before they can be columns.
Q_DECLARE_METATYPE(AppDelegate::LaunchAction)
Q_DECLARE_METATYPE(AppDelegate::KeyboardAloneAnswer)

// The delegate's decisions on fakes: a trust flag the test flips, a clock it sets, an
// alert answered by the test, and the lock controller's gate recording what would lock.
class TestAppDelegate : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

    // The delegate's surroundings as plain fields: some are answers it will get, others count what
    // it asked for. The closures made here capture `this`, so a Fakes must not be copied or moved
    // once its services are handed out.
    struct Fakes {
        bool trusted = false;
        bool withoutTap = false;
        // In seconds, the unit in which the wait for permission is measured.
        double now = 0;
        bool alertAnswer = true;
        int alertsShown = 0;
        int settingsOpened = 0;
        // Runs while the permission alert counts as open, before its answer is given, so a test
        // can make something happen in between.
        std::function<void()> duringAlert;
        // True by default, so a keyboard lock goes ahead without the offer to lock both; the tests
        // about that offer set it to false.
        bool keyboardAlone = true;
        AppDelegate::KeyboardAloneAnswer keyboardAloneAnswer = AppDelegate::KeyboardAloneAnswer::lockBoth;
        int keyboardAloneAlerts = 0;
        int keyboardAloneHelps = 0;
        QList<LockMode> lockRequests;
        FakeEventTaps taps;

        // The closures read the fields at each call, not when they are made, so a test can flip a
        // field after the delegate exists. The result is a value, and a test may replace single
        // entries before it builds the delegate.
        AppDelegate::Services services() {
            AppDelegate::Services s;
            s.isTrusted = [this] { return trusted; };
            s.clock = [this] { return now; };
            s.runPermissionAlert = [this] {
                ++alertsShown;
                // Calling an empty std::function throws, and most tests leave this one empty.
                if (duringAlert)
                    duringAlert();
                return alertAnswer;
            };
            s.openSystemSettings = [this] { ++settingsOpened; };
            s.locksKeyboardAlone = [this] { return keyboardAlone; };
            s.runKeyboardAloneAlert = [this] {
                ++keyboardAloneAlerts;
                return keyboardAloneAnswer;
            };
            s.openKeyboardAloneHelp = [this] { ++keyboardAloneHelps; };
            s.makeLockController = [this] {
                LockController::Services services;
                // Locks that do start run on fake taps kept in this struct, so no real input is
                // blocked while the tests run.
                services.makeTap = taps.factory();
                services.guardian = nullptr;
                return std::make_unique<LockController>(services);
            };
            s.makeUpdateController = [] { return std::make_unique<UpdateController>(); };
            s.withoutTap = [this] { return withoutTap; };
            return s;
        }

        // Lock requests stop at the gate: recorded, never started.
        void record(AppDelegate& delegate) {
            // Returning false refuses the lock, so the recorded list is the only trace a request
            // leaves.
            delegate.lock().canStart = [this](LockMode mode) {
                lockRequests.append(mode);
                return false;
            };
        }
    };

    // The gate the launch installs: every lock asks the delegate first.
    static void gate(AppDelegate& delegate) {
        // Tests that build a delegate without calling launch() have to install this themselves;
        // otherwise a lock request would not pass through mayStart.
        delegate.lock().canStart = [&delegate](LockMode mode) { return delegate.mayStart(mode); };
    }

    // Ticks once a second from just after `from` up to `to` inclusive.
    static void tickThrough(AppDelegate& delegate, Fakes& fakes, int from, int to) {
        // From 0 to 60 this sets the clock to 1, 2 and so on up to 60, with one tick for each. A
        // following call from 60 goes on at 61, so chained calls neither skip nor repeat a second.
        for (int second = from + 1; second <= to; ++second) {
            // The clock moves first, because the tick compares it with the start of the wait.
            fakes.now = second;
            delegate.permissionTick();
        }
    }

    // A separator becomes "-", so that order and grouping can be compared as one list.
    static QStringList titlesOf(const QMenu& menu) {
        QStringList titles;
        for (const QAction* action : menu.actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }

private slots:
    void initTestCase() {
        // The updater remembers its checks in the settings file: keep them out of the user's.
        QVERIFY(config_.isValid());
        // QtTest runs this function before the others, so the path is in place before a test
        // touches the settings or builds a delegate.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    void statusMenu_offersTheUpdateTheUpdaterAnnounced() {
        FeedServer server;
        // The feed offers version 2.0.0, build 20, against the 1.0.0, build 10, configured below,
        // so the updater has something newer to announce.
        server.serveJson("/feed.json", "{\"version\": \"2.0.0\", \"build\": \"20\", "
                                       "\"releasePage\": \"https://tidymote.io/releases/new\"}");
        QStringList shown;
        Fakes fakes;
        fakes.trusted = true;
        AppDelegate::Services services = fakes.services();
        // Only this service is replaced; the rest still come from the fakes. The closure holds
        // references to the server and the list, so both are declared before the delegate.
        services.makeUpdateController = [&server, &shown] {
            UpdaterConfiguration config = UpdateController::standardConfiguration();
            config.feedAddress = server.url("/feed.json");
            config.currentVersion = QStringLiteral("1.0.0");
            config.currentBuild = QStringLiteral("10");
            config.hasImmediateFocus = [] { return false; };
            return std::make_unique<UpdateController>(
                std::move(config), std::make_unique<RecordingUpdaterDialogs>(&shown));
        };
        AppDelegate delegate(services);
        delegate.updates().setAutomaticallyChecks(true);
        delegate.updates().start();
        // The feed is fetched over a local server while the event loop runs, so the version turns
        // up some time after start().
        QTRY_COMPARE_WITH_TIMEOUT(delegate.updates().availableVersion(),
                                  std::optional<QString>(QStringLiteral("2.0.0")), 15000);

        std::unique_ptr<QMenu> menu(delegate.makeStatusMenu());
        const QStringList titles = titlesOf(*menu);
        // Entries 0 to 2 are the locks, 3 is a separator, 4 the update and 5 the next separator.
        // The session is trusted, so no permission item shifts these places, and index 4 is the
        // one triggered below.
        QCOMPARE(titles.mid(3, 3),
                 (QStringList{"-", QStringLiteral("Update to 2.0.0\u2026"), "-"}));
        // Choosing it leads to the updater's own dialog for that update, without a new fetch.
        menu->actions()[4]->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(QStringLiteral("update")), 15000);
        // Still one request after the dialog came up: it was built from the answer already
        // fetched.
        QCOMPARE(server.requests().size(), 1);
    }

    // Trays that draw the menu themselves draw every separator they are given: the
    // optional group, when empty, leaves one separator, not two.
    void statusMenu_listsItemsInOrder_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QStringList>("items");
        // The trusted menu has these four entries and the four of `rest`, eight in all; without
        // trust the permission item and its own separator make it ten.
        const QStringList locks{"Lock keyboard", "Lock keyboard and trackpad", "Clean screen", "-"};
        const QStringList rest{"Settings…", "Check for Updates…", "-", "Quit Tidymote"};
        QTest::newRow("trusted: one separator after the locks") << true << locks + rest;
        QTest::newRow("not trusted: the permission item in a group of its own")
            << false << locks + QStringList{"Allow Input Access…", "-"} + rest;
    }
    void statusMenu_listsItemsInOrder() {
        QFETCH(bool, trusted);
        QFETCH(QStringList, items);
        Fakes fakes;
        fakes.trusted = trusted;
        AppDelegate delegate(fakes.services());
        std::unique_ptr<QMenu> menu(delegate.makeStatusMenu());
        QStringList titles;
        for (const QAction* action : menu->actions())
            titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(titles, items);

        const QList<QAction*> actions = menu->actions();
        // Each lock item carries the raw name of its mode, the same names that
        // LockMode::fromRawValue takes in the tests below.
        QCOMPARE(actions[0]->data().toString(), QStringLiteral("keyboard"));
        QCOMPARE(actions[1]->data().toString(), QStringLiteral("keyboardAndTrackpad"));
        QCOMPARE(actions[2]->data().toString(), QStringLiteral("screen"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!actions[i]->icon().isNull());
        const auto byTitle = [&](const QString& title) {
            for (QAction* action : actions)
                if (action->text() == title)
                    return action;
            // The cast gives this return the same type as the one in the loop, which the lambda's
            // deduced return type requires. The list comparison above has already shown that both
            // titles looked up exist, so the result is used without a null check.
            return static_cast<QAction*>(nullptr);
        };
        QCOMPARE(byTitle("Settings…")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QCOMPARE(byTitle("Quit Tidymote")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    }

    void statusMenu_lockItemRequestsItsMode() {
        Fakes fakes;
        fakes.trusted = true;
        AppDelegate delegate(fakes.services());
        fakes.record(delegate);
        std::unique_ptr<QMenu> menu(delegate.makeStatusMenu());
        menu->actions()[2]->trigger();
        // Polled, so the test holds whether the item asks for its lock at once or through the
        // event loop.
        QTRY_COMPARE(fakes.lockRequests, QList<LockMode>{LockMode::screen});
    }

    // Every start and end of a lock sets the tray icon's image: each image is drawn once,
    // then handed over again rather than drawn anew.
    void trayIcon_reusesItsImagesAcrossLocks() {
        Fakes fakes;
        fakes.trusted = true;
        AppDelegate::Services services = fakes.services();
        // With the welcome marked as shown, trust given and --no-lock passed, the launch action is
        // `nothing`, so the icon starts in its unlocked state and the loop below makes the only
        // locks.
        services.arguments = {QStringLiteral("tidymote"), QStringLiteral("--no-lock")};
        AppSettings::store().setBool(AppSettings::Key::welcomeShown, true);
        AppDelegate delegate(services);
        delegate.launch();
        QVERIFY(delegate.trayIcon() != nullptr);
        // A QIcon's cache key stays the same across copies and differs for an icon built anew, so
        // equal keys mean that the same image was handed over again.
        const qint64 unlocked = delegate.trayIcon()->icon().cacheKey();
        qint64 locked = 0;
        for (int cycle = 0; cycle < 3; ++cycle) {
            delegate.lock().lock(LockMode::keyboard);
            QVERIFY(delegate.lock().isLocked());
            const qint64 shown = delegate.trayIcon()->icon().cacheKey();
            QVERIFY(shown != unlocked);
            // The first cycle sets the reference and so compares with itself; the second and third
            // are the ones that show reuse.
            if (cycle == 0)
                locked = shown;
            QCOMPARE(shown, locked);
            // Ending the lock has to bring back the very image seen before the first lock, not one
            // that merely looks like it.
            delegate.lock().finish("unlocked");
            QCOMPARE(delegate.trayIcon()->icon().cacheKey(), unlocked);
        }
    }

    void launchAction_followsTheTable_data() {
        using A = AppDelegate::LaunchAction;
        QTest::addColumn<bool>("welcomeShown");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("launchedByURL");
        QTest::addColumn<bool>("noLock");
        QTest::addColumn<A>("action");
        // The rows show an order of precedence. A welcome not yet shown wins over everything, even
        // over a URL and --no-lock together; missing trust comes next and also shows the welcome;
        // then either a URL or --no-lock is enough for `nothing`. Only when all four are out of
        // the way does the launch lock.
        QTest::newRow("first launch, trusted") << false << true << false << false << A::showWelcome;
        QTest::newRow("first launch by URL with --no-lock")
            << false << true << true << true << A::showWelcome;
        QTest::newRow("first launch, not trusted") << false << false << false << false << A::showWelcome;
        QTest::newRow("later launch, not trusted") << true << false << false << false << A::showWelcome;
        QTest::newRow("later launch, not trusted, by URL") << true << false << true << false << A::showWelcome;
        QTest::newRow("launched by URL") << true << true << true << false << A::nothing;
        QTest::newRow("launched by URL with --no-lock") << true << true << true << true << A::nothing;
        QTest::newRow("--no-lock") << true << true << false << true << A::nothing;
        QTest::newRow("plain later launch locks") << true << true << false << false << A::lock;
    }
    void launchAction_followsTheTable() {
        QFETCH(bool, welcomeShown);
        QFETCH(bool, trusted);
        QFETCH(bool, launchedByURL);
        QFETCH(bool, noLock);
        QFETCH(AppDelegate::LaunchAction, action);
        QCOMPARE(AppDelegate::launchAction(welcomeShown, trusted, launchedByURL, noLock), action);
    }

    void mayStart_asksForPermissionOnlyWhenNeeded_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("withoutTap");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("trusted") << true << false << true;
        QTest::newRow("not trusted") << false << false << false;
        // Without a tap no permission is needed, so this mode alone lets the lock start and no
        // alert appears.
        QTest::newRow("not trusted, no-tap mode") << false << true << true;
        QTest::newRow("trusted, no-tap mode") << true << true << true;
    }
    void mayStart_asksForPermissionOnlyWhenNeeded() {
        QFETCH(bool, trusted);
        QFETCH(bool, withoutTap);
        QFETCH(bool, allowed);
        Fakes fakes;
        fakes.trusted = trusted;
        fakes.withoutTap = withoutTap;
        // The alert, where it appears, is cancelled. That is why the refused row expects one alert
        // but no settings page and no wait left behind.
        fakes.alertAnswer = false;
        AppDelegate delegate(fakes.services());
        QCOMPARE(delegate.mayStart(LockMode::screen), allowed);
        QCOMPARE(fakes.alertsShown, allowed ? 0 : 1);
        QCOMPARE(fakes.settingsOpened, 0);
        QVERIFY(!delegate.isWaitingForPermission());
    }

    void mayStart_hidesTheWelcomeWindow() {
        Fakes fakes;
        fakes.trusted = true;
        AppDelegate delegate(fakes.services());
        delegate.showWelcome();
        QVERIFY(delegate.welcome()->window()->isVisible());
        // mayStart does more than answer: allowing a lock also hides the welcome window, so
        // calling it just to find out has a visible effect.
        QVERIFY(delegate.mayStart(LockMode::keyboard));
        QVERIFY(!delegate.welcome()->window()->isVisible());
    }

    void permissionPoll_startsTheLockOnceGranted_data() {
        QTest::addColumn<int>("grantedAt");
        QTest::addColumn<bool>("locks");
        QTest::newRow("granted at 5 s") << 5 << true;
        // The limit is inclusive: a grant seen exactly 120 seconds after the request still locks,
        // and one at 130 comes too late.
        QTest::newRow("granted at 120 s") << 120 << true;
        QTest::newRow("granted at 130 s") << 130 << false;
    }
    void permissionPoll_startsTheLockOnceGranted() {
        QFETCH(int, grantedAt);
        QFETCH(bool, locks);
        Fakes fakes;
        // Starting at 1000 rather than 0 shows that the limit counts from the request: the 120 row
        // is granted at clock 1120.
        fakes.now = 1000;
        AppDelegate delegate(fakes.services());
        gate(delegate);
        // The request runs through the gate into the alert, which is accepted: the settings open
        // and the wait begins, but this request itself is refused. The lock comes later, from a
        // tick.
        delegate.lock().lock(LockMode::screen);
        QVERIFY(!delegate.lock().isLocked());
        QCOMPARE(fakes.alertsShown, 1);
        QCOMPARE(fakes.settingsOpened, 1);
        QVERIFY(delegate.isWaitingForPermission());

        // Stops one second before the grant: for 5 that is 1004, after four ticks without trust.
        // For 130 it is 1129, by which time the wait has run out.
        tickThrough(delegate, fakes, 1000, 1000 + grantedAt - 1);
        QVERIFY(!delegate.lock().isLocked());
        fakes.trusted = true;
        fakes.now = 1000 + grantedAt;
        delegate.permissionTick();
        QCOMPARE(delegate.lock().isLocked(), locks);
        if (locks)
            QCOMPARE(delegate.lock().session()->mode, LockMode::screen);
        // The wait is over in every row, either because it was met or because it expired.
        QVERIFY(!delegate.isWaitingForPermission());
        // Seen at the grant, or only at the next refresh point.
        QCOMPARE(delegate.permission().granted(), locks);
        delegate.lock().finish("unlocked");
    }

    void permissionPoll_newestRequestReplacesTheWait() {
        Fakes fakes;
        AppDelegate delegate(fakes.services());
        gate(delegate);
        // This wait starts at clock 0 and would end at 120. The next request at 100 starts a new
        // one that lasts until 220.
        delegate.lock().lock(LockMode::keyboard);
        tickThrough(delegate, fakes, 0, 100);
        delegate.lock().lock(LockMode::screen);
        QCOMPARE(fakes.alertsShown, 2);
        // Past the first wait's limit, within the second's.
        tickThrough(delegate, fakes, 100, 200);
        QVERIFY(delegate.isWaitingForPermission());
        // The grant is seen at 201, which is 101 seconds into the second wait and 81 past the end
        // of the first, and the newer mode is the one that locks.
        fakes.trusted = true;
        tickThrough(delegate, fakes, 200, 201);
        QVERIFY(delegate.lock().isLocked());
        QCOMPARE(delegate.lock().session()->mode, LockMode::screen);
        delegate.lock().finish("unlocked");
    }

    void permissionPoll_cancelledRequestLeavesTheEarlierWait() {
        Fakes fakes;
        AppDelegate delegate(fakes.services());
        gate(delegate);
        delegate.lock().lock(LockMode::keyboard);
        tickThrough(delegate, fakes, 0, 60);
        // From here on the alert is cancelled. The count of opened settings stays at 1, left from
        // the first request.
        fakes.alertAnswer = false;
        delegate.lock().lock(LockMode::screen);
        QCOMPARE(fakes.alertsShown, 2);
        QCOMPARE(fakes.settingsOpened, 1);
        // The earlier wait keeps its mode and its own limit, counted from its own start.
        tickThrough(delegate, fakes, 60, 119);
        // The grant is seen at second 120, the last one that the first wait allows. The keyboard
        // locks, not the screen whose request was cancelled.
        fakes.trusted = true;
        tickThrough(delegate, fakes, 119, 120);
        QVERIFY(delegate.lock().isLocked());
        QCOMPARE(delegate.lock().session()->mode, LockMode::keyboard);
        delegate.lock().finish("unlocked");
    }

    void requestWhileAlertOpen_joinsThatAlert() {
        Fakes fakes;
        AppDelegate delegate(fakes.services());
        gate(delegate);
        fakes.duringAlert = [&] {
            fakes.duringAlert = nullptr;
            delegate.lock().lock(LockMode::screen);
        };
        // This call opens the alert, and the screen request comes from inside it. The nested
        // request must add neither a second alert nor a second trip to the settings, yet its mode
        // replaces the keyboard in the wait that follows.
        delegate.lock().lock(LockMode::keyboard);
        QCOMPARE(fakes.alertsShown, 1);
        QCOMPARE(fakes.settingsOpened, 1);
        fakes.trusted = true;
        tickThrough(delegate, fakes, 0, 1);
        QVERIFY(delegate.lock().isLocked());
        QCOMPARE(delegate.lock().session()->mode, LockMode::screen);
        delegate.lock().finish("unlocked");
    }

    // Where the keyboard cannot be locked alone, a keyboard lock offers the keyboard and
    // the trackpad together; other locks go ahead as asked.
    void keyboardLock_whereOnlyBothCanBeLocked_data() {
        using Answer = AppDelegate::KeyboardAloneAnswer;
        QTest::addColumn<bool>("keyboardAlone");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<QString>("started"); // empty: none
        QTest::addColumn<int>("helps");
        // The answer is lockBoth here although no alert is expected, so an offer made by mistake
        // would show up as a different lock.
        QTest::newRow("the keyboard alone where it can be")
            << true << "keyboard" << Answer::lockBoth << 0 << "keyboard" << 0;
        QTest::newRow("offered both, taken") << false << "keyboard" << Answer::lockBoth << 1 << "keyboardAndTrackpad" << 0;
        QTest::newRow("offered both, cancelled") << false << "keyboard" << Answer::cancel << 1 << "" << 0;
        QTest::newRow("offered both, shown how to lock it alone")
            << false << "keyboard" << Answer::showHow << 1 << "" << 1;
        QTest::newRow("the screen lock goes ahead") << false << "screen" << Answer::lockBoth << 0 << "screen" << 0;
    }
    void keyboardLock_whereOnlyBothCanBeLocked() {
        QFETCH(bool, keyboardAlone);
        QFETCH(QString, requested);
        QFETCH(AppDelegate::KeyboardAloneAnswer, answer);
        QFETCH(int, alerts);
        QFETCH(QString, started);
        QFETCH(int, helps);
        Fakes fakes;
        fakes.trusted = true;
        fakes.keyboardAlone = keyboardAlone;
        fakes.keyboardAloneAnswer = answer;
        AppDelegate delegate(fakes.services());
        gate(delegate);

        // fromRawValue gives an optional that is read without a check, so the names in the table
        // have to be valid modes.
        delegate.lock().lock(*LockMode::fromRawValue(requested.toStdString()));
        // Lets anything the request put in the event queue run before the results are read.
        QCoreApplication::processEvents();
        QCOMPARE(fakes.keyboardAloneAlerts, alerts);
        QCOMPARE(fakes.keyboardAloneHelps, helps);
        QCOMPARE(fakes.alertsShown, 0);
        // An empty name means that no lock may run, and then there is no session to read the mode
        // from.
        QCOMPARE(delegate.lock().isLocked(), !started.isEmpty());
        if (!started.isEmpty())
            QCOMPARE(QString::fromUtf8(delegate.lock().session()->mode.rawValue().data()), started);
        delegate.lock().finish("unlocked");
    }

    // Where the session takes a moment to say what it can lock (GNOME's shell, asked
    // whether it runs Tidymote's extension), a request waits for the answer, asking the
    // user nothing meanwhile, then goes ahead as the answer allows.
    void lockRequest_waitsForTheSessionsAnswer_data() {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("keyboardAlone");
        QTest::addColumn<int>("alerts");
        QTest::addColumn<QString>("started");
        QTest::newRow("keyboard, which the answer allows") << "keyboard" << true << 0 << "keyboard";
        QTest::newRow("keyboard, which it does not") << "keyboard" << false << 1 << "keyboardAndTrackpad";
        QTest::newRow("screen") << "screen" << false << 0 << "screen";
    }
    void lockRequest_waitsForTheSessionsAnswer() {
        QFETCH(QString, requested);
        QFETCH(bool, keyboardAlone);
        QFETCH(int, alerts);
        QFETCH(QString, started);
        Fakes fakes;
        fakes.trusted = true;
        // Until the answer arrives the fake says no. A keyboard request that did not wait would
        // raise the offer at once, and the count of alerts below would not be zero.
        fakes.keyboardAlone = false;
        bool known = false;
        std::function<void()> answered;
        AppDelegate::Services services = fakes.services();
        // Returning true means that the answer is still to come and that the callback was kept for
        // later; false means it is known and the caller can go on by itself. The locals captured
        // here are declared before the delegate, so they outlive it.
        services.whenTrustKnown = [&](QObject*, std::function<void()> then) {
            if (known)
                return false;
            answered = std::move(then);
            return true;
        };
        AppDelegate delegate(services);
        gate(delegate);

        delegate.lock().lock(*LockMode::fromRawValue(requested.toStdString()));
        QCoreApplication::processEvents();
        // This holds for the screen row too: every kind of lock waits, even one whose outcome does
        // not depend on the answer.
        QVERIFY(!delegate.lock().isLocked());
        QCOMPARE(fakes.keyboardAloneAlerts + fakes.alertsShown, 0);
        QVERIFY(answered);

        // Both values change before the callback runs, so a request that asks again finds the
        // answer ready instead of waiting once more.
        known = true;
        fakes.keyboardAlone = keyboardAlone;
        answered();
        QCoreApplication::processEvents();
        QCOMPARE(fakes.keyboardAloneAlerts, alerts);
        QCOMPARE(fakes.alertsShown, 0);
        QVERIFY(delegate.lock().isLocked());
        QCOMPARE(QString::fromUtf8(delegate.lock().session()->mode.rawValue().data()), started);
        delegate.lock().finish("unlocked");
    }

    void keyboardAloneAlert_saysWhyAndOffersBoth() {
        Appearance::installStyle();
        const std::unique_ptr<QMessageBox> alert = AppDelegate::makeKeyboardAloneAlert();
        alert->show();
        QVERIFY(QTest::qWaitForWindowExposed(alert.get()));
        // QMessageBox gives its inner labels these object names. They are not part of its
        // interface, so the null checks turn a changed name into a plain failure instead of a
        // crash.
        auto* message = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(message != nullptr);
        QCOMPARE(message->text(), QStringLiteral("GNOME can't lock the keyboard alone"));
        auto* informative = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(informative != nullptr);
        QCOMPARE(informative->text(),
                 QStringLiteral("Without its GNOME Shell extension, Tidymote can lock the keyboard only "
                                "together with the trackpad and mouse. Unlock stays on screen for you to "
                                "press and hold."));
        QCOMPARE(alert->defaultButton()->text(), QStringLiteral("Lock Keyboard and Trackpad"));
        QStringList answers;
        for (QAbstractButton* button : alert->buttons())
            answers << button->text();
        // The platform decides the order of the buttons, so they are sorted before the comparison.
        answers.sort();
        QCOMPARE(answers, (QStringList{"Cancel", "Lock Keyboard and Trackpad", "Show &How"}));
        verifyRoomyButtons(alert.get());

        // Each button gives its own answer, and every one of them closes the alert.
        using Answer = AppDelegate::KeyboardAloneAnswer;
        const QMap<QString, Answer> answerFor{{QStringLiteral("Lock Keyboard and Trackpad"), Answer::lockBoth},
                                              {QStringLiteral("Show &How"), Answer::showHow},
                                              {QStringLiteral("Cancel"), Answer::cancel}};
        // Clicking closes the box, so each answer gets a new one.
        for (auto expected = answerFor.cbegin(); expected != answerFor.cend(); ++expected) {
            const std::unique_ptr<QMessageBox> box = AppDelegate::makeKeyboardAloneAlert();
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box.get()));
            for (QAbstractButton* button : box->buttons()) {
                // The text includes the & that marks the shortcut letter, so the keys of the map
                // have to include it as well.
                if (button->text() == expected.key())
                    button->click();
            }
            QTRY_VERIFY(!box->isVisible());
            // The answer is read from the box after it has closed, so it has to remember which
            // button was clicked.
            QCOMPARE(AppDelegate::keyboardAloneAnswer(*box), expected.value());
        }
    }

    void permissionAlert_boldMessageOverThreeLinesAtMost_data() {
        QTest::addColumn<SessionKind>("session");
        QTest::addColumn<QString>("start");
        QTest::newRow("X11") << SessionKind::x11 << "Linux only lets an app block keys and clicks in an X11 session.";
        QTest::newRow("GNOME") << SessionKind::gnome
                               << "GNOME asks once whether Tidymote may block keys and shortcuts. Allow it "
                                  "in the dialog, or turn it on in Settings > Apps > Tidymote, and Tidymote "
                                  "will lock as soon as you do.";
        QTest::newRow("another Wayland desktop")
            << SessionKind::wayland
            << "This desktop doesn't let apps block keys and clicks. Log in to an X11 session, KDE "
               "Plasma or sway, and Tidymote will lock there.";
    }
    void permissionAlert_boldMessageOverThreeLinesAtMost() {
        QFETCH(SessionKind, session);
        // Only the beginning of the text is compared; the label may go on after it.
        QFETCH(QString, start);
        Appearance::installStyle();  // as the app does at launch
        const std::unique_ptr<QMessageBox> alert = AppDelegate::makePermissionAlert(session);
        alert->show();
        QVERIFY(QTest::qWaitForWindowExposed(alert.get()));

        auto* message = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(message != nullptr);
        QCOMPARE(message->text(), QStringLiteral("Tidymote needs input access"));
        QVERIFY(message->font().bold());
        auto* informative = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(informative != nullptr);
        QVERIFY2(informative->text().startsWith(start), qPrintable(informative->text()));
        // Laid out as the label lays it out, at its width.
        const QFontMetrics metrics = informative->fontMetrics();
        // The height of 1 << 20 is just room enough for any text, so the result depends on the
        // width and the word wrap alone.
        const QRect text = metrics.boundingRect(QRect(0, 0, informative->contentsRect().width(), 1 << 20),
                                                Qt::TextWordWrap, informative->text());
        // With a line spacing of 17, a text 51 high counts as three lines and passes, while one 68
        // high counts as four and fails.
        const int lines = text.height() / metrics.lineSpacing();
        QVERIFY2(lines <= 3, qPrintable(QStringLiteral("%1 lines").arg(lines)));
        // Few lines are not enough: the label also has to be tall enough to show them all.
        QVERIFY(informative->contentsRect().height() >= text.height());

        QCOMPARE(alert->defaultButton()->text(), PermissionModel::settingsActionTitle());
        QStringList answers;
        for (QAbstractButton* button : alert->buttons()) {
            answers << button->text();
            // The style can put icons on standard buttons; these have to show their text alone.
            QVERIFY(button->icon().isNull());
        }
        answers.sort();
        QCOMPARE(answers, (QStringList{"Cancel", PermissionModel::settingsActionTitle()}));
        verifyRoomyButtons(alert.get());
    }
};

QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"

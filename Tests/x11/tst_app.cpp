#include "AppProcess.h"
#include "SessionStandIns.h"
#include "Symbols.h"
#include "SettingsStore.h"
#include "WindowSystem.h"
#include "Witness.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <vector>

// The whole app, as its user meets it: the real binary in the private X session, driven
// by URLs, a second process, the tray icon and signals, with a witness window to show
// whether typed keys got through.
class TestApp : public QObject {
    Q_OBJECT

    // One witness on each monitor: the left one takes the typing, and the two of them
    // give the screenshots something that is not black until a blackout covers it.
    static constexpr QRect witnessArea{100, 100, 1000, 400};
    static constexpr QRect rightWitnessArea{1380, 100, 1000, 400};

    static void store(AppProcess& app, bool welcomeShown, const QString& openMode = {}) {
        SettingsStore defaults(app.settingsPath());
        defaults.setBool("welcome.shown", welcomeShown);
        if (!openMode.isEmpty())
            defaults.setString("lock.openMode", openMode);
    }

    // Types into the witness and answers whether the keys arrived.
    static bool keysReachWitness(Witness& witness) {
        witness.reset();
        // A corner of the witness, clear of the app's alerts and windows in the middle.
        const QPoint corner = witness.geometry().topRight() + QPoint(-40, 40);
        X::xdotool({"mousemove", QString::number(corner.x()), QString::number(corner.y()),
                    "click", "1"});
        X::xdotool({"type", "--delay", "1", "wipe"});
        return AppProcess::waitFor([&] { return witness.keyPresses() >= 4; }, 5'000);
    }
    static bool keysSwallowed(Witness& witness) {
        witness.reset();
        X::xdotool({"type", "--delay", "1", "wipe"});
        // Nothing may arrive; give the keys ample time to have leaked.
        QTest::qWait(500);
        return witness.keyPresses() == 0;
    }

    static bool isBlack(const QImage& image, QPoint point) {
        return image.pixelColor(point) == QColor(Qt::black);
    }
    // Both witnesses' middles, one per monitor, are black.
    static bool bothMonitorsBlack(const Witness& left, const Witness& right) {
        const QImage shot = X::screenshot();
        return isBlack(shot, left.center()) && isBlack(shot, right.center());
    }
    static bool startWitnesses(Witness& left, Witness& right) {
        return left.start(witnessArea) && right.start(rightWitnessArea)
            && !bothMonitorsBlack(left, right);
    }

    // The tray icon: the smallest visible window of the app, docked in the panel.
    static QString trayIcon(const AppProcess& app) {
        QString found;
        AppProcess::waitFor([&] {
            for (const QString& window : X::windows(app.pid())) {
                const QRect r = X::geometry(window);
                if (r.width() > 0 && r.width() <= 64 && r.height() <= 64)
                    found = window;
            }
            return !found.isEmpty();
        }, 30'000);
        return found;
    }

    // `count` windows of the app named like `name` (a regular expression), not counting
    // the tray icon.
    static bool showsWindow(const AppProcess& app, const QString& name, int count = 1) {
        return AppProcess::waitFor([&] {
            int found = 0;
            for (const QString& window : X::windows(app.pid(), name))
                found += X::geometry(window).height() > 64;
            return found >= count;
        }, 30'000);
    }

    static void clickAt(QPoint point, int button = 1) {
        X::xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()),
                    "click", QString::number(button)});
    }

    // Opens the status menu with a click of `button` on the tray icon; true once it is on
    // screen.
    static bool openStatusMenu(const AppProcess& app, int button = 1) {
        const QString icon = trayIcon(app);
        if (icon.isEmpty())
            return false;
        clickAt(X::geometry(icon).center(), button);
        return AppProcess::waitFor([&] {
            for (const QString& window : X::windows(app.pid()))
                if (X::geometry(window).height() > 100)
                    return true;
            return false;
        }, 20'000);
    }

    // How closely the dark pixels of `shown` cover the symbol `name` drawn at its size.
    static double likeness(const QImage& shown, const QString& name) {
        const QImage symbol =
            Symbols::pixmap(name, shown.width(), Qt::black).toImage().scaled(shown.size());
        int both = 0, either = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const bool ink = qGray(shown.pixel(x, y)) < 96;
                const bool drawn = qAlpha(symbol.pixel(x, y)) > 128;
                both += ink && drawn;
                either += ink || drawn;
            }
        }
        return either == 0 ? 0 : double(both) / either;
    }

    // Relative luminance and contrast ratio as WCAG 2 defines them.
    static double luminance(const QColor& color) {
        auto linear = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
             + 0.0722 * linear(color.blueF());
    }
    static double contrast(const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // The symbol `name` as the tray shows it in `shot`: the median colour of the pixels
    // its drawing fully covers, and of the pixels it leaves clear with a pixel to spare
    // (the panel behind it).
    struct ShownSymbol {
        QColor ink;
        QColor panel;
        qsizetype inkPixels = 0;
    };
    static ShownSymbol shownSymbol(const QImage& shot, const QString& name) {
        const QImage drawing =
            Symbols::pixmap(name, shot.width(), Qt::black).toImage().scaled(shot.size());
        auto coverage = [&](int x, int y) {
            return drawing.rect().contains(x, y) ? qAlpha(drawing.pixel(x, y)) : 0;
        };
        std::vector<QColor> ink, panel;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                int near = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        near = std::max(near, coverage(x + dx, y + dy));
                if (coverage(x, y) >= 250)
                    ink.push_back(shot.pixelColor(x, y));
                else if (near == 0)
                    panel.push_back(shot.pixelColor(x, y));
            }
        }
        auto median = [](std::vector<QColor>& colors) {
            if (colors.empty())
                return QColor();
            const auto middle = colors.begin() + std::ptrdiff_t(colors.size() / 2);
            const auto darker = [](const QColor& a, const QColor& b) {
                return luminance(a) < luminance(b);
            };
            std::nth_element(colors.begin(), middle, colors.end(), darker);
            return *middle;
        };
        return {median(ink), median(panel), qsizetype(ink.size())};
    }

    // Switches the session's icewm to `theme` (a file under /usr/share/icewm/themes) for
    // as long as it lives, and back to the default theme after.
    class IcewmTheme {
    public:
        explicit IcewmTheme(const QString& theme) { ready_ = use(theme); }
        ~IcewmTheme() { use({}); }
        bool ready() const { return ready_; }

    private:
        // Restarts icewm with the theme, and waits for the new tray to take over.
        static bool use(const QString& theme) {
            const QString folder = QDir::homePath() + "/.icewm";
            QFile file(folder + "/theme");
            if (theme.isEmpty()) {
                file.remove();
            } else {
                QDir().mkpath(folder);
                if (!file.open(QIODevice::WriteOnly))
                    return false;
                file.write("Theme=\"" + theme.toUtf8() + "\"\n");
                file.close();
            }
            const quint32 before = WindowSystem::systemTray();
            X::run("icesh", {"restart"});
            return AppProcess::waitFor([&] {
                const quint32 tray = WindowSystem::systemTray();
                return tray != 0 && tray != before;
            }, 20'000);
        }
        bool ready_ = false;
    };

private slots:
    void firstLaunch_showsWelcomeAndStoresFlag_data() {
        QTest::addColumn<QByteArray>("garbage");
        QTest::newRow("settings") << QByteArray();
        // Noise the settings layer would otherwise rewrite as hundreds of escaped keys.
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("a file that is not settings") << noise;
    }
    void firstLaunch_showsWelcomeAndStoresFlag() {
        QFETCH(QByteArray, garbage);
        AppProcess app;
        if (garbage.isEmpty()) {
            store(app, false, "screen");
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(app.settingsPath()).path()));
            QFile file(app.settingsPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(garbage), garbage.size());
        }
        app.start({});
        QVERIFY(showsWindow(app, "^Tidymote$"));
        QVERIFY(SettingsStore(app.settingsPath()).boolean("welcome.shown"));
        QCOMPARE(app.count("blocking input"), 0);
        if (garbage.isEmpty())
            return;
        // The user's bytes are kept whole beside the new file, which is settings again.
        QFile kept(app.settingsPath() + ".unreadable");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
        QSettings stored(app.settingsPath(), QSettings::IniFormat);
        QCOMPARE(stored.status(), QSettings::NoError);
        QVERIFY2(stored.allKeys().contains("welcome.shown") && stored.allKeys().size() < 5,
                 qPrintable(stored.allKeys().join(' ')));
        QVERIFY(app.waitForLog("settings file could not be read as settings"));
        QCOMPARE(app.count("settings file could not be read"), 1);
    }

    void laterLaunch_locksInOpeningMode_coveringBothMonitors() {
        Witness witness, right;
        QVERIFY(startWitnesses(witness, right));
        AppProcess app;
        store(app, true, "screen");
        app.start({});
        QVERIFY(app.waitForLog("blocking input: screen"));
        QVERIFY(AppProcess::waitFor([&] { return bothMonitorsBlack(witness, right); }, 20'000));
        QVERIFY(keysSwallowed(witness));
    }

    void noLockArgument_startsNoLock() {
        Witness witness;
        QVERIFY(witness.start(witnessArea));
        AppProcess app;
        store(app, true, "keyboard");
        app.start({"--no-lock"});
        QVERIFY(!trayIcon(app).isEmpty());
        QVERIFY(keysReachWitness(witness));
        QCOMPARE(app.count("blocking input"), 0);
    }

    void urlLaunch_locksOnlyThatMode() {
        AppProcess app;
        store(app, true, "screen");
        app.start({"tidymote://lock/keyboard"});
        QVERIFY(app.waitForLog("blocking input: keyboard"));
        QVERIFY(app.log().contains("url command: [\"lock\", \"keyboard\"]"));
        QTest::qWait(300);
        QCOMPARE(app.count("blocking input"), 1);
    }

    void urlDuringKeyboardLock_switchesToScreen() {
        Witness witness, right;
        QVERIFY(startWitnesses(witness, right));
        AppProcess app;
        store(app, true, "keyboard");
        app.start({});
        QVERIFY(app.waitForLog("blocking input: keyboard"));
        QCOMPARE(app.runSecond({"tidymote://lock/screen"}), 0);
        QVERIFY(app.waitForLog("lock finished: switching mode"));
        QVERIFY(app.waitForLog("blocking input: screen"));
        QVERIFY(AppProcess::waitFor([&] { return bothMonitorsBlack(witness, right); }, 20'000));
    }

    // A second process hands its request over before it needs a display: from a terminal
    // without one, or a link opened by a program that has none.
    void secondProcessWithoutDisplay_handsOver() {
        AppProcess app;
        store(app, true);
        app.start({"--no-lock"});
        QVERIFY(app.waitUntilRunning());
        QByteArray errors;
        QCOMPARE(app.runSecond({"tidymote://lock/keyboard"}, &errors, {"DISPLAY", "WAYLAND_DISPLAY"}), 0);
        QCOMPARE(errors, QByteArray());
        QVERIFY(app.waitForLog("blocking input: keyboard"));
    }

    void settingsUrl_opensSettings() {
        AppProcess app;
        store(app, true);
        app.start({"--no-lock"});
        QVERIFY(app.waitUntilRunning());
        QCOMPARE(app.runSecond({"tidymote://settings"}), 0);
        QVERIFY(showsWindow(app, "General|Settings"));
        QCOMPARE(app.count("blocking input"), 0);
    }

    void reopen_locksInOpeningMode() {
        AppProcess app;
        store(app, true, "keyboardAndTrackpad");
        app.start({"--no-lock"});
        QVERIFY(app.waitUntilRunning());
        QByteArray errors;
        QCOMPARE(app.runSecond({}, &errors), 0);
        QCOMPARE(errors, QByteArray());
        QVERIFY(app.waitForLog("blocking input: keyboardAndTrackpad"));
    }

    void trayClick_opensMenu_cleanScreenLocks_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("left click") << 1;
        QTest::newRow("right click") << 3;
    }
    void trayClick_opensMenu_cleanScreenLocks() {
        QFETCH(int, button);
        AppProcess app;
        store(app, true);
        app.start({"--no-lock"});
        QVERIFY(openStatusMenu(app, button));
        // The third item, "Clean screen".
        X::xdotool({"key", "Down", "Down", "Down", "Return"});
        QVERIFY(app.waitForLog("blocking input: screen"));
    }

    void trayIcon_followsLock_andClickEndsIt() {
        Witness witness;
        QVERIFY(witness.start(witnessArea));
        AppProcess app;
        store(app, true);
        app.start({"--no-lock"});
        const QString icon = trayIcon(app);
        QVERIFY(!icon.isEmpty());
        QImage unlocked;
        QVERIFY(AppProcess::waitFor([&] {
            unlocked = X::screenshot(icon);
            return !unlocked.isNull() && likeness(unlocked, "keyboard") > likeness(unlocked, "lock.fill");
        }, 20'000));

        QCOMPARE(app.runSecond({"tidymote://lock/keyboard"}), 0);
        QVERIFY(app.waitForLog("blocking input: keyboard"));
        QVERIFY(AppProcess::waitFor([&] {
            const QImage shown = X::screenshot(icon);
            return likeness(shown, "lock.fill") > likeness(shown, "keyboard");
        }, 20'000));

        clickAt(X::geometry(icon).center());
        QVERIFY(app.waitForLog("lock finished: unlocked"));
        QVERIFY(AppProcess::waitFor([&] { return X::screenshot(icon) == unlocked; }, 20'000));
        QVERIFY(keysReachWitness(witness));
        // The click ended the lock and opened nothing.
        QTest::qWait(300);
        for (const QString& window : X::windows(app.pid()))
            QVERIFY(X::geometry(window).height() <= 64);
    }

    // The symbol reads on light and dark panels alike, and takes the tray's own colour
    // where the tray publishes one.
    void trayIcon_readsOnThePanel_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("trayColors"); // _NET_SYSTEM_TRAY_COLORS, or empty
        QTest::addColumn<bool>("openingScreenLock");
        QTest::addColumn<QColor>("expectedInk"); // invalid: any colour that reads
        QTest::newRow("light panel") << "icedesert/default.theme" << QString() << false << QColor();
        QTest::newRow("dark panel") << "NanoBlue/default.theme" << QString() << false << QColor();
        QTest::newRow("dark panel, tray asks for orange")
            << "NanoBlue/default.theme"
            << "65535,32896,0, 65535,0,0, 65535,65535,0, 0,65535,0" << false << QColor(255, 128, 0);
        // The icon docks while the opening lock's blackout covers the panel.
        QTest::newRow("light panel, after an opening screen lock")
            << "icedesert/default.theme" << QString() << true << QColor();
    }
    void trayIcon_readsOnThePanel() {
        QFETCH(QString, theme);
        QFETCH(QString, trayColors);
        QFETCH(bool, openingScreenLock);
        QFETCH(QColor, expectedInk);
        const IcewmTheme panel(theme);
        QVERIFY(panel.ready());
        if (!trayColors.isEmpty()) {
            const QString tray = QString::number(WindowSystem::systemTray());
            int status = -1;
            X::run("xprop", {"-id", tray, "-f", "_NET_SYSTEM_TRAY_COLORS", "32c", "-set",
                             "_NET_SYSTEM_TRAY_COLORS", trayColors.remove(' ')}, &status);
            QCOMPARE(status, 0);
        }

        AppProcess app;
        store(app, true, "screen");
        app.start({openingScreenLock ? QString() : QStringLiteral("--no-lock")});
        const QString icon = trayIcon(app);
        QVERIFY(!icon.isEmpty());
        if (openingScreenLock) {
            QVERIFY(app.waitForLog("blocking input: screen"));
            // The tray has taken the icon in under the blackout.
            QVERIFY(app.waitForLog("tray panel at"));
            // Out of the screen lock by a switch to a keyboard lock, which a click on the
            // icon ends.
            QCOMPARE(app.runSecond({"tidymote://lock/keyboard"}), 0);
            QVERIFY(app.waitForLog("blocking input: keyboard"));
            clickAt(X::geometry(icon).center());
            QVERIFY(app.waitForLog("lock finished: unlocked"));
        }
        ShownSymbol shown;
        const bool reads = AppProcess::waitFor([&] {
            shown = shownSymbol(X::screenshot(icon), "keyboard");
            return shown.inkPixels >= 20 && contrast(shown.ink, shown.panel) >= 3.0
                && (!expectedInk.isValid() || shown.ink == expectedInk);
        }, 20'000);
        QVERIFY2(reads, qPrintable(QString("symbol %1 (%2 pixels) on panel %3: contrast %4")
                                       .arg(shown.ink.name()).arg(shown.inkPixels)
                                       .arg(shown.panel.name())
                                       .arg(contrast(shown.ink, shown.panel), 0, 'f', 2)));
    }

    void terminationSignal_duringLock_givesInputBack_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationSignal_duringLock_givesInputBack() {
        QFETCH(int, signal);
        Witness witness;
        QVERIFY(witness.start(witnessArea));
        AppProcess app;
        store(app, true, "screen");
        app.start({});
        QVERIFY(app.waitForLog("blocking input: screen"));
        QVERIFY(keysSwallowed(witness));
        ::kill(static_cast<pid_t>(app.pid()), signal);
        QVERIFY(app.waitForExit());
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
        QVERIFY(app.log().contains("lock finished: unlocked"));
        QVERIFY(keysReachWitness(witness));
    }

    // The shortcuts the status menu shows work while it is open.
    void statusMenuShortcuts_workWhileItIsOpen_data() {
        QTest::addColumn<QString>("chord");
        QTest::addColumn<bool>("quits"); // otherwise opens the settings window
        QTest::newRow("Ctrl+, opens Settings") << "ctrl+comma" << false;
        QTest::newRow("Ctrl+Q quits") << "ctrl+q" << true;
    }
    void statusMenuShortcuts_workWhileItIsOpen() {
        QFETCH(QString, chord);
        QFETCH(bool, quits);
        AppProcess app;
        store(app, true);
        app.start({"--no-lock"});
        QVERIFY(openStatusMenu(app));
        X::xdotool({"key", chord});
        if (quits) {
            QVERIFY(app.waitForExit());
            QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(app.process().exitCode(), 0);
        } else {
            QVERIFY(showsWindow(app, "General|Settings"));
        }
    }

    void quitFromMenu_exits() {
        AppProcess app;
        store(app, true);
        app.start({"--no-lock"});
        QVERIFY(openStatusMenu(app));
        X::xdotool({"key", "Up", "Return"}); // the last item, "Quit Tidymote"
        QVERIFY(app.waitForExit());
        QCOMPARE(app.process().exitCode(), 0);
    }

    void waylandSession_takesNoGrab_andAsksForAccess() {
        Witness witness;
        QVERIFY(witness.start(witnessArea));
        AppProcess app;
        store(app, true);
        QProcessEnvironment env = app.environment();
        env.insert("WAYLAND_DISPLAY", "wayland-tidymote-test");
        app.start({"tidymote://lock/keyboard"}, env);
        // The welcome window (the session is not trusted) and the alert over it.
        QVERIFY(showsWindow(app, "^Tidymote$", 2));
        // Cancel the alert (it has the focus); then typing goes where the user types.
        X::xdotool({"key", "Escape"});
        QVERIFY(AppProcess::waitFor([&] {
            int shown = 0;
            for (const QString& window : X::windows(app.pid(), "^Tidymote$"))
                shown += X::geometry(window).height() > 64;
            return shown == 1;
        }, 20'000));
        QVERIFY(keysReachWitness(witness));
        QCOMPARE(app.count("blocking input"), 0);
    }

    void secondInstance_givesUpOnAStoppedFirst() {
        AppProcess app;
        store(app, true);
        app.start({"--no-lock"});
        QVERIFY(app.waitUntilRunning());
        ::kill(static_cast<pid_t>(app.pid()), SIGSTOP);
        QByteArray errors;
        const int status = app.runSecond({"tidymote://lock/screen"}, &errors);
        ::kill(static_cast<pid_t>(app.pid()), SIGCONT);
        QCOMPARE(status, 1);
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY2(errors.contains("did not answer"), errors.constData());
    }

    // Without a session bus it can use, the app says so once and runs alone, the tray and
    // its locks working; a bus that takes the connection and never answers is given up
    // after 5 seconds, by the command (which then tells the app, so that it does not wait
    // again) and by the app run directly.
    void noSessionBus_runsAloneAndSaysSoOnce_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("no bus at all") << false << TIDYMOTE_BINARY << QStringList{"--no-lock"}
                                       << QByteArray("no D-Bus session bus");
        // Without an option, the command asks the bus itself.
        QTest::newRow("a silent bus, through the command")
            << true << TIDYMOTE_BINARY << QStringList{"tidymote://lock/keyboard"}
            << QByteArray("did not answer within 5 seconds");
        QTest::newRow("a silent bus, the app itself")
            << true << TIDYMOTE_APP_BINARY << QStringList{"--no-lock"} << QByteArray("did not answer within 5 seconds");
    }
    void noSessionBus_runsAloneAndSaysSoOnce() {
        QFETCH(bool, silent);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, said);
        SilentBus silentBus;
        QVERIFY(silentBus.listen());
        AppProcess app;
        store(app, true);
        QProcessEnvironment env = app.environment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", silent ? silentBus.address() : "unix:path=/nonexistent/bus");
        QElapsedTimer started;
        started.start();
        app.start(arguments, env, program);
        QVERIFY(app.waitForLog(said));
        // The bus's 5 seconds once, and the time to start the app, under load.
        QVERIFY2(started.elapsed() < 8'000, qPrintable(QString::number(started.elapsed())));
        if (silent)
            QVERIFY(silentBus.connections() >= 1);
        QVERIFY(!trayIcon(app).isEmpty());
        QCOMPARE(app.process().state(), QProcess::Running);
        QVERIFY2(app.count("tidymote: ") == 1, app.log().constData());
        if (arguments.contains("--no-lock")) {
            QVERIFY(openStatusMenu(app));
            X::xdotool({"key", "Down", "Return"}); // "Lock keyboard"
        }
        QVERIFY(app.waitForLog("blocking input: keyboard"));
        app.stop();

        // Nothing of it stays: with the session's bus there, a link locks as ever.
        AppProcess later;
        store(later, true);
        later.start({"tidymote://lock/keyboard"});
        QVERIFY(later.waitForLog("blocking input: keyboard"));
        // Nothing said on standard error (the debug lines may speak of the bus for other
        // reasons, as the guardian's scope does).
        QVERIFY2(later.count("tidymote: ") == 0, later.log().constData());
    }

    // A system bus that takes connections and never answers (one busy or restarting
    // during an upgrade) costs the lock the login manager's inhibitor and nothing else:
    // the lock starts and ends, links are answered at once during it and after, the
    // guardian never finds the app hung, and quitting is quick.
    void silentSystemBus_costsOnlyThePowerKeyInhibitor() {
        SilentBus systemBus;
        QVERIFY(systemBus.listen());
        AppProcess app;
        store(app, true);
        QProcessEnvironment env = app.environment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address());
        app.start({"--no-lock"}, env);
        const QString icon = trayIcon(app);
        QVERIFY(!icon.isEmpty());
        const auto answeredAtOnce = [&app](const QString& url) {
            QElapsedTimer answered;
            answered.start();
            const int status = app.runSecond({url});
            return status == 0 && answered.elapsed() < 1'000;
        };

        QVERIFY(answeredAtOnce("tidymote://lock/keyboard"));
        QVERIFY(app.waitForLog("blocking input: keyboard"));
        QVERIFY(AppProcess::waitFor([&] { return systemBus.connections() >= 1; }, 5'000));
        // While the inhibitor is asked for, and after it is given up (2 seconds).
        for (int link = 0; link < 3; ++link) {
            QVERIFY2(answeredAtOnce("tidymote://lock/keyboard"), qPrintable(QString::number(link)));
            QTest::qWait(1'000);
        }
        QVERIFY(app.waitForLog("no inhibitor for the power keys: the system bus did not answer"));
        QVERIFY(app.waitForLog("url command", 4));
        clickAt(X::geometry(icon).center());
        QVERIFY(app.waitForLog("lock finished: unlocked"));
        QVERIFY(answeredAtOnce("tidymote://settings"));
        QVERIFY(showsWindow(app, "General|Settings"));
        QCOMPARE(app.count("no inhibitor for the power keys"), 1);

        // Quit as the menu's item does (the settings window has the keys now).
        QElapsedTimer quitting;
        quitting.start();
        ::kill(static_cast<pid_t>(app.pid()), SIGTERM);
        QVERIFY(app.waitForExit(10'000));
        QVERIFY2(quitting.elapsed() < 1'000, qPrintable(QString::number(quitting.elapsed())));
        // Neither killed by its guardian nor by anyone else.
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
    }

    // Buses that stop answering while the app runs: its session bus's daemon stopped during
    // a lock, whose inhibitor for the power keys still waits on a silent system bus.
    // Quitting takes no longer than a moment all the same.
    void busesSilent_quitDuringALockIsQuick() {
        PrivateBus sessionBus;
        QVERIFY(sessionBus.start());
        SilentBus systemBus;
        QVERIFY(systemBus.listen());
        AppProcess app;
        store(app, true);
        QProcessEnvironment env = app.environment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus.address());
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address());
        app.start({"tidymote://lock/keyboard"}, env);
        QVERIFY(app.waitForLog("blocking input: keyboard"));
        QVERIFY(AppProcess::waitFor([&] { return systemBus.connections() >= 1; }, 5'000));
        ::kill(static_cast<pid_t>(sessionBus.pid()), SIGSTOP);
        QElapsedTimer quitting;
        quitting.start();
        ::kill(static_cast<pid_t>(app.pid()), SIGTERM);
        const bool exited = app.waitForExit(30'000);
        ::kill(static_cast<pid_t>(sessionBus.pid()), SIGCONT);
        QVERIFY(exited);
        QVERIFY2(quitting.elapsed() < 1'000, qPrintable(QString::number(quitting.elapsed())));
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
        // It quit before the system bus's 2 seconds were out.
        QCOMPARE(app.count("no inhibitor for the power keys"), 0);
    }

    void noDisplay_saysSoAndExits1() {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TIDYMOTE_BINARY), {});
        QVERIFY(app.waitForFinished(10'000));
        QCOMPARE(app.exitCode(), 1);
        const QByteArray errors = app.readAllStandardError();
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY(errors.contains("DISPLAY"));
    }
};

QTEST_MAIN(TestApp)
#include "tst_app.moc"

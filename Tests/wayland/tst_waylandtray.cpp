#include "AppProcess.h"
#include "TrayIconImages.h"
#include "Symbols.h"
#include "SettingsStore.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The tray icon on sway, as swaybar's tray (a real StatusNotifier watcher and host) sees
// it: the app's item registered with the watcher, its icon, its menu over D-Bus and what
// the menu's items do, the menu a click on the icon opens; and the app without any tray.
class TestWaylandTray : public QObject {
    Q_OBJECT

    // swaybar for the bar the session's sway config declares (id "tray"), with its tray:
    // it owns org.kde.StatusNotifierWatcher and registers itself as the host.
    class Swaybar {
    public:
        ~Swaybar() {
            process_.terminate();
            if (!process_.waitForFinished(5'000))
                process_.kill();
            process_.waitForFinished(5'000);
        }
        bool start() {
            process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process_.start(QStringLiteral("swaybar"),
                           {QStringLiteral("-b"), QStringLiteral("tray"), QStringLiteral("-s"),
                            qEnvironmentVariable("SWAYSOCK")});
            return process_.waitForStarted(WaylandInput::deadline)
                   && QTest::qWaitFor([] { return watcherProperty("IsStatusNotifierHostRegistered").toBool(); },
                                      WaylandInput::deadline);
        }

    private:
        QProcess process_;
    };

    // One entry of a com.canonical.dbusmenu layout.
    struct MenuEntry {
        int id = 0;
        QString label;
        bool enabled = true;
        bool separator = false;
    };

    static QVariant property(const QString& service, const QString& path, const QString& interface,
                             const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, path,
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << interface << name;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5'000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }
    static QVariant watcherProperty(const char* name) {
        const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
        return property(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, QString::fromLatin1(name));
    }

    // The app's item as the watcher lists it ("service/path"), found by the process that
    // owns its connection; empty when the app has none registered.
    static QString registeredItem(qint64 pid) {
        const QStringList items = watcherProperty("RegisteredStatusNotifierItems").toStringList();
        for (const QString& item : items) {
            const QString service = item.section(QLatin1Char('/'), 0, 0);
            if (QDBusConnection::sessionBus().interface()->servicePid(service).value() == uint(pid))
                return item;
        }
        return {};
    }

    // An item's property; `item` as the watcher lists it.
    static QVariant itemProperty(const QString& item, const char* name) {
        return property(item.section(QLatin1Char('/'), 0, 0), QLatin1Char('/') + item.section(QLatin1Char('/'), 1),
                        QStringLiteral("org.kde.StatusNotifierItem"), QString::fromLatin1(name));
    }

    static QDBusMessage call(const QString& item, const QString& path, const QString& interface,
                             const QString& method, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(item.section(QLatin1Char('/'), 0, 0), path, interface, method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 5'000);
    }

    // The largest image of the item's IconPixmap (ARGB32 in network byte order).
    static QImage iconPixmap(const QString& item) {
        const auto images = itemProperty(item, "IconPixmap").value<QDBusArgument>();
        QImage largest;
        images.beginArray();
        while (!images.atEnd()) {
            int width = 0, height = 0;
            QByteArray bytes;
            images.beginStructure();
            images >> width >> height >> bytes;
            images.endStructure();
            if (width <= largest.width() || bytes.size() != qsizetype(width) * height * 4)
                continue;
            largest = QImage(width, height, QImage::Format_ARGB32);
            const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
            for (int i = 0; i < width * height; ++i, data += 4)
                largest.setPixel(i % width, i / width, qRgba(data[1], data[2], data[3], data[0]));
        }
        images.endArray();
        return largest;
    }

    // Whether `image` is the symbol `name` (its shape, in any colour) and every inked pixel
    // of it is `color`.
    static bool isSymbol(const QImage& image, const QString& name, const QColor& color) {
        if (image.isNull())
            return false;
        const QImage symbol = Symbols::icon(name, color).pixmap(image.size()).toImage().convertToFormat(QImage::Format_ARGB32);
        int differing = 0, inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                differing += qAbs(qAlpha(pixel) - qAlpha(symbol.pixel(x, y))) > 32;
                if (qAlpha(pixel) == 255) {
                    ++inked;
                    if (QColor(pixel).rgb() != color.rgb())
                        return false;
                }
            }
        }
        return inked > 20 && differing == 0;
    }

    static void readLayout(const QDBusArgument& node, QList<MenuEntry>& entries) {
        MenuEntry entry;
        QVariantMap properties;
        node.beginStructure();
        node >> entry.id >> properties;
        entry.label = properties.value(QStringLiteral("label")).toString();
        entry.enabled = properties.value(QStringLiteral("enabled"), true).toBool();
        entry.separator = properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
        entries.append(entry);
        node.beginArray();
        while (!node.atEnd()) {
            QDBusVariant child;
            node >> child;
            readLayout(child.variant().value<QDBusArgument>(), entries);
        }
        node.endArray();
        node.endStructure();
    }

    // The item's menu as a host shows it: told it is about to open, then read whole.
    static QList<MenuEntry> menu(const QString& item) {
        const QString path = itemProperty(item, "Menu").value<QDBusObjectPath>().path();
        const QString dbusmenu = QStringLiteral("com.canonical.dbusmenu");
        call(item, path, dbusmenu, QStringLiteral("AboutToShow"), {0});
        const QDBusMessage reply = call(item, path, dbusmenu, QStringLiteral("GetLayout"),
                                        {0, -1, QStringList()});
        QList<MenuEntry> entries;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            readLayout(reply.arguments().at(1).value<QDBusArgument>(), entries);
        return entries;
    }
    static QStringList labels(const QList<MenuEntry>& entries) {
        QStringList labels;
        for (const MenuEntry& entry : entries) {
            if (!entry.label.isEmpty())
                labels.append(entry.label);
        }
        return labels;
    }
    // The menu's items below its root as a host draws them: "-" for a separator, a label,
    // and " (disabled)" after the label of an item that cannot be chosen.
    static QStringList drawn(const QList<MenuEntry>& entries) {
        QStringList items;
        for (const MenuEntry& entry : entries.mid(1)) {
            if (entry.separator)
                items.append(QStringLiteral("-"));
            else
                items.append(entry.label + (entry.enabled ? QString() : QStringLiteral(" (disabled)")));
        }
        return items;
    }
    // Clicks the menu item labelled `label` as a host does, after opening the menu.
    static bool clickMenuItem(const QString& item, const QString& label) {
        for (const MenuEntry& entry : menu(item)) {
            if (entry.label != label)
                continue;
            const QString path = itemProperty(item, "Menu").value<QDBusObjectPath>().path();
            return call(item, path, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                        {entry.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u})
                       .type()
                   == QDBusMessage::ReplyMessage;
        }
        return false;
    }

    static QString toolTipTitle(const QString& item) {
        // (s icon name, a(iiay) icon, s title, s text)
        const auto toolTip = itemProperty(item, "ToolTip").value<QDBusArgument>();
        QString iconName, title;
        toolTip.beginStructure();
        toolTip >> iconName;
        toolTip.beginArray();
        while (!toolTip.atEnd()) {
            int w, h;
            QByteArray bytes;
            toolTip.beginStructure();
            toolTip >> w >> h >> bytes;
            toolTip.endStructure();
        }
        toolTip.endArray();
        toolTip >> title;
        toolTip.endStructure();
        return title;
    }

    // Where the pixels of the symbolic grey are that swaybar shows at the right end of the
    // left output's bar, where its tray sits; `count` says how many there are.
    static QRect greyInTray(int* count = nullptr) {
        const QImage shot = WaylandInput::screenshot();
        QRect where;
        int grey = 0;
        for (int y = 760; y < 800 && y < shot.height(); ++y) {
            for (int x = 1180; x < 1280 && x < shot.width(); ++x) {
                if (QColor(shot.pixel(x, y)).rgb() != TrayIconImages::symbolicGrey().rgb())
                    continue;
                ++grey;
                where |= QRect(x, y, 1, 1);
            }
        }
        if (count)
            *count = grey;
        return where;
    }
    static int greyPixelsInTray() {
        int count = 0;
        greyInTray(&count);
        return count;
    }

    // The smallest rectangle holding every pixel that differs between two screenshots.
    static QRect changed(const QImage& before, const QImage& after) {
        QRect where;
        if (before.size() != after.size())
            return QRect(QPoint(0, 0), after.size());
        for (int y = 0; y < after.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
            for (int x = 0; x < after.width(); ++x) {
                if (a[x] != b[x])
                    where |= QRect(x, y, 1, 1);
            }
        }
        return where;
    }

    // Whether `area` looks the same in both screenshots.
    static bool same(const QImage& before, const QImage& after, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y))
                    return false;
            }
        }
        return true;
    }

    // Clicks the tray icon with `button` and waits for the menu it opens; answers the menu's
    // place in layout coordinates (null when nothing opened), where the click was and what
    // the screen showed before.
    static QRect openMenuFromTray(int button, QPoint* clickedAt = nullptr, QImage* shownBefore = nullptr) {
        QRect icon;
        if (!QTest::qWaitFor([&] { return greyPixelsInTray() > 20 && !(icon = greyInTray()).isNull(); },
                             WaylandInput::deadline))
            return {};
        // The pointer rests on the icon in both pictures: only the menu differs.
        if (!WaylandInput::moveTo(icon.center()))
            return {};
        const QImage before = WaylandInput::screenshot();
        if (!WaylandInput::click(icon.center(), button))
            return {};
        if (clickedAt)
            *clickedAt = icon.center();
        if (shownBefore)
            *shownBefore = before;
        QRect menu;
        const bool opened = QTest::qWaitFor([&] {
            menu = changed(before, WaylandInput::screenshot());
            return menu.width() > 100 && menu.height() > 100;
        }, WaylandInput::deadline);
        return opened ? menu : QRect();
    }

    // Starts the app as on a later login: no welcome window, no opening lock.
    static bool startApp(AppProcess& app, const QProcessEnvironment& env) {
        SettingsStore(app.settingsPath()).setBool(QStringLiteral("welcome.shown"), true);
        app.start({QStringLiteral("--no-lock")}, env);
        return app.process().state() == QProcess::Running && app.waitUntilRunning();
    }

private slots:
    void withTray_itemShowsTheSymbolAndTheStatusMenu_data() {
        QTest::addColumn<bool>("installed");
        QTest::newRow("run from the build tree: the drawn symbol") << false;
        QTest::newRow("installed: the symbolic icon's name too") << true;
    }
    void withTray_itemShowsTheSymbolAndTheStatusMenu() {
        QFETCH(bool, installed);
        Swaybar bar;
        QVERIFY(bar.start());

        AppProcess app;
        QProcessEnvironment env = app.environment();
        QTemporaryDir data;
        if (installed) {
            const QString apps = data.path() + QStringLiteral("/icons/hicolor/symbolic/apps");
            QVERIFY(QDir().mkpath(apps));
            for (bool locked : {false, true}) {
                const QString file = TrayIconImages::themeIconName(locked) + QStringLiteral(".svg");
                QVERIFY(QFile::copy(QStringLiteral(TIDYMOTE_ICONS_DIR "/") + file, apps + '/' + file));
            }
            env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        }
        QVERIFY(startApp(app, env));

        QString item;
        QVERIFY(QTest::qWaitFor([&] { return !(item = registeredItem(app.pid())).isEmpty(); },
                                WaylandInput::deadline));
        QCOMPARE(itemProperty(item, "IconName").toString(),
                 installed ? TrayIconImages::themeIconName(false) : QString());
        const QColor grey = TrayIconImages::symbolicGrey();
        QVERIFY(isSymbol(iconPixmap(item), QStringLiteral("keyboard"), grey));
        QCOMPARE(toolTipTitle(item), QStringLiteral("Tidymote"));
        // swaybar draws it, and it shows on the bar's black.
        QTRY_VERIFY_WITH_TIMEOUT(greyPixelsInTray() > 20, WaylandInput::deadline);

        QCOMPARE(labels(menu(item)),
                 QStringList({"Lock keyboard", "Lock keyboard and trackpad", "Clean screen", "Settings…",
                              "Check for Updates…", "Quit Tidymote"}));

        // "Lock keyboard" locks, and the icon says so; a click on the icon unlocks.
        QVERIFY(clickMenuItem(item, QStringLiteral("Lock keyboard")));
        QVERIFY(app.waitForLog("blocking input: keyboard"));
        QTRY_COMPARE_WITH_TIMEOUT(toolTipTitle(item), QStringLiteral("Locked. Use the card on screen to unlock."),
                                  WaylandInput::deadline);
        QCOMPARE(itemProperty(item, "IconName").toString(),
                 installed ? TrayIconImages::themeIconName(true) : QString());
        QVERIFY(isSymbol(iconPixmap(item), QStringLiteral("lock.fill"), grey));
        QCOMPARE(call(item, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                      QStringLiteral("Activate"), {0, 0})
                     .type(),
                 QDBusMessage::ReplyMessage);
        QVERIFY(app.waitForLog("lock finished: unlocked"));
        QTRY_COMPARE_WITH_TIMEOUT(toolTipTitle(item), QStringLiteral("Tidymote"), WaylandInput::deadline);

        // The menu the host reads after the lock is whole and still works.
        QVERIFY(clickMenuItem(item, QStringLiteral("Quit Tidymote")));
        QVERIFY(app.waitForExit());
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
    }

    // A host that draws the menu itself shows it during a lock too: there it offers no
    // other lock, and choosing one anyway changes nothing. No separator follows another.
    void exportedMenu_duringALock_offersNoOtherLock() {
        Swaybar bar;
        QVERIFY(bar.start());
        AppProcess app;
        QVERIFY(startApp(app, app.environment()));
        QString item;
        QVERIFY(QTest::qWaitFor([&] { return !(item = registeredItem(app.pid())).isEmpty(); },
                                WaylandInput::deadline));

        const QStringList rest{"-", "Settings…", "Check for Updates…", "-", "Quit Tidymote"};
        const QStringList unlocked =
            QStringList{"Lock keyboard", "Lock keyboard and trackpad", "Clean screen"} + rest;
        QCOMPARE(drawn(menu(item)), unlocked);

        QVERIFY(clickMenuItem(item, QStringLiteral("Lock keyboard")));
        QVERIFY(app.waitForLog("blocking input: keyboard\n"));
        QCOMPARE(drawn(menu(item)),
                 QStringList({"Lock keyboard (disabled)", "Lock keyboard and trackpad (disabled)",
                              "Clean screen (disabled)"})
                     + rest);
        QVERIFY(clickMenuItem(item, QStringLiteral("Clean screen")));

        // The icon's click ends the keyboard lock, and no screen lock came before it.
        QCOMPARE(call(item, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                      QStringLiteral("Activate"), {0, 0})
                     .type(),
                 QDBusMessage::ReplyMessage);
        QVERIFY(app.waitForLog("lock finished: unlocked"));
        QCOMPARE(app.count("blocking input: "), 1);
        QCOMPARE(drawn(menu(item)), unlocked);
    }

    // swaybar draws no menu: it asks the item to act, Activate on a left click and
    // ContextMenu on a right one. Either opens the status menu at the tray, drawn by the
    // app, and not as a window of its own.
    void trayClick_opensTheMenuAtTheTray_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("left click") << 1;
        QTest::newRow("right click") << 3;
    }
    void trayClick_opensTheMenuAtTheTray() {
        QFETCH(int, button);
        Swaybar bar;
        QVERIFY(bar.start());
        AppProcess app;
        QVERIFY(startApp(app, app.environment()));

        QPoint clickedAt;
        const QRect menu = openMenuFromTray(button, &clickedAt);
        QVERIFY2(menu.width() > 100 && menu.height() > 100, "no menu opened");
        const QRect leftOutput(0, 0, 1280, 800);
        // On the icon's output, its corner at the click, far from the middle of the screen.
        QVERIFY2(leftOutput.contains(menu), qPrintable(QStringLiteral("menu at %1,%2 %3x%4")
                                                           .arg(menu.x()).arg(menu.y())
                                                           .arg(menu.width()).arg(menu.height())));
        QVERIFY(menu.adjusted(-4, -4, 4, 4).contains(clickedAt));
        QVERIFY(!menu.contains(leftOutput.center()));
        QCOMPARE(Sway::windows(app.pid()), 0);

        // Its first item, "Lock keyboard", locks the keyboard.
        QVERIFY(WaylandInput::click(QPoint(menu.center().x(), menu.top() + 12)));
        QVERIFY(app.waitForLog("blocking input: keyboard\n"));
        QCOMPARE(app.count("blocking input: "), 1);
    }

    // The menu closes as a popup does, and takes nothing with it: the next click reaches
    // the window beside it.
    void trayMenu_closesAndLeavesTheDesktopAlone_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("a click beside it") << false;
        QTest::newRow("Escape") << true;
    }
    void trayMenu_closesAndLeavesTheDesktopAlone() {
        QFETCH(bool, byEscape);
        WaylandWitness witness;
        QVERIFY(witness.start(1, WaylandWitness::Wait::ForWindowOnly));
        Swaybar bar;
        QVERIFY(bar.start());
        AppProcess app;
        QVERIFY(startApp(app, app.environment()));

        QImage before;
        const QRect menu = openMenuFromTray(1, nullptr, &before);
        QVERIFY2(menu.width() > 100 && menu.height() > 100, "no menu opened");
        if (byEscape)
            QVERIFY(WaylandInput::key(QStringLiteral("Escape")));
        else
            QVERIFY(WaylandInput::click(witness.center()));
        // Where the menu was looks as before (its edge aside, where the pointer may rest).
        const QRect inside = menu.adjusted(8, 8, -8, -8);
        QTRY_VERIFY_WITH_TIMEOUT(same(before, WaylandInput::screenshot(), inside), WaylandInput::deadline);
        // A click beside the menu only closes it.
        QCOMPARE(witness.buttonPresses(), 0);

        witness.reset();
        QVERIFY(WaylandInput::click(witness.center()));
        QTRY_COMPARE_WITH_TIMEOUT(witness.buttonPresses(), 1, WaylandInput::deadline);
        QCOMPARE(app.count("blocking input: "), 0);
    }

    // Without a panel the app runs on, reached through its command line, and its icon
    // comes as soon as a panel with a tray starts.
    void withoutTray_appRunsAndTheIconComesWithAPanel() {
        AppProcess app;
        QVERIFY(startApp(app, app.environment()));
        QVERIFY(app.waitForLog("no StatusNotifier host"));
        QCOMPARE(app.runSecond({QStringLiteral("tidymote://lock/keyboard")}), 0);
        QVERIFY(app.waitForLog("blocking input: keyboard"));

        Swaybar bar;
        QVERIFY(bar.start());
        QString item;
        QVERIFY(QTest::qWaitFor([&] { return !(item = registeredItem(app.pid())).isEmpty(); },
                                WaylandInput::deadline));
        // It shows the lock that runs.
        QTRY_COMPARE_WITH_TIMEOUT(toolTipTitle(item), QStringLiteral("Locked. Use the card on screen to unlock."),
                                  WaylandInput::deadline);
        QVERIFY(isSymbol(iconPixmap(item), QStringLiteral("lock.fill"), TrayIconImages::symbolicGrey()));
        QVERIFY(labels(menu(item)).contains(QStringLiteral("Quit Tidymote")));
    }
};

QTEST_MAIN(TestWaylandTray)
#include "tst_waylandtray.moc"

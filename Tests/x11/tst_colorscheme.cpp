#include "AppDelegate.h"
#include "AppSettings.h"
#include "Appearance.h"
#include "ColorScheme.h"
#include "GeneralSettings.h"
#include "LockController.h"
#include "PermissionModel.h"
#include "RecordingUpdaterDialogs.h"
#include "SettingsWindow.h"
#include "TrustCheck.h"
#include "UpdateController.h"
#include "WelcomeWindow.h"
#include "XInput.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QCheckBox>
#include <QLabel>
#include <QStyleOptionButton>
#include <QMessageBox>
#include <QtTest>

// Stands in for the desktop's settings portal, on a bus connection of its own: it answers
// the colour scheme it is set to, through ReadOne or (as portals before version 2 do) Read
// only, and announces a change as the portal does.
class SettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    uint scheme = 0;
    bool readOneKnown = true;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                        QStringLiteral("stand-in portal"));

    bool publish() {
        return bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                  QDBusConnection::ExportAllSlots
                                      | QDBusConnection::ExportAllSignals)
               && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~SettingsPortal() override {
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in portal"));
    }

    void change(uint to) {
        scheme = to;
        emit SettingChanged(QStringLiteral("org.freedesktop.appearance"),
                            QStringLiteral("color-scheme"), QDBusVariant(QVariant(to)));
    }

public slots:
    QDBusVariant ReadOne(const QString& group, const QString& key, const QDBusMessage& message) {
        if (!readOneKnown) {
            bus.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("No such method")));
            return {};
        }
        return answer(group, key, message);
    }
    // The old call's answer is the value's variant inside another.
    QDBusVariant Read(const QString& group, const QString& key, const QDBusMessage& message) {
        const QDBusVariant inner = answer(group, key, message);
        return QDBusVariant(QVariant::fromValue(inner));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    QDBusVariant answer(const QString& group, const QString& key, const QDBusMessage& message) {
        if (group != QLatin1String("org.freedesktop.appearance")
            || key != QLatin1String("color-scheme")) {
            bus.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                         QStringLiteral("Requested setting not found")));
            return {};
        }
        return QDBusVariant(QVariant(scheme));
    }
};

// The windows follow the desktop's light or dark preference, as the settings portal tells
// it and as it changes; on a real X server, with the platform's light palette.
class TestColorScheme : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    QStringList dialogs_;

    static bool darkWindow(const QWidget* window) { return Appearance::isDark(window->palette()); }

    // How far the outermost ring of a check box's indicator, as its window draws it, lies
    // from the lightness of what is just outside it.
    static int frameContrast(QCheckBox* box) {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                .translated(box->mapTo(box->window(), QPoint()));
        // The window's drawing: the box alone would have nothing behind it.
        const QImage drawn = box->window()->grab().toImage();
        const qreal ratio = drawn.devicePixelRatio();
        const auto lightness = [&](int x, int y) {
            return drawn.pixelColor(QPoint(int(x * ratio), int(y * ratio))).lightness();
        };
        const int around = lightness(std::max(0, indicator.left() - 1), indicator.center().y());
        int contrast = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
            for (const int x : {indicator.left(), indicator.right()})
                contrast = std::max(contrast, std::abs(lightness(x, y) - around));
        }
        for (int x = indicator.left(); x <= indicator.right(); ++x) {
            for (const int y : {indicator.top(), indicator.bottom()})
                contrast = std::max(contrast, std::abs(lightness(x, y) - around));
        }
        return contrast;
    }

    // Shows the settings, welcome and alert windows, and checks each is dark or light,
    // with its secondary texts readable on it.
    static void verifyWindows(bool dark, const QString& shot) {
        PermissionModel permission([] { return false; });
        QStringList dialogs;
        const std::unique_ptr<UpdateController> updates = quietUpdateController(&dialogs);
        SettingsWindowController settings(permission, *updates);
        WelcomeWindowController welcome(permission, [](LockMode) {});
        const std::unique_ptr<QMessageBox> alert =
            AppDelegate::makePermissionAlert(SessionKind::wayland);
        const std::vector<std::pair<QWidget*, QString>> windows{
            {settings.window(), QStringLiteral("settings")},
            {welcome.window(), QStringLiteral("welcome")},
            {alert.get(), QStringLiteral("alert")}};
        for (const auto& [window, name] : windows) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window, XInput::deadline));
            QCOMPARE(darkWindow(window), dark);
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                if (!label->isVisibleTo(window) || label->text().isEmpty())
                    continue;
                // Text, secondary text included, stands out from the window.
                const int text = label->palette().color(QPalette::WindowText).lightness();
                const int back = window->palette().color(QPalette::Window).lightness();
                QVERIFY2(dark ? text > back + 60 : text < back - 60, qPrintable(label->text()));
            }
            // A check box's frame stands out from the row it sits on, not only its mark.
            for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
                if (box->isVisibleTo(window))
                    QVERIFY2(frameContrast(box) > 40, qPrintable(box->text()));
            }
            if (!shot.isEmpty())
                XInput::screenshot(shot + QLatin1Char('-') + name, window);
            window->hide();
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        AppSettings::registerDefaults();
        Appearance::installStyle(); // as the app does at launch
        QVERIFY2(!Appearance::isDark(QApplication::palette()),
                 "the test needs a light platform palette");
    }
    void cleanup() { Appearance::applyColorScheme(ColorScheme::Preference::none); }

    void portal_turnsTheWindowsDarkAndBack_data() {
        QTest::addColumn<bool>("readOneKnown");
        QTest::newRow("a portal with ReadOne") << true;
        QTest::newRow("a portal with Read only") << false;
    }
    void portal_turnsTheWindowsDarkAndBack() {
        QFETCH(bool, readOneKnown);
        SettingsPortal portal;
        portal.scheme = 1;
        portal.readOneKnown = readOneKnown;
        QVERIFY(portal.publish());

        ColorScheme scheme;
        QObject::connect(&scheme, &ColorScheme::changed, &scheme, Appearance::applyColorScheme);
        scheme.start();
        QTRY_COMPARE_WITH_TIMEOUT(scheme.preference(), ColorScheme::Preference::dark,
                                  XInput::deadline);
        QVERIFY(Appearance::isDark(QApplication::palette()));
        verifyWindows(true, readOneKnown ? QStringLiteral("dark") : QString());

        // Switched back while the windows are open: they follow.
        PermissionModel permission([] { return true; });
        const std::unique_ptr<UpdateController> updates = quietUpdateController(&dialogs_);
        SettingsWindowController settings(permission, *updates);
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(settings.window(), XInput::deadline));
        QVERIFY(darkWindow(settings.window()));
        portal.change(2);
        QTRY_COMPARE_WITH_TIMEOUT(scheme.preference(), ColorScheme::Preference::light,
                                  XInput::deadline);
        QTRY_VERIFY_WITH_TIMEOUT(!darkWindow(settings.window()), XInput::deadline);
        settings.window()->hide();
        verifyWindows(false, readOneKnown ? QStringLiteral("light") : QString());

        portal.change(1);
        QTRY_VERIFY_WITH_TIMEOUT(Appearance::isDark(QApplication::palette()), XInput::deadline);
        // A value the portal may add later means no preference.
        portal.change(7);
        QTRY_COMPARE_WITH_TIMEOUT(scheme.preference(), ColorScheme::Preference::none,
                                  XInput::deadline);
        QVERIFY(!Appearance::isDark(QApplication::palette()));
    }
};

QTEST_MAIN(TestColorScheme)
#include "tst_colorscheme.moc"

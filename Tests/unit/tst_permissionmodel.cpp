#include "AppDelegate.h"
#include "AppSettings.h"
#include "GeneralSettings.h"
#include "PermissionModel.h"
#include "RecordingUpdaterDialogs.h"
#include "UpdateController.h"
#include "WelcomeWindow.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(ShellExtensionState)

// Stands in for the desktop's URL handler, so opening the help page can be observed
// without a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class TestPermissionModel : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    UrlCatcher catcher_;

    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_DATA_DIRS", home_.filePath(QStringLiteral("nothing")).toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("nothing-either")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher_, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void refresh_signalsOnlyOnAChange_data() {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("still missing") << false << false;
        QTest::newRow("still granted") << true << true;
        QTest::newRow("arrives") << false << true;
        QTest::newRow("revoked") << true << false;
    }
    void refresh_signalsOnlyOnAChange() {
        QFETCH(bool, before);
        QFETCH(bool, after);
        bool trusted = before;
        PermissionModel model([&] { return trusted; });
        QCOMPARE(model.granted(), before);

        // A view re-reads the model when told; it must already see the new value.
        QList<bool> seenBySlot;
        connect(&model, &PermissionModel::grantedChanged, this,
                [&](bool) { seenBySlot.append(model.granted()); });
        trusted = after;
        model.refresh();
        model.refresh();

        QCOMPARE(model.granted(), after);
        const QList<bool> expected = before == after ? QList<bool>{} : QList<bool>{after};
        QCOMPARE(seenBySlot, expected);
    }

    void trustFollowsTheSession_data() {
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<bool>("granted");
        QTest::newRow("x11") << QByteArray("x11") << QByteArray() << true;
        QTest::newRow("wayland by type") << QByteArray("wayland") << QByteArray() << false;
        QTest::newRow("wayland by display") << QByteArray("x11") << QByteArray("wayland-0") << false;
    }
    void trustFollowsTheSession() {
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(bool, granted);
        qputenv("DISPLAY", ":99");
        qputenv("XDG_SESSION_TYPE", sessionType);
        qputenv("WAYLAND_DISPLAY", waylandDisplay);
        PermissionModel model;
        QCOMPARE(model.granted(), granted);
        qunsetenv("XDG_SESSION_TYPE");
        qunsetenv("WAYLAND_DISPLAY");
        model.refresh();
        QCOMPARE(model.granted(), true);
    }

    void settingsActionTitle_saysWhatOpens_data() {
        QTest::addColumn<bool>("opensSettingsApp");
        QTest::addColumn<QString>("title");
        QTest::newRow("a settings app") << true << QStringLiteral("Open System Settings");
        QTest::newRow("the help page") << false << QStringLiteral("Show How");
    }
    void settingsActionTitle_saysWhatOpens() {
        QFETCH(bool, opensSettingsApp);
        QFETCH(QString, title);
        QCOMPARE(PermissionModel::settingsActionTitle(opensSettingsApp), title);
    }

    // No desktop opens a settings page for this permission yet: every control that leads
    // there offers to show how.
    void everyWayToTheSettings_isShowHow_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("General tab's button") << QStringLiteral("general");
        QTest::newRow("welcome window's step 1") << QStringLiteral("welcome");
        QTest::newRow("permission alert's answer") << QStringLiteral("alert");
    }
    void everyWayToTheSettings_isShowHow() {
        QFETCH(QString, control);
        PermissionModel permission([] { return false; });
        QString title;
        if (control == QLatin1String("general")) {
            AppSettings::registerDefaults();
            QStringList dialogs;
            const std::unique_ptr<UpdateController> updates = quietUpdateController(&dialogs);
            GeneralSettingsModel settings;
            GeneralSettingsView view(settings, *updates, permission);
            title = view.openSystemSettingsButton()->text();
        } else if (control == QLatin1String("welcome")) {
            WelcomeView view(permission, {});
            title = view.openSystemSettingsButton()->text();
        } else {
            title = AppDelegate::makePermissionAlert()->defaultButton()->text();
        }
        QVERIFY(!PermissionModel::opensSettingsApp());
        QCOMPARE(title, QStringLiteral("Show How"));
    }

    void openSystemSettings_opensTheBuiltInPageAsAReadableFile() {
        catcher_.opened.clear();
        PermissionModel::openSystemSettings();
        QCOMPARE(catcher_.opened.size(), 1);
        const QUrl url = catcher_.opened.first();
        QVERIFY2(url.isLocalFile(), qPrintable(url.toString()));
        QVERIFY2(url.toLocalFile().startsWith(home_.filePath(QStringLiteral("cache"))),
                 qPrintable(url.toLocalFile()));

        const QByteArray page = read(url.toLocalFile());
        QCOMPARE(page, read(QStringLiteral(":/app/help/input-access.html")));
        for (const char* topic : {"X11 sessions", "sway and other wlroots desktops, and KDE Plasma",
                                  "GNOME", "What Tidymote never records"})
            QVERIFY2(page.contains(topic), topic);
    }

    // On GNOME on Wayland, the General tab and the welcome window's step 1 say what the shell
    // says of Tidymote's extension, and lead to the help while it is not on; elsewhere
    // neither mentions it. A change shows at the next refresh, in both.
    void shellExtension_showsWhereItApplies_data() {
        QTest::addColumn<ShellExtensionState>("state");
        QTest::addColumn<QString>("word");     // the General tab's
        QTest::addColumn<QString>("sentence"); // the welcome window's
        QTest::newRow("not GNOME") << ShellExtensionState::notApplicable << "" << "";
        QTest::newRow("not loaded") << ShellExtensionState::missing << "Not loaded"
                                    << "GNOME Shell has not loaded Tidymote's extension: the keyboard locks only "
                                       "with the trackpad.";
        QTest::newRow("off") << ShellExtensionState::disabled << "Off"
                             << "Tidymote's GNOME Shell extension is off: the keyboard locks only with the trackpad.";
        QTest::newRow("on") << ShellExtensionState::enabled << "On"
                            << "Tidymote's GNOME Shell extension is on: the keyboard locks alone.";
    }
    void shellExtension_showsWhereItApplies() {
        QFETCH(ShellExtensionState, state);
        QFETCH(QString, word);
        QFETCH(QString, sentence);
        AppSettings::registerDefaults();
        ShellExtensionState shell = ShellExtensionState::notApplicable;
        PermissionModel permission([] { return true; }, nullptr, [&] { return shell; });
        QStringList dialogs;
        const std::unique_ptr<UpdateController> updates = quietUpdateController(&dialogs);
        GeneralSettingsModel settings;
        GeneralSettingsView general(settings, *updates, permission);
        WelcomeView welcome(permission, {});
        QSignalSpy changes(&permission, &PermissionModel::shellExtensionChanged);

        shell = state;
        permission.refresh();
        permission.refresh();
        QCOMPARE(changes.size(), state == ShellExtensionState::notApplicable ? 0 : 1);
        const bool shown = state != ShellExtensionState::notApplicable;
        const bool leadsToHelp = shown && state != ShellExtensionState::enabled;
        QCOMPARE(general.shellExtensionRow()->isVisibleTo(&general), shown);
        QCOMPARE(general.shellExtensionState()->text(), word);
        QCOMPARE(general.shellExtensionHelpButton()->isVisibleTo(&general), leadsToHelp);
        QCOMPARE(welcome.shellExtensionRow()->isVisibleTo(&welcome), shown);
        QCOMPARE(welcome.shellExtensionState()->text(), sentence);
        QCOMPARE(welcome.shellExtensionHelpButton()->isVisibleTo(&welcome), leadsToHelp);
        // The welcome window's step 1 keeps room for it once the permission is there.
        QCOMPARE(welcome.openSystemSettingsButton()->parentWidget()->isVisibleTo(&welcome), shown);

        if (leadsToHelp) {
            catcher_.opened.clear();
            general.shellExtensionHelpButton()->click();
            welcome.shellExtensionHelpButton()->click();
            QCOMPARE(catcher_.opened.size(), 2);
            QCOMPARE(catcher_.opened[0].fragment(), QStringLiteral("gnome-extension"));
            QCOMPARE(catcher_.opened[1], catcher_.opened[0]);
        }
    }

    // The help on locking the keyboard alone opens at its section, which says exactly how
    // to turn the extension on, and when GNOME loads one just installed.
    void keyboardAloneHelp_saysHowToTurnTheExtensionOn() {
        catcher_.opened.clear();
        PermissionModel::openKeyboardAloneHelp();
        QCOMPARE(catcher_.opened.size(), 1);
        const QUrl url = catcher_.opened.first();
        QCOMPARE(url.fragment(), QStringLiteral("gnome-extension"));
        const QByteArray page = read(url.toLocalFile());
        const qsizetype section = page.indexOf("<h2 id=\"gnome-extension\">");
        QVERIFY(section >= 0);
        const QByteArray text = page.mid(section, page.indexOf("<h2", section + 1) - section);
        for (const char* says : {"<code>gnome-extensions enable tidymote@tidymote.io</code>",
                                 "loads a newly installed extension only at the next\nlog-in"})
            QVERIFY2(text.contains(says), says);
    }

    void openSystemSettings_repairsAChangedCopy() {
        const QString path = PermissionModel::settingsURL().toLocalFile();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("<p>tampered</p>");
        }
        catcher_.opened.clear();
        PermissionModel::openSystemSettings();
        QCOMPARE(catcher_.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(read(path), read(QStringLiteral(":/app/help/input-access.html")));
    }

    void openSystemSettings_prefersAnInstalledPage() {
        const QString data = home_.filePath(QStringLiteral("share"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/tidymote")));
        QFile page(data + QStringLiteral("/tidymote/input-access.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<p>installed</p>");
        page.close();
        qputenv("XDG_DATA_DIRS", data.toUtf8());

        catcher_.opened.clear();
        PermissionModel::openSystemSettings();
        qputenv("XDG_DATA_DIRS", home_.filePath(QStringLiteral("nothing")).toUtf8());
        QCOMPARE(catcher_.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(page).canonicalFilePath())});
    }
};

QTEST_MAIN(TestPermissionModel)
#include "tst_permissionmodel.moc"

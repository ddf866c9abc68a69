#include "AppDelegate.h"
#include "AppSettings.h"
#include "GeneralSettings.h"
#include "PermissionModel.h"
#include "RecordingUpdaterDialogs.h"
#include "Translations.h"
#include "UpdateController.h"
#include "WelcomeWindow.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QtTest>

Q_DECLARE_METATYPE(ShellExtensionState)

// Which help pages a test installs in a data folder of the desktop's.
enum class Installed { none, everyPage, englishOnly };
Q_DECLARE_METATYPE(Installed)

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

    // The help page's name for `language`, the English page's for none.
    static QString helpPage(const QString& language) {
        return language.isEmpty() ? QStringLiteral("input-access.html")
                                  : QStringLiteral("input-access.%1.html").arg(language);
    }

    // The languages the app has translations for, by their files beside the build's app
    // (tidymote_en.qm holds only the English plural forms).
    static QStringList translatedLanguages() {
        QStringList languages;
        for (const QString& file : QDir(QStringLiteral(TIDYMOTE_TRANSLATIONS_DIR))
                                       .entryList({QStringLiteral("tidymote_*.qm")}, QDir::Files)) {
            const QString language = QFileInfo(file).completeBaseName().mid(int(qstrlen("tidymote_")));
            if (language != QLatin1String("en"))
                languages << language;
        }
        return languages;
    }

    // What a translation of the help page must keep of the English one: its blocks in
    // order (with their ids and classes), every id a link may aim at, every command and
    // every link, its style; and what it must say of itself.
    struct PageOutline {
        QString lang, title, heading, style;
        QStringList blocks, ids, code, links;
    };
    static PageOutline outline(const QString& html) {
        PageOutline page;
        static const QRegularExpression tag(QStringLiteral("<([a-z0-9]+)((?:\\s[^>]*)?)>"));
        static const QRegularExpression attribute(QStringLiteral("([a-z-]+)=\"([^\"]*)\""));
        for (const QRegularExpressionMatch& t : tag.globalMatch(html)) {
            const QString name = t.captured(1);
            QString identity = name;
            for (const QRegularExpressionMatch& a : attribute.globalMatch(t.captured(2))) {
                const QString key = a.captured(1);
                if (name == QLatin1String("html") && key == QLatin1String("lang"))
                    page.lang = a.captured(2);
                else if (key == QLatin1String("id"))
                    page.ids << a.captured(2);
                else if (key == QLatin1String("href") || key == QLatin1String("src"))
                    page.links << a.captured(2);
                if (key == QLatin1String("id") || key == QLatin1String("class"))
                    identity += QLatin1Char(' ') + key + QLatin1Char('=') + a.captured(2);
            }
            // Emphasis may fall on other words in another language; blocks may not move.
            if (name != QLatin1String("em") && name != QLatin1String("strong"))
                page.blocks << identity;
        }
        const auto texts = [&](const QString& element) {
            QStringList found;
            const QRegularExpression pattern(QStringLiteral("<%1>(.*?)</%1>").arg(element),
                                             QRegularExpression::DotMatchesEverythingOption);
            for (const QRegularExpressionMatch& m : pattern.globalMatch(html))
                found << m.captured(1).simplified();
            return found;
        };
        page.code = texts(QStringLiteral("code"));
        page.title = texts(QStringLiteral("title")).value(0);
        page.heading = texts(QStringLiteral("h1")).value(0);
        page.style = texts(QStringLiteral("style")).value(0);
        page.ids.sort();
        page.code.sort();
        page.links.sort();
        return page;
    }

    // A language's translation, looked for first among `extraTranslations_`.
    QTemporaryDir extraTranslations_;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_DATA_DIRS", home_.filePath(QStringLiteral("nothing")).toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("nothing-either")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher_, "open");
        // A translation of its own for a region, for which there is no page of its own.
        QVERIFY(extraTranslations_.isValid());
        QVERIFY(QFile::copy(QStringLiteral(TIDYMOTE_TRANSLATIONS_DIR "/tidymote_de.qm"),
                            extraTranslations_.filePath(QStringLiteral("tidymote_de_AT.qm"))));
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

    // The help opens in the language the app speaks, the installed copy or the built-in
    // one alike, and in English where the app speaks English or has no page in the
    // language; the help on the extension opens at its section of the same page. An
    // installed copy that is English only (another version's) gives way to the built-in
    // page in the app's language.
    void helpPage_inTheAppsLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("page"); // the page's language; empty: English
        QTest::addColumn<Installed>("installed");
        for (const Installed installed : {Installed::none, Installed::everyPage, Installed::englishOnly}) {
            const char* where = installed == Installed::none        ? "built in"
                                : installed == Installed::everyPage ? "installed"
                                                                    : "installed in English only";
            for (const QString& language : translatedLanguages())
                QTest::addRow("%s, %s", qPrintable(language), where) << language << language << installed;
            QTest::addRow("English, %s", where) << "en" << "" << installed;
            QTest::addRow("sv without a translation, %s", where) << "sv" << "" << installed;
            QTest::addRow("de_AT with a translation but no page, %s", where) << "de_AT" << "de" << installed;
        }
    }
    void helpPage_inTheAppsLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, page);
        QFETCH(Installed, installed);
        const auto restore = qScopeGuard([this] {
            Translations::uninstall();
            qputenv("XDG_DATA_DIRS", home_.filePath(QStringLiteral("nothing")).toUtf8());
        });
        const QString language = Translations::install(
            QLocale(locale), {extraTranslations_.path(), QStringLiteral(TIDYMOTE_TRANSLATIONS_DIR)});
        // The app speaks the row's language, or English where it has no translation.
        QVERIFY2(language == locale || (language.isEmpty() && page.isEmpty()), qPrintable(language));
        QTemporaryDir data;
        QVERIFY(data.isValid());
        if (installed != Installed::none) {
            QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("tidymote"))));
            QStringList languages{QString()};
            if (installed == Installed::everyPage)
                languages += translatedLanguages();
            for (const QString& each : languages) {
                QFile file(data.filePath(QStringLiteral("tidymote/") + helpPage(each)));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("<p id=\"gnome-extension\">installed " + each.toUtf8() + "</p>");
            }
            qputenv("XDG_DATA_DIRS", data.path().toUtf8());
        }
        const QFileInfo installedPage(data.filePath(QStringLiteral("tidymote/") + helpPage(page)));

        catcher_.opened.clear();
        PermissionModel::openSystemSettings();
        PermissionModel::openKeyboardAloneHelp();
        QCOMPARE(catcher_.opened.size(), 2);
        const QString path = catcher_.opened[0].toLocalFile();
        QCOMPARE(QFileInfo(path).fileName(), helpPage(page));
        if (installedPage.exists())
            QCOMPARE(path, installedPage.canonicalFilePath());
        else
            QCOMPARE(read(path), read(QStringLiteral(":/app/help/") + helpPage(page)));
        QCOMPARE(catcher_.opened[1].adjusted(QUrl::RemoveFragment), catcher_.opened[0]);
        QCOMPARE(catcher_.opened[1].fragment(), QStringLiteral("gnome-extension"));
        QVERIFY(read(path).contains("id=\"gnome-extension\""));
    }

    // Each language the app speaks has its page, built in; each page says the same as the
    // English one in the same blocks, with the same anchors (the app opens #gnome-extension),
    // commands, links and style, declares its language and encoding, and is translated.
    void helpPage_translationsKeepTheEnglishPage_data() {
        QTest::addColumn<QString>("language");
        QStringList languages = translatedLanguages();
        for (const QString& file : QDir(QStringLiteral(":/app/help")).entryList({QStringLiteral("input-access.*.html")}))
            languages << file.section(QLatin1Char('.'), 1, -2);
        languages.removeDuplicates();
        QVERIFY(languages.size() >= 9);
        for (const QString& language : languages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void helpPage_translationsKeepTheEnglishPage() {
        QFETCH(QString, language);
        const QByteArray bytes = read(QStringLiteral(":/app/help/") + helpPage(language));
        QVERIFY2(!bytes.isEmpty(), qPrintable(helpPage(language) + " is not built in"));
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString html = utf8(bytes);
        QVERIFY2(!utf8.hasError(), "not UTF-8");
        QVERIFY(html.contains(QLatin1String("<meta charset=\"utf-8\">")));

        const PageOutline english = outline(QString::fromUtf8(read(QStringLiteral(":/app/help/input-access.html"))));
        const PageOutline page = outline(html);
        QCOMPARE(english.lang, QStringLiteral("en"));
        QCOMPARE(page.lang, QString(language).replace(QLatin1Char('_'), QLatin1Char('-')));
        QVERIFY(english.ids.contains(QStringLiteral("gnome-extension")));
        QCOMPARE(page.ids, english.ids);
        QCOMPARE(page.code, english.code);
        QCOMPARE(page.links, english.links);
        QCOMPARE(page.blocks, english.blocks);
        // Each page carries its style, so that it reads alone wherever it is opened from.
        QCOMPARE(page.style, english.style);
        QVERIFY2(!page.heading.isEmpty() && page.heading != english.heading, qPrintable(page.heading));
        QVERIFY2(page.title.contains(page.heading, Qt::CaseInsensitive), qPrintable(page.title));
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

/*
 * Installs the build tree into temporary folders and checks the result as a desktop would meet it.
 * initTestCase() stages one install under /usr, which the later tests read through installed();
 * the test of prefixes makes stages of its own and uninstalls each of them. Outside programs such
 * as cmake, make and the validators go through run(), which merges their output so that a failed
 * check can show it. Each install rewrites the build tree's manifest, so a member saves that file
 * before the first install and restores it after the last test.
 */
#include "AppResources.h"
#include "PermissionModel.h"
#include "Translations.h"
#include "UrlCommand.h"

#include <QDirIterator>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A path without a leading slash is relative to the prefix; installed() puts the prefix before it.
const QString menuEntry = QStringLiteral("share/applications/io.tidymote.Tidymote.desktop");
// This folder comes from the build configuration and not from the prefix, which is why the prefix
// test has to allow the path by name.
const QString autostartEntry = QStringLiteral(TIDYMOTE_AUTOSTART_DIR "/io.tidymote.Tidymote.desktop");
const QString storeListing = QStringLiteral("share/metainfo/io.tidymote.Tidymote.metainfo.xml");

// The languages the desktop files, the store listing and the help page are written in,
// beside English.
const QStringList languages{"de", "es", "fr", "it", "ja", "pl", "pt_BR", "ru", "zh_CN"};

// Every group of a desktop file, by name, each a map of its keys.
using DesktopGroups = QHash<QString, QHash<QString, QString>>;
// Reads just enough of the format for these tests. A file that cannot be opened gives no groups,
// which callers then see as empty values.
DesktopGroups desktopGroups(const QString& file) {
    DesktopGroups groups;
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    // Stays empty until the first header, so keys that come before a group are dropped.
    QString group;
    // A line like "Name[de]=A=B" does not start with a bracket, so it is a key. It is cut at the
    // first equals sign, giving "Name[de]" and "A=B". If a key comes twice in a group, the later
    // value stays.
    for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            group = line.mid(1, line.size() - 2);
        else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0 && !group.isEmpty())
            groups[group].insert(line.left(equals), line.mid(equals + 1));
    }
    return groups;
}

} // namespace

// What `cmake --install` puts on a machine, installed from this build tree into temporary
// DESTDIRs and checked with the desktop's own validators; and what `make uninstall`
// takes away again.
class TestInstall : public QObject {
    Q_OBJECT

    // Each install here rewrites the build tree's install_manifest.txt, which `make
    // uninstall` reads: it is put back as it was when the test ends, so that an uninstall
    // afterwards removes what the user installed, not what the test staged.
    struct KeptManifest {
        const QString path = QStringLiteral(TIDYMOTE_BUILD_DIR "/install_manifest.txt");
        // Empty when there was no manifest at all, which is not the same as an empty manifest.
        std::optional<QByteArray> content;
        KeptManifest() {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                content = file.readAll();
        }
        // With nothing saved, the manifest is one that the test made, so it is removed; otherwise
        // the old bytes replace it.
        ~KeptManifest() {
            QFile file(path);
            if (!content)
                file.remove();
            else if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(*content);
        }
    };
    // Being a member, it reads the file when the test object is made, before initTestCase()
    // installs anything, and writes it back when that object is destroyed.
    KeptManifest manifest_;

    // The main install, as a package build stages it: under /usr, in a DESTDIR.
    static constexpr const char* prefix = "/usr";
    // Filled once in initTestCase() and deleted with the test object. The tests that share it only
    // read from it.
    QTemporaryDir destination_;

    // With the prefix /usr, "share/x" becomes /usr/share/x below the DESTDIR, while "/etc/x"
    // becomes /etc/x below it, without the prefix.
    QString installed(const QString& path) const {
        return destination_.path()
               + (path.startsWith(QLatin1Char('/')) ? path : QLatin1String(prefix) + QLatin1Char('/') + path);
    }

    // Tells three outcomes apart: not started, usually because the program is not there; started
    // but without a usable exit code, which leaves the status at -1; and finished with the
    // program's own code.
    struct Run {
        bool started = false;
        int status = -1;
        QByteArray output;
    };
    // Runs a program to its end and collects what it wrote. It blocks for up to 10 seconds for the
    // start and 60 more for the finish.
    static Run run(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcess process;
        process.setProcessEnvironment(env);
        // Error text lands in the same output, so callers can print it on failure, and a test that
        // expects exact output also notices warnings.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        Run result;
        result.started = process.waitForStarted(10'000);
        // On a timeout the status stays -1 and the output empty; the QProcess destructor then
        // kills the program.
        if (!result.started || !process.waitForFinished(60'000))
            return result;
        // The exit code means something only after a normal exit, so a crash is turned into -1.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.output = process.readAll();
        return result;
    }
    // Starts from the full environment, because the program still needs PATH and the like, and
    // adds the folder to stage into.
    static QProcessEnvironment stagedIn(const QString& destdir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DESTDIR", destdir);
        return env;
    }
    // `cmake --install`, with --prefix unless `installPrefix` is empty.
    static Run install(const QString& destdir, const QString& installPrefix) {
        QStringList arguments{"--install", TIDYMOTE_BUILD_DIR};
        // Without the option, cmake uses the prefix that the build was configured with.
        if (!installPrefix.isEmpty())
            arguments << "--prefix" << installPrefix;
        return run(QStringLiteral(TIDYMOTE_CMAKE), arguments, stagedIn(destdir));
    }

    // The key's value in the [Desktop Entry] group of a desktop file.
    static QString desktopValue(const QString& file, const QString& key) {
        // A missing file, group or key gives an empty string, not an error.
        return desktopGroups(file).value(QStringLiteral("Desktop Entry")).value(key);
    }

private slots:
    void initTestCase() {
        // QtTest runs this function first and, if it fails, runs none of the tests, so they can
        // count on a complete install.
        QVERIFY(destination_.isValid());
        const Run staged = install(destination_.path(), QLatin1String(prefix));
        QVERIFY2(staged.status == 0, staged.output.constData());
    }

    // Whatever the prefix, everything lands inside the DESTDIR, under the prefix but for
    // the autostart entry, which goes where sessions look; the install lists all of it,
    // so that `make uninstall` then leaves nothing but folders.
    void install_staysInDestdirAndUninstalls_data() {
        QTest::addColumn<QString>("installPrefix");
        // An empty prefix leaves out the option; the paths are then compared with the configured
        // TIDYMOTE_PREFIX.
        QTest::newRow("configured prefix") << QString();
        QTest::newRow("/usr") << "/usr";
        QTest::newRow("/usr/local") << "/usr/local";
        QTest::newRow("/opt/tidymote") << "/opt/tidymote";
    }
    void install_staysInDestdirAndUninstalls() {
        QFETCH(QString, installPrefix);
        const QString underPrefix = installPrefix.isEmpty() ? QStringLiteral(TIDYMOTE_PREFIX) : installPrefix;
        // A folder for this row alone, since the uninstall at the end would otherwise empty the
        // install that the other tests read.
        QTemporaryDir stage;
        QVERIFY(stage.isValid());
        const Run staged = install(stage.path(), installPrefix);
        QVERIFY2(staged.status == 0, staged.output.constData());

        // Must be read before the next install, which overwrites it. Its paths are without the
        // DESTDIR, so the stage's path is put before them below.
        QFile manifest(manifest_.path);
        QVERIFY(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList listed = QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(listed.contains(underPrefix + "/bin/tidymote"));
        for (const QString& path : listed) {
            // The slash after the prefix matters: without it, a path such as /usrlocal/x would
            // count as being under /usr.
            QVERIFY2(path.startsWith(underPrefix + QLatin1Char('/')) || path == autostartEntry, qPrintable(path));
            const QFileInfo file(stage.path() + path);
            // exists() looks through a link at its target, so isSymLink() is asked too for a link
            // whose target is not there.
            QVERIFY2(file.exists() || file.isSymLink(), qPrintable(path + " is not in the DESTDIR"));
        }
        QStringList found;
        // System brings in broken links and Hidden the dot files, so that neither can be left in
        // the stage unnoticed.
        QDirIterator walk(stage.path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        // Cuts off the stage's path, which leaves the form used in the manifest.
        while (walk.hasNext())
            found << walk.next().mid(stage.path().size());
        found.sort();
        QStringList listedSorted = listed;
        listedSorted.sort();
        // Works in both directions: a file missing from the manifest would be left behind by an
        // uninstall, and a listed one must exist. Both lists are sorted, since walking a folder
        // gives no fixed order.
        QCOMPARE(found, listedSorted);

        // The app's manual page is a link to the command's, beside it.
        const QFileInfo link(stage.path() + underPrefix + "/share/man/man1/tidymote-app.1.gz");
        QVERIFY(link.isSymLink());
        // symLinkTarget() gives an absolute path even for a relative link. A link written as an
        // absolute path under the prefix would lead out of the stage and fail here.
        QCOMPARE(link.symLinkTarget(), stage.path() + underPrefix + "/share/man/man1/tidymote.1.gz");

        // Gets the same DESTDIR as the install and reads the manifest that this row's install has
        // just written.
        const Run uninstall = run(QStringLiteral("make"),
                                  {"-C", TIDYMOTE_SOURCE_DIR, "--no-print-directory", "uninstall",
                                   "BUILD_DIR=" TIDYMOTE_BUILD_DIR},
                                  stagedIn(stage.path()));
        QVERIFY2(uninstall.status == 0, uninstall.output.constData());
        QDirIterator left(stage.path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        // The walk looks only for files, so empty folders may remain. next() is called only if
        // something is left, and the message then names the first such file.
        QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
    }

    void files_inPlace_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("menu entry") << menuEntry;
        QTest::newRow("store listing") << storeListing;
        QTest::newRow("autostart entry") << autostartEntry;
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/tidymote.svg";
        QTest::newRow("tray icon") << "share/icons/hicolor/symbolic/apps/tidymote-symbolic.svg";
        QTest::newRow("help page") << "share/tidymote/input-access.html";
        QTest::newRow("manual page") << "share/man/man1/tidymote.1.gz";
        QTest::newRow("the app's manual page") << "share/man/man1/tidymote-app.1.gz";
        // One row for each file of the extension, so a failure names the one that is missing.
        for (const char* file : {"metadata.json", "extension.js", "lock.js", "card.js", "stylesheet.css"})
            QTest::addRow("GNOME Shell extension's %s", file)
                << QStringLiteral("share/gnome-shell/extensions/tidymote@tidymote.io/") + QLatin1String(file);
    }
    void files_inPlace() {
        QFETCH(QString, path);
        const QFileInfo file(installed(path));
        // isFile() follows links, so the row for the app's manual page also needs the link's
        // target to be there and not empty.
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
        // An install by root must leave the files readable for other users.
        QVERIFY(file.permissions().testFlag(QFileDevice::ReadOther));
    }

    // Every help page the app has built in is installed where the app looks for it, the
    // same page, and the app finds the one in the language it speaks there.
    void helpPage_whereTheAppLooks_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("language");
        // The pages are compiled in, and the folder can be listed only once they are registered.
        AppResources::registerOnce();
        const QStringList pages = QDir(QStringLiteral(":/app/help")).entryList(QDir::Files);
        // Needs a page for English beside the translated ones. It also stops an empty listing from
        // giving a test without rows.
        QVERIFY(pages.size() > languages.size());
        // The language is what stands between the first and the last dot: "input-access.de.html"
        // gives "de", and "input-access.html" gives an empty string, which stands for English.
        for (const QString& page : pages)
            QTest::newRow(qPrintable(page)) << page << page.section(QLatin1Char('.'), 1, -2);
    }
    void helpPage_whereTheAppLooks() {
        QFETCH(QString, page);
        QFETCH(QString, language);
        // Data and cache folders of this row's own keep the user's real ones out of the search.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QHash<QByteArray, QString> folders{{"XDG_DATA_DIRS", installed(QStringLiteral("share"))},
                                                 {"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))},
                                                 {"XDG_CACHE_HOME", home.filePath(QStringLiteral("cache"))}};
        // An empty optional means that the variable was not set, so it is unset again later and
        // not set to an empty value.
        QHash<QByteArray, std::optional<QByteArray>> before;
        for (auto folder = folders.begin(); folder != folders.end(); ++folder) {
            before.insert(folder.key(), qEnvironmentVariableIsSet(folder.key()) ? std::optional(qgetenv(folder.key()))
                                                                               : std::nullopt);
            qputenv(folder.key(), folder.value().toUtf8());
        }
        // A failed QVERIFY or QCOMPARE returns from the function at once; the guard restores the
        // variables and the translation on that way out too, so the next row starts from the same
        // state.
        const auto restore = qScopeGuard([&] {
            Translations::uninstall();
            for (auto variable = before.begin(); variable != before.end(); ++variable) {
                if (variable.value())
                    qputenv(variable.key(), *variable.value());
                else
                    qunsetenv(variable.key());
            }
        });

        const QFileInfo file(installed(QStringLiteral("share/tidymote/") + page));
        QVERIFY2(file.isFile() && file.permissions().testFlag(QFileDevice::ReadOther), qPrintable(file.filePath()));
        QFile installedPage(file.filePath()), builtIn(QStringLiteral(":/app/help/") + page);
        QVERIFY(installedPage.open(QIODevice::ReadOnly) && builtIn.open(QIODevice::ReadOnly));
        // Compared byte for byte, so a stale page left in the build is noticed.
        QCOMPARE(installedPage.readAll(), builtIn.readAll());

        // English is what the app speaks without a translation of its own.
        const QLocale locale(language.isEmpty() ? QStringLiteral("en") : language);
        // install() returns the language it found, and an empty string for English. It has to come
        // before the next check, because the page chosen depends on the language in use.
        QCOMPARE(Translations::install(locale, {installed(QStringLiteral("share/tidymote/translations"))}), language);
        // The expected path has its links resolved, and settingsURL() must give the same form.
        QCOMPARE(PermissionModel::settingsURL(), QUrl::fromLocalFile(file.canonicalFilePath()));
    }

    void binary_runsFromItsPlace() {
        const Run version = run(installed(QStringLiteral("bin/tidymote")), {"--version"});
        QVERIFY2(version.started, "bin/tidymote cannot be run");
        QCOMPARE(version.status, 0);
        // The whole output is compared, so a warning printed beside the version fails the test as
        // well.
        QCOMPARE(version.output,
                 QByteArray("Tidymote " TIDYMOTE_VERSION " (" TIDYMOTE_BUILD ")\n"));
    }

    void desktopEntry_validates_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("menu entry") << menuEntry;
        QTest::newRow("autostart entry") << autostartEntry;
    }
    void desktopEntry_validates() {
        QFETCH(QString, path);
        const Run check = run(QStringLiteral("desktop-file-validate"), {installed(path)});
        // A missing validator fails the test and does not skip it, so the check cannot drop out
        // unnoticed.
        QVERIFY2(check.started, "desktop-file-validate is missing (desktop-file-utils)");
        // It exits 0 on warnings and hints too; each of them is a line of output.
        QVERIFY2(check.status == 0 && check.output.isEmpty(), check.output.constData());
    }

    // The menu entry opens tidymote: links; the autostart entry never starts a lock.
    void desktopEntry_launchesAsIntended_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString menu = menuEntry;
        const QString autostart = autostartEntry;
        // %u is the desktop's placeholder for a single URL, which is how a link reaches the
        // program.
        QTest::newRow("menu Exec takes a URL") << menu << "Exec"
                                               << "tidymote %u";
        QTest::newRow("menu handles the scheme") << menu << "MimeType"
                                                 << "x-scheme-handler/tidymote;";
        QTest::newRow("menu icon") << menu << "Icon"
                                   << "tidymote";
        QTest::newRow("autostart Exec") << autostart << "Exec"
                                        << "tidymote --no-lock";
        QTest::newRow("autostart on") << autostart << "X-GNOME-Autostart-enabled"
                                      << "true";
        QTest::newRow("autostart skipped once uninstalled") << autostart << "TryExec"
                                                            << "tidymote";
        // Expects the key to be missing or empty; desktopValue() gives an empty string for both.
        // The other autostart rows show that the file can be read.
        QTest::newRow("autostart handles no links") << autostart << "MimeType"
                                                    << "";
    }
    void desktopEntry_launchesAsIntended() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(desktopValue(installed(path), key), value);
    }

    // The actions the app's icon offers in docks, GNOME's dash and KDE's launcher: each
    // runs a link that the app reads as that command.
    void desktopAction_runsItsLink_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::newRow("keyboard") << "lock-keyboard" << "Lock Keyboard" << int(UrlCommand::Command::lock)
                                  << int(LockMode::keyboard);
        QTest::newRow("keyboard and trackpad")
            << "lock-keyboard-and-trackpad" << "Lock Keyboard and Trackpad" << int(UrlCommand::Command::lock)
            << int(LockMode::keyboardAndTrackpad);
        QTest::newRow("screen") << "clean-screen" << "Clean Screen" << int(UrlCommand::Command::lock)
                                << int(LockMode::screen);
        // The -1 stands for a command without a mode, matching the fallback in the last comparison
        // of the test.
        QTest::newRow("settings") << "settings" << "Settings" << int(UrlCommand::Command::settings) << -1;
    }
    void desktopAction_runsItsLink() {
        QFETCH(QString, action);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(int, mode);
        const DesktopGroups groups = desktopGroups(installed(menuEntry));
        // The key holds a list separated by semicolons. An action has to be named there as well as
        // have a group of its own, or desktops do not offer it.
        QVERIFY(groups.value("Desktop Entry").value("Actions").split(QLatin1Char(';')).contains(action));
        const QHash<QString, QString> group = groups.value("Desktop Action " + action);
        QCOMPARE(group.value("Name"), name);

        const QStringList exec = group.value("Exec").split(QLatin1Char(' '));
        // Exactly the program and its link, so the link itself may not contain a space.
        QCOMPARE(exec.size(), 2);
        QCOMPARE(exec.first(), QStringLiteral("tidymote"));
        // Read by the app's own parser, so a change there that breaks these links fails here. The
        // result is empty if the link cannot be read, and is checked before it is used.
        const std::optional<QStringList> words = UrlCommand::words(exec.last());
        QVERIFY2(words, qPrintable(exec.last()));
        const UrlCommand::Command command = UrlCommand::command(*words);
        QCOMPARE(int(command.kind), kind);
        // Modes are compared as ints, with -1 if the command has none.
        QCOMPARE(command.mode ? int(*command.mode) : -1, mode);
    }

    // Every text a desktop shows of the app, in each language: the menu entry's, its
    // actions', the autostart entry's and each of the store listing's.
    void texts_translated_data() {
        QTest::addColumn<QString>("language");
        for (const QString& language : languages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void texts_translated() {
        QFETCH(QString, language);
        // The form in which desktop files mark a translated key: for "de", the translation of
        // Comment is Comment[de].
        const QString suffix = '[' + language + ']';
        // Returns the first key without a proper translation, or an empty string if there is none.
        // A text equal to the English one counts as untranslated, and an absent English text is a
        // failure too.
        const auto checkGroup = [&](const QHash<QString, QString>& group, const QStringList& keys) {
            for (const QString& key : keys) {
                const QString english = group.value(key);
                const QString translated = group.value(key + suffix);
                if (english.isEmpty() || translated.isEmpty() || translated == english)
                    return key + suffix;
            }
            return QString();
        };
        const DesktopGroups menu = desktopGroups(installed(menuEntry));
        QString missing = checkGroup(menu.value("Desktop Entry"), {"GenericName", "Comment", "Keywords"});
        // Takes the actions from the file itself, so one added later is checked without a change
        // here.
        for (const QString& action : menu.value("Desktop Entry").value("Actions").split(';', Qt::SkipEmptyParts)) {
            // Stops checking after the first gap, so the message names that one.
            if (missing.isEmpty())
                missing = checkGroup(menu.value("Desktop Action " + action), {"Name"});
        }
        if (missing.isEmpty())
            missing = checkGroup(desktopGroups(installed(autostartEntry)).value("Desktop Entry"), {"Comment"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        // In the listing, each translated element follows its English one.
        QFile file(installed(storeListing));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        // Both lists collect element names in document order. They are equal only if each English
        // element has its translation: "summary, p, li" against "summary, p" fails.
        QStringList english, translated;
        QString lastEnglish;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // These are the elements whose text a store shows; others are stepped over.
            if (!QStringList{"summary", "p", "li", "caption"}.contains(xml.name().toString()))
                continue;
            // Name and language are copied first, because readElementText() moves the reader on to
            // the end tag, where the attributes are gone.
            const QString tag = xml.name().toString();
            const QString lang = xml.attributes().value("xml:lang").toString();
            // Fails on an element nested inside the text, which then shows up in the hasError()
            // check after the loop.
            const QString text = xml.readElementText();
            // An element without a language is the English one, and its text is kept to compare
            // with the translations that follow it.
            if (lang.isEmpty()) {
                english << tag;
                lastEnglish = text;
            } else if (lang == language && text != lastEnglish && !text.isEmpty()) {
                translated << tag;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Without this, a listing in which nothing was recognised would compare two empty lists
        // and succeed.
        QVERIFY(english.size() > 5);
        QCOMPARE(translated, english);
    }

    void metainfo_validates() {
        const QString path = installed(storeListing);
        // --no-net leaves out the checks that need a connection, so the result does not depend on
        // the network.
        const Run check = run(QStringLiteral("appstreamcli"), {"validate", "--no-net", path});
        QVERIFY2(check.started, "appstreamcli is missing (appstream)");
        QVERIFY2(check.status == 0, check.output.constData());
    }

    // A store shows the newest release as the version it offers, and launches the
    // listing's desktop entry.
    void metainfo_namesThisVersionAndTheMenuEntry() {
        QFile file(installed(storeListing));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        // For the release and the screenshot the first element in the file counts, so the newest
        // release has to stand first in the listing.
        QString newestRelease, launchable, screenshot;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("release") && newestRelease.isEmpty())
                newestRelease = xml.attributes().value("version").toString();
            else if (xml.name() == QLatin1String("launchable"))
                launchable = xml.readElementText();
            else if (xml.name() == QLatin1String("image") && screenshot.isEmpty())
                screenshot = xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(newestRelease, QStringLiteral(TIDYMOTE_VERSION));
        // The listing gives only a file name, so the entry has to be in the applications folder
        // under that name.
        QVERIFY(QFileInfo(installed("share/applications/" + launchable)).isFile());
        QVERIFY(screenshot.startsWith("https://"));
    }

    void icon_isPngOfItsSize_data() {
        QTest::addColumn<int>("size");
        // Each size has a folder of its own, and an icon of another size in it would be scaled or
        // passed over.
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void icon_isPngOfItsSize() {
        QFETCH(int, size);
        // arg() replaces both markers at once: 48 gives "48x48".
        const QString name = QStringLiteral("%1x%1").arg(size);
        QImageReader reader(installed("share/icons/hicolor/" + name + "/apps/tidymote.png"));
        // Makes the reader look at the bytes and not the suffix, so another format named .png is
        // found out.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(size, size));
        const QImage image = reader.read();
        // Name and size can be read from the header alone; only decoding the image shows that its
        // data is whole.
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        // Drawn, not blank: the tile is opaque in the middle and clear in the corner.
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        // This also fails for an image without an alpha channel, whose corner would be opaque.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    // The extension is installed in the form this machine's GNOME Shell loads, under the
    // name its metadata gives, or GNOME Shell would not load it.
    void shellExtension_isForThisShell() {
        const QString folder = installed(QStringLiteral("share/gnome-shell/extensions/tidymote@tidymote.io"));
        QFile file(folder + QStringLiteral("/metadata.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonObject metadata = QJsonDocument::fromJson(file.readAll(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        // The folder's name and the uuid must be the same, so a change to one needs the same
        // change to the other.
        QCOMPARE(metadata.value(QStringLiteral("uuid")).toString(), QFileInfo(folder).fileName());
        const Run shell = run(QStringLiteral("gnome-shell"), {QStringLiteral("--version")});
        // Unlike the validators, the shell is optional: without it there is no version to compare
        // with, and only the checks above count.
        if (!shell.started)
            QSKIP("no GNOME Shell here to compare with");
        // "GNOME Shell 46.2" gives "46.2" after the second space, and then "46" before the dot.
        const QString major = QString::fromUtf8(shell.output).section(QLatin1Char(' '), 2).section(QLatin1Char('.'), 0, 0);
        // The array must hold strings: a JSON number 46 would not equal the string "46".
        QVERIFY2(metadata.value(QStringLiteral("shell-version")).toArray().contains(major), qPrintable(major));
        // The module form imports; the form of GNOME Shell 43 and 44 may not.
        QFile entry(folder + QStringLiteral("/extension.js"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // Tested both ways: from 45 on a line must begin with "import", and before that none may.
        // The leading line feed keeps the word from matching in the middle of a line.
        QCOMPARE(entry.readAll().contains("\nimport "), major.toInt() >= 45);
    }

    // Compressed without a time stamp, so that two builds give the same package.
    void manPage_isTheSourceCompressedWithoutTimeStamp() {
        QFile file(installed("share/man/man1/tidymote.1.gz"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // In the gzip format the first two bytes mark the file and bytes 4 to 7 hold the time
        // stamp, so eight bytes are enough.
        const QByteArray header = file.read(8);
        QVERIFY(header.startsWith("\x1f\x8b"));
        // Four zero bytes mean that no time was recorded.
        QCOMPARE(header.mid(4, 4), QByteArray(4, '\0'));

        // -dc writes the text to standard output and leaves the installed file as it is for the
        // other tests.
        const Run unpacked = run(QStringLiteral("gzip"), {"-dc", file.fileName()});
        QFile source(QStringLiteral(TIDYMOTE_SOURCE_DIR "/Sources/app/Resources/tidymote.1"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(unpacked.output, source.readAll());
    }
};

// The test object lives inside the main() that this makes, so its end deletes the staged install
// and puts the manifest back.
QTEST_MAIN(TestInstall)
#include "tst_install.moc"

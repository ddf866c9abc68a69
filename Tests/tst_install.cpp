/*
 * Installs the build once into a temporary directory, then examines the resulting tree: files,
 * launcher entries, store metadata, icons, shell extension and manual page. QtTest calls
 * initTestCase before the other slots, and they depend on the tree it leaves under destination_,
 * which is removed when the test object goes. Paths go through installed(), and outside programs
 * through run(), whose Run result keeps "could not start" apart from "ran and failed". Slots
 * ending in _data supply the rows that the slot of the same name is run with.
 */
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <QtTest>

// What `cmake --install` puts on a machine, installed from this build tree into a
// temporary DESTDIR and checked with the desktop's own validators.
class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir destination_;

    // Maps an install path to its place in the temporary tree. A relative path goes below the
    // prefix, an absolute one directly below the destination. With prefix /usr, "bin/tidymote"
    // becomes <destination>/usr/bin/tidymote, while "/etc/xdg/x" becomes <destination>/etc/xdg/x.
    // This lets the rows built from TIDYMOTE_SYSCONFDIR use the same helper as the others.
    QString installed(const QString& path) const {
        return destination_.path()
               + (path.startsWith(QLatin1Char('/')) ? path
                                                    : QStringLiteral(TIDYMOTE_PREFIX "/") + path);
    }

    // The defaults describe a program that could not be started. A status of -1 also stands for
    // one that crashed or ran out of time, so a caller must look at `started` to tell a missing
    // tool from a failing one.
    struct Run {
        bool started = false;
        int status = -1;
        QByteArray output;
    };
    // Runs a program to its end, blocking the test. Standard error is merged into the output, so
    // callers that compare the output or require it to be empty also catch warnings.
    static Run run(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        Run result;
        result.started = process.waitForStarted(10'000);
        // On a timeout the result keeps status -1 and empty output, and the QProcess destructor
        // kills the program that is still running.
        if (!result.started || !process.waitForFinished(60'000))
            return result;
        // The exit code means something only after a normal exit; a crash must not pass as 0.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.output = process.readAll();
        return result;
    }

    // The key's value in the [Desktop Entry] group of a desktop file.
    static QString desktopValue(const QString& file, const QString& key) {
        QFile entry(file);
        if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        // Including the "=" makes the whole key match: "Exec=" matches neither "TryExec=..." nor a
        // longer key that begins with Exec. The first matching line in the file wins.
        const QString prefix = key + QLatin1Char('=');
        for (const QString& line : QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        // An absent key gives the same null string as a file that cannot be opened, so a caller
        // cannot tell the two apart here.
        return {};
    }

private slots:
    // A failure here makes QtTest skip the test functions, since there would be no tree for them
    // to look at.
    void initTestCase() {
        QVERIFY(destination_.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // CMake puts DESTDIR in front of the absolute install paths, so nothing is written to the
        // machine's real prefix.
        env.insert("DESTDIR", destination_.path());
        const Run install =
            run(QStringLiteral(TIDYMOTE_CMAKE), {"--install", TIDYMOTE_BUILD_DIR}, env);
        QVERIFY2(install.status == 0, install.output.constData());
    }

    void files_inPlace_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("menu entry") << "share/applications/io.tidymote.Tidymote.desktop";
        QTest::newRow("store listing") << "share/metainfo/io.tidymote.Tidymote.metainfo.xml";
        QTest::newRow("autostart entry")
            << TIDYMOTE_SYSCONFDIR "/xdg/autostart/io.tidymote.Tidymote.desktop";
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/tidymote.svg";
        QTest::newRow("tray icon") << "share/icons/hicolor/symbolic/apps/tidymote-symbolic.svg";
        QTest::newRow("help page") << "share/tidymote/input-access.html";
        QTest::newRow("manual page") << "share/man/man1/tidymote.1.gz";
        for (const char* file : {"metadata.json", "extension.js", "lock.js", "card.js", "stylesheet.css"})
            QTest::addRow("GNOME Shell extension's %s", file)
                << QStringLiteral("share/gnome-shell/extensions/tidymote@tidymote.io/") + QLatin1String(file);
    }
    void files_inPlace() {
        QFETCH(QString, path);
        const QFileInfo file(installed(path));
        QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
        // The files must be readable by users other than the one who installed them.
        QVERIFY(file.permissions().testFlag(QFileDevice::ReadOther));
    }

    void binary_runsFromItsPlace() {
        const Run version = run(installed(QStringLiteral("bin/tidymote")), {"--version"});
        QVERIFY2(version.started, "bin/tidymote cannot be run");
        QCOMPARE(version.status, 0);
        // The whole output is compared, including the final newline, so a stray message on either
        // channel fails the test.
        QCOMPARE(version.output,
                 QByteArray("Tidymote " TIDYMOTE_VERSION " (" TIDYMOTE_BUILD ")\n"));
    }

    void desktopEntry_validates_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("menu entry") << "share/applications/io.tidymote.Tidymote.desktop";
        QTest::newRow("autostart entry")
            << TIDYMOTE_SYSCONFDIR "/xdg/autostart/io.tidymote.Tidymote.desktop";
    }
    void desktopEntry_validates() {
        QFETCH(QString, path);
        const Run check = run(QStringLiteral("desktop-file-validate"), {installed(path)});
        QVERIFY2(check.started, "desktop-file-validate is missing (desktop-file-utils)");
        // It exits 0 on warnings and hints too; each of them is a line of output.
        QVERIFY2(check.status == 0 && check.output.isEmpty(), check.output.constData());
    }

    // The menu entry opens tidymote: links; the autostart entry never starts a lock.
    void desktopEntry_launchesAsIntended_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString menu = "share/applications/io.tidymote.Tidymote.desktop";
        const QString autostart = TIDYMOTE_SYSCONFDIR "/xdg/autostart/io.tidymote.Tidymote.desktop";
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
        QTest::newRow("autostart handles no links") << autostart << "MimeType"
                                                    << "";
    }
    void desktopEntry_launchesAsIntended() {
        QFETCH(QString, path);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(desktopValue(installed(path), key), value);
    }

    void metainfo_validates() {
        const QString path = installed("share/metainfo/io.tidymote.Tidymote.metainfo.xml");
        // --no-net keeps the result independent of the network. Unlike the desktop entry check,
        // only the exit status decides here; the output just explains a failure.
        const Run check = run(QStringLiteral("appstreamcli"), {"validate", "--no-net", path});
        QVERIFY2(check.started, "appstreamcli is missing (appstream)");
        QVERIFY2(check.status == 0, check.output.constData());
    }

    // A store shows the newest release as the version it offers, and launches the
    // listing's desktop entry.
    void metainfo_namesThisVersionAndTheMenuEntry() {
        QFile file(installed("share/metainfo/io.tidymote.Tidymote.metainfo.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString newestRelease, launchable, screenshot;
        // The loop ends on a parse error as well as at the end of the document, which is why
        // hasError() is checked before the collected values are used.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // The first release element with a version counts as the newest, in document order and
            // without comparing dates or numbers, so the listing must keep its latest release on
            // top.
            if (xml.name() == QLatin1String("release") && newestRelease.isEmpty())
                newestRelease = xml.attributes().value("version").toString();
            else if (xml.name() == QLatin1String("launchable"))
                launchable = xml.readElementText();
            else if (xml.name() == QLatin1String("image") && screenshot.isEmpty())
                screenshot = xml.readElementText();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(newestRelease, QStringLiteral(TIDYMOTE_VERSION));
        // If no launchable was found, the path names the applications folder itself, which is not
        // a file, so the check still fails.
        QVERIFY(QFileInfo(installed("share/applications/" + launchable)).isFile());
        QVERIFY(screenshot.startsWith("https://"));
    }

    void icon_isPngOfItsSize_data() {
        QTest::addColumn<int>("size");
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void icon_isPngOfItsSize() {
        QFETCH(int, size);
        // One arg() call fills both places: size 16 gives "16x16", the name of the icon theme
        // folder.
        const QString name = QStringLiteral("%1x%1").arg(size);
        QImageReader reader(installed("share/icons/hicolor/" + name + "/apps/tidymote.png"));
        // Makes the reader ignore the .png suffix, so an image of another format under that name
        // is reported as what it is.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(size, size));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        // Drawn, not blank: the tile is opaque in the middle and clear in the corner.
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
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
        // The folder name is the expected value, so renaming the extension means changing the uuid
        // and the install folder together.
        QCOMPARE(metadata.value(QStringLiteral("uuid")).toString(), QFileInfo(folder).fileName());
        const Run shell = run(QStringLiteral("gnome-shell"), {QStringLiteral("--version")});
        // The uuid has been checked by now; skipping leaves out only the comparisons that need the
        // shell's version.
        if (!shell.started)
            QSKIP("no GNOME Shell here to compare with");
        // Takes the text from the third word on, then cuts it at the first dot: "GNOME Shell 45.2"
        // gives "45.2" and then "45". It stays a string because the metadata's shell-version
        // entries are compared as strings.
        const QString major = QString::fromUtf8(shell.output).section(QLatin1Char(' '), 2).section(QLatin1Char('.'), 0, 0);
        QVERIFY2(metadata.value(QStringLiteral("shell-version")).toArray().contains(major), qPrintable(major));
        // The module form imports; the form of GNOME Shell 43 and 44 may not.
        QFile entry(folder + QStringLiteral("/extension.js"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // The leading newline accepts only an import that starts a line after the first. Both
        // directions are checked: for 45 an import must be found, for 44 there must be none.
        QCOMPARE(entry.readAll().contains("\nimport "), major.toInt() >= 45);
    }

    // Compressed without a time stamp, so that two builds give the same package.
    void manPage_isTheSourceCompressedWithoutTimeStamp() {
        QFile file(installed("share/man/man1/tidymote.1.gz"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A gzip header starts with two identifying bytes and holds the modification time in bytes
        // 4 to 7, where zero means that no time is recorded. Eight bytes therefore cover both
        // checks.
        const QByteArray header = file.read(8);
        QVERIFY(header.startsWith("\x1f\x8b"));
        QCOMPARE(header.mid(4, 4), QByteArray(4, '\0'));

        // Unpacks to standard output, leaving the installed file as it is, for a byte-by-byte
        // comparison with the source page.
        const Run unpacked = run(QStringLiteral("gzip"), {"-dc", file.fileName()});
        QFile source(QStringLiteral(TIDYMOTE_SOURCE_DIR "/Sources/app/Resources/tidymote.1"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(unpacked.output, source.readAll());
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// its generated code needs the full definition.
QTEST_MAIN(TestInstall)
#include "tst_install.moc"

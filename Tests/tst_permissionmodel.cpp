/*
 * Checks a permission model from two sides: the granted flag it works out and signals, and the
 * help page it hands to the desktop. The flag tests drive it through a closure or through
 * environment variables, then call refresh to make it look again. The page tests share one URL
 * catcher and one temporary home, set up before the first test: each clears the catcher, opens the
 * page and compares the URL or the file behind it. The environment is shared too, so the test that
 * changes the search path puts it back.
 */
#include "PermissionModel.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QtTest>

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
        // Neither data directory is ever created, so the lookup finds no installed page and the
        // built-in one is used until a test says otherwise.
        qputenv("XDG_DATA_DIRS", home_.filePath(QStringLiteral("nothing")).toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("nothing-either")).toUtf8());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher_, "open");
    }
    // Qt keeps only a pointer to the catcher, so the handler has to go before the catcher does.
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
        // The second refresh finds nothing new and must stay silent: for false to true the list
        // holds one true, not two.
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
        // An X11 session type does not outweigh a Wayland display that is set, while an empty one,
        // as in the first row, counts as none.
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
        // Of the three variables set above only DISPLAY is left, and the same model must turn to
        // granted without being rebuilt.
        model.refresh();
        QCOMPARE(model.granted(), true);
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
        // Two failed reads would both be empty and compare equal above; looking for text in the
        // page rules that out.
        for (const char* topic : {"What an X11 session is", "Why a Wayland session cannot be locked",
                                  "What Tidymote never records"})
            QVERIFY2(page.contains(topic), topic);
    }

    void openSystemSettings_repairsAChangedCopy() {
        const QString path = PermissionModel::settingsURL().toLocalFile();
        {
            // The block closes the file, so the changed text is on disk before the page is opened.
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
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave the installed page in the search path.
        qputenv("XDG_DATA_DIRS", home_.filePath(QStringLiteral("nothing")).toUtf8());
        QCOMPARE(catcher_.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(page).canonicalFilePath())});
    }
};

QTEST_MAIN(TestPermissionModel)
#include "tst_permissionmodel.moc"

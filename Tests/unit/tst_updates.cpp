/*
 * Drives the update check from feed address to answer box against a local HTTP server. The check
 * tests share one path: a FeedServer gets a route, configuration() points at it, makeController()
 * supplies a recording FakeDialogs, and the event loop runs until the dialogs or the updater show
 * the outcome. Stored settings are shared between tests, so init() clears the updater's part
 * before each row, and a test that needs a stored value writes it before building its controller.
 * Later tests put the real StandardUpdaterDialogs on screen. Started with --start-child, the same
 * program runs one updater start for the log test.
 */
#include "AppSettings.h"
#include "Appearance.h"
#include "ButtonRoom.h"
#include "FeedFetcher.h"
#include "FeedServer.h"
#include "Log.h"
#include "StandardUpdaterDialogs.h"
#include "UpdateController.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSslSocket>
#include <QtTest>

#include <cstdio>

// Data tables keep their values by meta type, so addColumn and QFETCH need the type declared. The
// macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(FeedServer::Route)

namespace {

// Stands in for the user: records what the updater showed and answers when told to.
class FakeDialogs : public UpdaterDialogs {
public:
    // Kept in order of display. Tests compare the whole list where they must prove that no other
    // box came up in between.
    QStringList shown;  // "checking", "up to date 1.0.0", "update 2.0.0", "error <reason>"
    QList<QUrl> opened;
    // The callbacks the updater handed over last, held until the test calls them. Each is empty
    // until its show method has run, and calling an empty std::function throws, so a test has to
    // know the box is up before it answers.
    std::function<void()> cancel;
    std::function<void()> acknowledged;
    std::function<void(Choice)> reply;

    // Like the other show methods it returns at once and answers nothing by itself, so the updater
    // is left waiting for as long as the test wants.
    void showChecking(std::function<void()> onCancel) override {
        shown << QStringLiteral("checking");
        cancel = std::move(onCancel);
    }
    void showUpToDate(const QString& version, std::function<void()> done) override {
        shown << QStringLiteral("up to date ") + version;
        acknowledged = std::move(done);
    }
    void showUpdateFound(const UpdateItem& item, const QString&,
                         std::function<void(Choice)> answer) override {
        shown << QStringLiteral("update ") + item.displayVersion;
        reply = std::move(answer);
    }
    void showError(const QString& reason, std::function<void()> done) override {
        // Shares its callback field with showUpToDate: whichever of the two boxes came last is the
        // one acknowledged() closes.
        shown << QStringLiteral("error ") + reason;
        acknowledged = std::move(done);
    }
    // Leaves no trace in shown, so the list counts boxes put up and not boxes raised again.
    bool bringToFront() override { return true; }
    void dismiss() override {}
    // Records the page instead of starting a browser, so the tests can compare the exact address.
    void openReleasePage(const QUrl& page) override { opened << page; }

    // The last thing shown, once something other than the progress box is up.
    QString answerShown() const {
        // The result is empty both before the first box and while the progress box is the latest,
        // so a QTRY macro can poll it: {"checking"} gives "", {"checking", "update 2.0.0"} gives
        // "update 2.0.0".
        return !shown.isEmpty() && shown.last() != QLatin1String("checking") ? shown.last()
                                                                              : QString();
    }
};

// The arguments are pasted into the JSON unescaped, so they must hold no quote or backslash. The
// default build equals currentBuild in configuration(), which makes feed("1.0.0") exactly the
// running version.
QByteArray feed(const QByteArray& version, const QByteArray& build = "10",
                const QByteArray& page = "https://tidymote.io/releases/new") {
    return "{\"version\": \"" + version + "\", \"build\": \"" + build + "\", \"releasePage\": \""
           + page + "\", \"notes\": \"Faster locks.\"}";
}

// Describes an app at version 1.0.0, build 10, that is not in front. Fields not set here, such as
// the clock, keep their defaults, and tests override single ones on the returned value.
UpdaterConfiguration configuration(const QString& feedAddress,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    UpdaterConfiguration result;
    result.feedAddress = feedAddress;
    result.currentVersion = QStringLiteral("1.0.0");
    result.currentBuild = QStringLiteral("10");
    result.userAgent = QStringLiteral("Tidymote/1.0.0");
    result.limits.timeout = timeout;
    result.hasImmediateFocus = [] { return false; };
    return result;
}

// Milliseconds a test waits for an outcome. It is longer than the 10 seconds configuration()
// allows a fetch, so the updater's own timeout error would arrive before the test gives up.
constexpr int deadline = 15000;

} // namespace

Q_DECLARE_METATYPE(UpdaterDialogs::Choice)

class TestUpdates : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    // Not owned: it points at the dialogs of the controller made last and is valid only while that
    // controller lives.
    FakeDialogs* dialogs_ = nullptr;

    std::unique_ptr<UpdateController> makeController(UpdaterConfiguration config) {
        auto dialogs = std::make_unique<FakeDialogs>();
        // The plain pointer has to be taken before the move below, which leaves the local
        // unique_ptr empty.
        dialogs_ = dialogs.get();
        return std::make_unique<UpdateController>(std::move(config), std::move(dialogs));
    }

    // Records the value a view would re-read at each announcement.
    static QList<std::optional<QString>>* recordVersions(UpdateController& controller) {
        // On the heap because the lambdas outlive this call. The destroyed signal frees it, so the
        // returned pointer must not be used once the controller is gone.
        auto* seen = new QList<std::optional<QString>>;
        // The getter is called inside the signal, so the list also shows that the new value was in
        // place before it was announced.
        QObject::connect(&controller, &UpdateController::availableVersionChanged, &controller,
                         [seen, &controller] { seen->append(controller.availableVersion()); });
        QObject::connect(&controller, &QObject::destroyed, [seen] { delete seen; });
        return seen;
    }

    // The one box the standard dialogs show, once there is one.
    static QMessageBox* shownBox() {
        QMessageBox* shown = nullptr;
        // Runs the event loop until a visible message box turns up. When the default wait runs out
        // the caller gets a null pointer, and if several boxes are visible the last one found
        // wins.
        const bool found = QTest::qWaitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    shown = box;
            return shown != nullptr;
        });
        return found ? shown : nullptr;
    }

    // Reads the settings file itself, past the settings object, so a test sees what really reached
    // the disk. A file that cannot be opened gives an empty string.
    static QString storedFile() {
        QFile file(AppSettings::store().fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Has to come before the first use of AppSettings in this process, so that the tests write
        // to the temporary directory and not to the settings of whoever runs them.
        qputenv("XDG_CONFIG_HOME", config_.filePath(QStringLiteral("xdg")).toUtf8());
        AppSettings::registerDefaults();
        Appearance::installStyle();  // as the app does at launch
    }

    // Qt Test calls this before each data row as well as before each test. Without it a value left
    // by one row, such as a switched-off automatic check, would decide what the next row does.
    void init() {
        AppSettings::store().remove(QStringLiteral("Updater"));
        AppSettings::store().remove(AppSettings::Key::updateFeedURL);
    }

    void versions_compareAsNumbers_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // As text, "1.10" would sort before "1.9" because 1 comes before 9. Field by field, 10 is
        // greater than 9.
        QTest::newRow("1.10 is newer than 1.9") << "1.10" << "1.9" << 1;
        QTest::newRow("2 equals 2.0.0") << "2" << "2.0.0" << 0;
        QTest::newRow("1.0.1 is older than 1.0.10") << "1.0.1" << "1.0.10" << -1;
        QTest::newRow("leading zeros do not count") << "1.02" << "1.2" << 0;
        // Text that is no version number ranks below even the smallest release, so a development
        // build is offered any published one.
        QTest::newRow("a dev build is older than any release") << "dev" << "0.0.1" << -1;
    }
    void versions_compareAsNumbers() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(UpdateFeed::compareVersions(a, b), order);
        // Swapping the arguments must flip the sign. With the exact comparison this also pins the
        // results to -1, 0 and 1, not just to their signs.
        QCOMPARE(UpdateFeed::compareVersions(b, a), -order);
    }

    void standardConfiguration_isTheBuildsOwn() {
        const UpdaterConfiguration standard = UpdateController::standardConfiguration();
        QCOMPARE(standard.feedAddress, QStringLiteral(TIDYMOTE_FEED_URL));
        QCOMPARE(standard.currentVersion, QStringLiteral(TIDYMOTE_VERSION));
        QCOMPARE(standard.currentBuild, QStringLiteral(TIDYMOTE_BUILD));
        QCOMPARE(standard.userAgent, QStringLiteral("Tidymote/" TIDYMOTE_VERSION));
        // The limits the app ships with: ten seconds for the fetch, and 64 * 1024 = 65,536 bytes,
        // the 64 KiB named in the error for an oversized feed.
        QCOMPARE(standard.limits.timeout, std::chrono::milliseconds(10000));
        QCOMPARE(standard.limits.maximumSize, qint64(64 * 1024));
        QCOMPARE(standard.checkInterval, std::chrono::seconds(24 * 60 * 60));
        QString error;
        // The address built into the app has to pass the same test as one from the settings, and a
        // failure prints the reason that isUsableFeedAddress gives.
        QVERIFY2(UpdateFeed::isUsableFeedAddress(QUrl(standard.feedAddress), &error),
                 qPrintable(error));
        // The configured feed is HTTPS: without a TLS backend every check would fail.
        QVERIFY(QSslSocket::supportsSsl());
    }

    void userCheck_comparesVersionThenBuild_data() {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same version and build") << QByteArray("1.0.0") << QByteArray("10")
                                                << "up to date 1.0.0";
        QTest::newRow("same version written shorter") << QByteArray("1.0") << QByteArray("10")
                                                      << "up to date 1.0.0";
        // The build counts only when the versions are equal. Here 0.9.9 is below 1.0.0, so build
        // 99 against 10 changes nothing, and the box names the running version, not the one in the
        // feed.
        QTest::newRow("older version, higher build") << QByteArray("0.9.9") << QByteArray("99")
                                                     << "up to date 1.0.0";
        QTest::newRow("same version, older build") << QByteArray("1.0.0") << QByteArray("9")
                                                   << "up to date 1.0.0";
        QTest::newRow("same version, newer build") << QByteArray("1.0.0") << QByteArray("11")
                                                   << "update 1.0.0";
        QTest::newRow("newer fourth field") << QByteArray("1.0.0.1") << QByteArray("1")
                                            << "update 1.0.0.1";
        QTest::newRow("1.10 after 1.9") << QByteArray("1.10") << QByteArray("1") << "update 1.10";
    }
    void userCheck_comparesVersionThenBuild() {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, build);
        QFETCH(QString, expected);
        FeedServer server;
        server.serveJson("/feed.json", feed(version, build));
        auto controller = makeController(configuration(server.url("/feed.json")));
        // Automatic checks are on by default, so this already begins a silent check. The user's
        // request right after joins it and makes its result visible.
        controller->start();
        controller->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs_->answerShown(), expected, deadline);
        // The version is on offer while the update box is open. An "up to date" answer must leave
        // it unset.
        QCOMPARE(controller->availableVersion().has_value(), expected.startsWith("update"));
    }

    void userCheck_sendsNothingAboutTheUserOrMachine() {
        FeedServer server;
        server.serveJson("/feed.json", feed("1.0.0"));
        auto controller = makeController(configuration(server.url("/feed.json")));
        // No start() before it: a check the user asks for has to work on its own and to fetch the
        // feed exactly once.
        controller->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs_->answerShown(), QStringLiteral("up to date 1.0.0"),
                                  deadline);
        QCOMPARE(server.requests().size(), 1);
        const FeedServer::Request& request = server.requests().first();
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Tidymote/1.0.0"));
        QVERIFY(!request.headers.contains("cookie"));
        // Left to itself, Qt's network code fills this header from the system locale, which would
        // give away the user's language. The fixed "*" replaces that.
        QCOMPARE(request.headers.value("accept-language"), QByteArray("*"));
        for (const QByteArray& personal :
             {qgetenv("USER"), qgetenv("LOGNAME"), QSysInfo::machineHostName().toUtf8(),
              QSysInfo::machineUniqueId()}) {
            // An empty value would be found in any request, and a name of one or two letters could
            // turn up by chance, so values under three bytes are skipped.
            if (personal.size() >= 3)
                QVERIFY2(!request.raw.contains(personal), request.raw.constData());
        }
        // The check is remembered.
        QVERIFY(controller->controller().updater().lastUpdateCheckDate().has_value());
    }

    void redirect_toAnotherLoopbackFeed_isFollowed() {
        FeedServer server;
        // A route lists its mode, status, body and extra headers. The target is plain HTTP too,
        // which is accepted because it stays on the loopback address. The same redirect to another
        // host is refused in refusedFeed.
        server.serve("/old.json", {FeedServer::Mode::answer, 301, {},
                                   {"Location: " + server.url("/new.json").toUtf8()}});
        server.serveJson("/new.json", feed("2.0.0"));
        auto controller = makeController(configuration(server.url("/old.json")));
        controller->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs_->answerShown(), QStringLiteral("update 2.0.0"), deadline);
    }

    void secondRequestDuringACheck_joinsIt_data() {
        QTest::addColumn<bool>("firstByUser");
        QTest::newRow("scheduled check, then the user") << false;
        QTest::newRow("the user twice") << true;
    }
    void secondRequestDuringACheck_joinsIt() {
        QFETCH(bool, firstByUser);
        FeedServer server;
        server.serveJson("/feed.json", feed("1.0.0"));
        auto controller = makeController(configuration(server.url("/feed.json")));
        Updater& updater = controller->controller().updater();
        QString error;
        // The updater is started directly, with the error string at hand, so a refused start fails
        // the test here and not later as a missing answer.
        QVERIFY(updater.start(&error));
        if (firstByUser)
            controller->checkForUpdates();
        else
            updater.checkForUpdatesInBackground();
        // The test does not run the event loop between the two requests, so the first check is
        // still waiting for its reply when the second comes in.
        controller->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs_->answerShown(), QStringLiteral("up to date 1.0.0"),
                                  deadline);
        // One progress box and one answer, whoever asked first: a background check that the user
        // joins becomes visible, and a second click adds no second box. The single request shows
        // that the fetch was shared.
        QCOMPARE(dialogs_->shown, (QStringList{"checking", "up to date 1.0.0"}));
        QCOMPARE(server.requests().size(), 1);
    }

    void cancellingACheck_endsIt() {
        FeedServer server;
        // The silent route accepts the request and sends nothing back, which keeps the check
        // running until it is cancelled.
        server.serve("/feed.json", {FeedServer::Mode::silent, 200, {}, {}});
        auto controller = makeController(configuration(server.url("/feed.json")));
        Updater& updater = controller->controller().updater();
        controller->checkForUpdates();
        // Waits until the request has reached the server, so that the cancellation hits a fetch in
        // flight and not one that has yet to begin.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, deadline);
        dialogs_->cancel();
        // Checked without a wait: cancelling has to end the session before the callback returns.
        QVERIFY(!updater.sessionInProgress());
        // A new check starts afresh rather than joining the cancelled one.
        controller->checkForUpdates();
        // A check that had joined the cancelled one would leave the count at 1.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, deadline);
        QCOMPARE(dialogs_->shown, (QStringList{"checking", "checking"}));
    }

    void newerVersion_isAvailableUntilTheFlowEnds_data() {
        QTest::addColumn<UpdaterDialogs::Choice>("choice");
        QTest::addColumn<bool>("opensPage");
        QTest::addColumn<bool>("skips");
        QTest::newRow("Download… opens the release page")
            << UpdaterDialogs::Choice::download << true << false;
        QTest::newRow("Skip This Version remembers it") << UpdaterDialogs::Choice::skip << false
                                                        << true;
        QTest::newRow("Remind Me Later changes nothing") << UpdaterDialogs::Choice::remindLater
                                                         << false << false;
    }
    void newerVersion_isAvailableUntilTheFlowEnds() {
        QFETCH(UpdaterDialogs::Choice, choice);
        QFETCH(bool, opensPage);
        QFETCH(bool, skips);
        FeedServer server;
        server.serveJson("/feed.json", feed("2.0.0", "20", "https://tidymote.io/releases/2.0.0"));
        auto controller = makeController(configuration(server.url("/feed.json")));
        // Connected before the check starts, so the first announcement cannot be missed.
        auto* seen = recordVersions(*controller);
        controller->start();
        controller->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs_->answerShown(), QStringLiteral("update 2.0.0"),
                                  deadline);
        QCOMPARE(controller->availableVersion(), std::optional<QString>("2.0.0"));

        // Answers as a click on the button would. The lines below do not wait, so the choice must
        // have taken full effect when the call returns.
        dialogs_->reply(choice);
        QCOMPARE(controller->availableVersion(), std::nullopt);
        // Exactly two announcements, one when the version appears and one when the flow ends. A
        // repeated announcement of the same value would fail here.
        QCOMPARE(*seen, (QList<std::optional<QString>>{QStringLiteral("2.0.0"), std::nullopt}));
        QCOMPARE(dialogs_->opened,
                 opensPage ? QList<QUrl>{QUrl("https://tidymote.io/releases/2.0.0")} : QList<QUrl>{});
        // Only the skip row may leave a remembered version. Downloading or postponing must not
        // silence later checks.
        QCOMPARE(controller->controller().updater().skippedVersion(),
                 skips ? std::optional<QString>("2.0.0") : std::nullopt);
    }

    void feedOverride_data() {
        // The optional keeps three cases apart: an address in the settings, an empty text in the
        // settings, and no entry at all.
        QTest::addColumn<std::optional<QString>>("override");
        QTest::addColumn<QByteArray>("expectedPath");
        QTest::newRow("the stored address is read instead")
            << std::optional<QString>("/override.json") << QByteArray("/override.json");
        QTest::newRow("an empty address counts as none")
            << std::optional<QString>("") << QByteArray("/configured.json");
        QTest::newRow("no stored address") << std::optional<QString>() << QByteArray("/configured.json");
    }
    void feedOverride() {
        QFETCH(std::optional<QString>, override);
        QFETCH(QByteArray, expectedPath);
        FeedServer server;
        server.serveJson("/configured.json", feed("1.0.0"));
        server.serveJson("/override.json", feed("3.0.0"));
        // The table holds only a path because the server's address exists first in the running
        // test. An empty override is stored as an empty text, not turned into the address of the
        // server's root.
        if (override)
            AppSettings::store().setString(AppSettings::Key::updateFeedURL,
                                              override->isEmpty() ? QString()
                                                                  : server.url(override->toUtf8()));
        auto controller = makeController(configuration(server.url("/configured.json")));
        controller->start();
        controller->checkForUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(!dialogs_->answerShown().isEmpty(), deadline);
        // Comes before the loop, which would pass without comparing anything if no request had
        // been made.
        QVERIFY(!server.requests().isEmpty());
        for (const FeedServer::Request& request : server.requests())
            QCOMPARE(request.path, expectedPath);
    }

    void refusedFeed_data() {
        QTest::addColumn<FeedServer::Route>("route");
        QTest::addColumn<QString>("overrideFeed");  // "" serves the route as the configured feed
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("userInitiated");
        QTest::addColumn<QString>("reason");

        using Mode = FeedServer::Mode;
        // The route for the row whose override address points to another host: that address is
        // refused, so what this server would answer does not matter.
        const FeedServer::Route none;
        struct Case {
            const char* name;
            FeedServer::Route route;
            QString overrideFeed;
            int timeoutMs;
            // A part of the expected message, searched for inside the error the user sees, so the
            // wording around it is free to vary.
            QString reason;
        };
        // The sizes are chosen so that each feed fails for its own reason. The nested brackets
        // come to 40,000 bytes, below the limit of 65,536, so the parser refuses them and not the
        // size check. A body of 70 * 1024 = 71,680 bytes is over the limit. The streamed one
        // announces no length, so its size shows only as the bytes come in. The silent server gets
        // 300 milliseconds, the figure its message must repeat.
        const QList<Case> cases = {
            {"malformed JSON", {Mode::answer, 200, "{\"version\": \"2.0.0\",", {}}, {}, 10000,
             "is not valid JSON"},
            {"not an object", {Mode::answer, 200, "[\"2.0.0\"]", {}}, {}, 10000,
             "is not a JSON object"},
            {"version that is not a number",
             {Mode::answer, 200, feed("2.0 beta"), {}}, {}, 10000,
             "the version \"2.0 beta\" is not a version number"},
            {"no build", {Mode::answer, 200, "{\"version\": \"2.0.0\", \"releasePage\": \"https://a.b/\"}", {}},
             {}, 10000, "no valid build number"},
            {"notes that are not text",
             {Mode::answer, 200,
              "{\"version\": \"2.0.0\", \"build\": 3, \"releasePage\": \"https://a.b/\", \"notes\": {\"x\": 1}}", {}},
             {}, 10000, "its notes are not text"},
            {"JSON nested too deeply",
             {Mode::answer, 200, QByteArray(20000, '[') + QByteArray(20000, ']'), {}}, {}, 10000,
             "The update information could not be read: it is not valid JSON"},
            {"bytes that are not text", {Mode::answer, 200, "\xff\xfe\x00{}", {}}, {}, 10000,
             "The update information could not be read: it is not valid JSON"},
            {"a build number out of range",
             {Mode::answer, 200, "{\"version\": \"2.0.0\", \"build\": 1e300, \"releasePage\": \"https://a.b/\"}", {}},
             {}, 10000, "no valid build number"},
            {"oversized body with its length", {Mode::answer, 200, QByteArray(70 * 1024, ' '), {}},
             {}, 10000, "larger than 64 KiB"},
            {"oversized body without a length", {Mode::stream, 200, QByteArray(8 * 1024, ' '), {}},
             {}, 10000, "larger than 64 KiB"},
            {"a server that never answers", {Mode::silent, 200, {}, {}}, {}, 300,
             "did not answer within 300 milliseconds"},
            {"plain http to another host", none, "http://updates.example.com/feed.json", 10000,
             "is not secure: Tidymote checks for updates over HTTPS only"},
            {"a redirect to plain http elsewhere",
             {Mode::answer, 302, {}, {"Location: http://updates.example.com/feed.json"}}, {}, 10000,
             "is not secure: Tidymote checks for updates over HTTPS only"},
            {"a release page over plain http",
             {Mode::answer, 200, feed("2.0.0", "20", "http://tidymote.io/releases/2.0.0"), {}}, {},
             10000, "The release page \"http://tidymote.io/releases/2.0.0\" is not a secure (HTTPS) address"},
            {"a script as release page",
             {Mode::answer, 200, feed("2.0.0", "20", "javascript:alert(1)"), {}}, {}, 10000,
             "is not a secure (HTTPS) address"},
            {"a server error", {Mode::answer, 500, "oops", {}}, {}, 10000, "(HTTP 500)"},
        };
        for (const Case& c : cases) {
            // Each case runs twice, for example as "malformed JSON (user)" and "malformed JSON
            // (background)", because a user is told the reason while a background check keeps
            // quiet.
            for (const bool user : {true, false}) {
                QTest::addRow("%s (%s)", c.name, user ? "user" : "background")
                    << c.route << c.overrideFeed << c.timeoutMs << user << c.reason;
            }
        }
    }
    void refusedFeed() {
        QFETCH(FeedServer::Route, route);
        QFETCH(QString, overrideFeed);
        QFETCH(int, timeoutMs);
        QFETCH(bool, userInitiated);
        QFETCH(QString, reason);
        FeedServer server;
        server.serve("/feed.json", route);
        // A stored address takes the place of the configured feed, so the route set up above is
        // then not the one under test.
        if (!overrideFeed.isEmpty())
            AppSettings::store().setString(AppSettings::Key::updateFeedURL, overrideFeed);
        auto controller = makeController(
            configuration(server.url("/feed.json"), std::chrono::milliseconds(timeoutMs)));
        auto* seen = recordVersions(*controller);
        Updater& updater = controller->controller().updater();
        controller->start();
        if (userInitiated) {
            controller->checkForUpdates();
            QTRY_VERIFY_WITH_TIMEOUT(!dialogs_->answerShown().isEmpty(), deadline);
            QVERIFY2(dialogs_->answerShown().startsWith("error ")
                         && dialogs_->answerShown().contains(reason),
                     qPrintable(dialogs_->answerShown()));
            // Stands for the user closing the error box, after which the session has to be over
            // without further waiting.
            dialogs_->acknowledged();
        } else {
            // A background failure shows no box, so the date of the check is the sign that it has
            // finished. It also means a failed check counts as made.
            QTRY_VERIFY_WITH_TIMEOUT(updater.lastUpdateCheckDate().has_value(), deadline);
            QCOMPARE(dialogs_->shown, QStringList());
        }
        QVERIFY(!updater.sessionInProgress());
        // Not even a short-lived announcement is allowed: no part of a refused feed may reach the
        // views as an available version.
        QVERIFY(seen->isEmpty());
        QVERIFY(dialogs_->opened.isEmpty());
    }

    // The app reads its feed in a process of its own (the app's binary, run for just that):
    // what comes back is what reading it here gives, and the limits still hold.
    void helperProcess_readsAsThisProcessDoes_data() {
        QTest::addColumn<FeedServer::Route>("route");
        QTest::addColumn<QString>("address"); // empty: the server's feed
        QTest::addColumn<int>("timeoutMs");
        using Mode = FeedServer::Mode;
        QTest::newRow("a feed") << FeedServer::Route{Mode::answer, 200, feed("2.0.0"), {}} << "" << 10000;
        QTest::newRow("a server error") << FeedServer::Route{Mode::answer, 500, "oops", {}} << "" << 10000;
        QTest::newRow("oversized with its length")
            << FeedServer::Route{Mode::answer, 200, QByteArray(70 * 1024, ' '), {}} << "" << 10000;
        QTest::newRow("oversized without a length")
            << FeedServer::Route{Mode::stream, 200, QByteArray(8 * 1024, ' '), {}} << "" << 10000;
        QTest::newRow("a server that never answers") << FeedServer::Route{Mode::silent, 200, {}, {}} << "" << 500;
        QTest::newRow("plain http elsewhere") << FeedServer::Route{} << "http://updates.example.com/f.json" << 10000;
    }
    void helperProcess_readsAsThisProcessDoes() {
        QFETCH(FeedServer::Route, route);
        QFETCH(QString, address);
        QFETCH(int, timeoutMs);
        FeedServer server;
        server.serve("/feed.json", route);
        const QUrl url(address.isEmpty() ? server.url("/feed.json") : address);
        struct Result {
            // The flag done tells a callback that reported failure from one that did not come,
            // since ok is false in both cases.
            bool done = false, ok = false;
            QByteArray body;
            QString error;
        };
        const auto read = [&](const QString& helper) {
            // The helper is a setting of the whole process. The fetcher picks it up when it is
            // constructed, so it is set just before and cleared just after, and cannot leak into
            // later tests. An empty name means reading the feed in this process.
            FeedFetcher::useHelperProgram(helper);
            FeedFetcher fetcher({std::chrono::milliseconds(timeoutMs), UpdateFeed::maximumSize},
                                QStringLiteral("Tidymote/1.0"));
            FeedFetcher::useHelperProgram({});
            Result result;
            fetcher.fetch(url, [&](bool ok, const QByteArray& body, const QString& error) {
                result = {true, ok, body, error};
            });
            // The result of the wait is not needed here: after a timeout done is still false, and
            // the check on both results below catches it.
            QTest::qWaitFor([&] { return result.done; }, deadline);
            return result;
        };
        const Result here = read({});
        const Result helper = read(QStringLiteral(TIDYMOTE_BINARY));
        QVERIFY(here.done && helper.done);
        // Failures are compared as closely as successes: outcome, body and the wording of the
        // error all have to come back from the helper unchanged.
        QCOMPARE(helper.ok, here.ok);
        QCOMPARE(helper.body, here.body);
        QCOMPARE(helper.error, here.error);
    }

    void helperProcess_thatCannotRun_isAnError() {
        FeedServer server;
        server.serveJson("/feed.json", feed("2.0.0"));
        // A path that does not exist makes the launch itself fail, as opposed to a helper that
        // runs and reports a failed fetch.
        FeedFetcher::useHelperProgram(QStringLiteral("/nonexistent/tidymote"));
        FeedFetcher fetcher({}, QStringLiteral("Tidymote/1.0"));
        FeedFetcher::useHelperProgram({});
        QString error;
        bool done = false;
        // QVERIFY inside the lambda leaves only the lambda. As done is set before it, the wait
        // below ends even when that check fails.
        fetcher.fetch(QUrl(server.url("/feed.json")), [&](bool ok, const QByteArray&, const QString& e) {
            done = true;
            QVERIFY(!ok);
            error = e;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, deadline);
        QCOMPARE(error, QStringLiteral("The update check could not be started."));
    }

    void automaticChecks_areStoredByTheUpdaterAndSurviveANewController() {
        {
            // Not started, so the address is not fetched. The block ends this controller before
            // the next one is built, so the switch can pass from one to the other only through the
            // stored settings.
            auto controller = makeController(configuration(QStringLiteral("https://a.b/f.json")));
            QCOMPARE(controller->automaticallyChecks(), true);
            QList<bool> readInSlot;
            // Stores the signal's argument and then the getter's value. Two entries of false mean
            // one signal, sent after the value had changed. A second signal would make four.
            connect(controller.get(), &UpdateController::automaticallyChecksChanged, this,
                    [&](bool on) { readInSlot << on << controller->automaticallyChecks(); });
            controller->setAutomaticallyChecks(false);
            QCOMPARE(readInSlot, (QList<bool>{false, false}));
        }
        auto controller = makeController(configuration(QStringLiteral("https://a.b/f.json")));
        QCOMPARE(controller->automaticallyChecks(), false);
        const QString file = storedFile();
        // Looks at the text on disk to pin the group and key: renaming either would make installed
        // copies forget the user's choice.
        QVERIFY2(file.contains("[Updater]\nautomaticallyChecks=false"), qPrintable(file));
        controller->setAutomaticallyChecks(true);
        // The temporary controller ends with this statement, and the dialogs that dialogs_ now
        // points at end with it.
        QCOMPARE(makeController(configuration(QStringLiteral("https://a.b/f.json")))->automaticallyChecks(),
                 true);
    }

    void start_checksInTheBackgroundOnlyWithAutomaticChecks_data() {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void start_checksInTheBackgroundOnlyWithAutomaticChecks() {
        QFETCH(bool, automatic);
        FeedServer server;
        server.serveJson("/feed.json", feed("1.0.0"));
        auto controller = makeController(configuration(server.url("/feed.json")));
        Updater& updater = controller->controller().updater();
        // Set before start(), which reads the switch to decide whether to check at once.
        controller->setAutomaticallyChecks(automatic);
        controller->start();
        // Compared without running the event loop: the first check has to begin inside start(),
        // and with the switch off nothing may be scheduled either.
        QCOMPARE(updater.sessionInProgress(), automatic);
        QCOMPARE(updater.nextScheduledCheckDate().has_value(), automatic);
        if (automatic) {
            // The background check must be over before the user asks. Otherwise the request would
            // join it, and the count below would be 1 instead of 2.
            QTRY_VERIFY_WITH_TIMEOUT(!updater.sessionInProgress(), deadline);
            QCOMPARE(dialogs_->shown, QStringList());  // silent when up to date
        }
        // A check the user asks for afterwards is the only other request.
        controller->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs_->answerShown(), QStringLiteral("up to date 1.0.0"),
                                  deadline);
        QCOMPARE(server.requests().size(), automatic ? 2 : 1);
    }

    void scheduledUpdate_isShownByTheUpdaterOnlyWithImmediateFocus_data() {
        QTest::addColumn<bool>("focus");
        QTest::newRow("app in front: the updater shows it") << true;
        QTest::newRow("app in the background: a gentle reminder") << false;
    }
    void scheduledUpdate_isShownByTheUpdaterOnlyWithImmediateFocus() {
        QFETCH(bool, focus);
        FeedServer server;
        server.serveJson("/feed.json", feed("2.0.0"));
        UpdaterConfiguration config = configuration(server.url("/feed.json"));
        // Replaces the fixed answer from configuration(), which says the app is not in front.
        config.hasImmediateFocus = [focus] { return focus; };
        auto controller = makeController(std::move(config));
        controller->start();
        // Waits for the version and not for a box, because the version becomes available in both
        // rows while a box comes up only in one.
        QTRY_COMPARE_WITH_TIMEOUT(controller->availableVersion(), std::optional<QString>("2.0.0"),
                                  deadline);
        // There is no "checking" entry because nobody asked for this check: a scheduled one shows
        // its result or nothing.
        QCOMPARE(dialogs_->shown, focus ? QStringList{"update 2.0.0"} : QStringList{});
        if (!focus) {
            // The status menu's update item leads to the same update, without a new fetch.
            controller->checkForUpdates();
            // The box is there without a wait and without a progress box, since the update found
            // earlier is still held by the open session.
            QCOMPARE(dialogs_->shown, QStringList{"update 2.0.0"});
            QCOMPARE(controller->availableVersion(), std::optional<QString>("2.0.0"));
        }
        dialogs_->reply(UpdaterDialogs::Choice::remindLater);
        QCOMPARE(controller->availableVersion(), std::nullopt);
        // One request in total, which shows that the reminder path reused the fetched feed.
        QCOMPARE(server.requests().size(), 1);
    }

    void skippedVersion_silencesBackgroundChecksOnly() {
        FeedServer server;
        server.serveJson("/feed.json", feed("2.0.0"));
        // A skip is stored as version and build together. Build 10 is the default of feed(), so
        // the pair matches what the server offers.
        AppSettings::store().setString(Updater::skippedVersionKey, QStringLiteral("2.0.0"));
        AppSettings::store().setString(Updater::skippedBuildKey, QStringLiteral("10"));
        UpdaterConfiguration config = configuration(server.url("/feed.json"));
        // With the app in front a found update would be shown at once, so an empty list below can
        // only come from the skip.
        config.hasImmediateFocus = [] { return true; };
        auto controller = makeController(std::move(config));
        Updater& updater = controller->controller().updater();
        controller->start();
        QTRY_VERIFY_WITH_TIMEOUT(updater.lastUpdateCheckDate().has_value(), deadline);
        // The skipped version must not hold the session open, or the user's check further down
        // would find an old one still running.
        QVERIFY(!updater.sessionInProgress());
        QCOMPARE(dialogs_->shown, QStringList());
        QCOMPARE(controller->availableVersion(), std::nullopt);

        // A user who asks gets the version offered again in spite of the stored skip.
        controller->checkForUpdates();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs_->answerShown(), QStringLiteral("update 2.0.0"), deadline);
    }

    void schedule_checksOnceADayFromTheLastCheck() {
        FeedServer server;
        server.serveJson("/feed.json", feed("1.0.0"));
        QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        UpdaterConfiguration config = configuration(server.url("/feed.json"));
        // The updater takes the time from this variable, so the test moves the clock by assigning
        // to it. It is captured by reference and declared before the controller, so it outlives
        // it.
        config.now = [&now] { return now; };
        const QDateTime lastRun = now.addSecs(-2 * 3600);
        // Written straight into the settings as ISO text with milliseconds, as if an earlier run
        // of the app had left it there.
        AppSettings::store().setString(Updater::lastCheckKey, lastRun.toString(Qt::ISODateWithMs));
        auto controller = makeController(std::move(config));
        Updater& updater = controller->controller().updater();

        QCOMPARE(updater.nextScheduledCheckDate(), std::nullopt);  // not started
        QString error;
        QVERIFY(updater.start(&error));
        // The day counts from the last check and not from the launch. With a check at 10:00 and a
        // start at 12:00, the next one is due at 10:00 the following day.
        QCOMPARE(updater.nextScheduledCheckDate(), lastRun.addDays(1));
        controller->setAutomaticallyChecks(false);
        QCOMPARE(updater.nextScheduledCheckDate(), std::nullopt);

        // Two days without a check: one is due at once.
        now = now.addDays(2);
        // The last check is now 2 hours plus 2 days old, 50 hours against an interval of 24.
        // Switching the checks back on has to notice this and not plan another full day ahead.
        controller->setAutomaticallyChecks(true);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, deadline);
        QTRY_VERIFY_WITH_TIMEOUT(!updater.sessionInProgress(), deadline);
        // The recorded date equals the test's clock exactly, so it was taken from the configured
        // time source and not from the system.
        QCOMPARE(updater.lastUpdateCheckDate(), now);
        QCOMPARE(updater.nextScheduledCheckDate(), now.addDays(1));
        QCOMPARE(dialogs_->shown, QStringList());
    }

    void startFailure_isLoggedAndShownWhenTheUserAsks_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no address") << QString() << "No update feed address is configured.";
        QTest::newRow("plain http")
            << "http://updates.example.com/feed.json"
            << "The update feed address \"http://updates.example.com/feed.json\" is not secure: "
               "Tidymote checks for updates over HTTPS only.";
    }
    void startFailure_isLoggedAndShownWhenTheUserAsks() {
        QFETCH(QString, configured);
        QFETCH(QString, reason);
        // The log switch is read once per process: the logging side runs in a child.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Switches logging on for the child. The next two settings let it run without a display
        // and give it a settings directory of its own, so it shares no stored values with this
        // process.
        env.insert(QStringLiteral("TIDYMOTE_LOG"), QStringLiteral("debug"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.filePath(QStringLiteral("child")));
        child.setProcessEnvironment(env);
        // Runs this same test program, where main() recognises the option. For the row without an
        // address the empty text is still passed as an argument, so main() counts three in both
        // rows.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--start-child"), configured});
        QVERIFY(child.waitForFinished(deadline));
        QCOMPARE(child.exitCode(), 0);
        const QString err = QString::fromUtf8(child.readAllStandardError());
        // Qt may warn about the environment on the same stream; the log's lines are stamped.
        const QStringList logLines = err.split('\n').filter(QRegularExpression("^\\[\\d"));
        // One line and no more: the failed start is logged once. The filter above keeps lines that
        // open with a bracket and a digit.
        QCOMPARE(logLines.size(), 1);
        QVERIFY2(logLines.first().endsWith("] updater did not start: " + reason), qPrintable(err));

        // The second half runs in this process with the same address and looks at what the user
        // sees instead of the log.
        auto controller = makeController(configuration(configured));
        controller->start();
        QVERIFY(!controller->controller().updater().isStarted());
        controller->checkForUpdates();
        // The stored reason is shown directly, with no progress box before it, because an updater
        // that did not start has nothing to fetch.
        QCOMPARE(dialogs_->shown, QStringList{"error " + reason});
    }

    void standardDialogs_showFeedTextAsTypedAndAnswer() {
        StandardUpdaterDialogs dialogs(QStringLiteral("Tidymote"));
        // Looks the boxes up anew at each call, because the dialogs replace one box with another
        // and an earlier pointer may be stale.
        const auto boxes = [] {
            QList<QMessageBox*> visible;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                    visible << box;
            return visible;
        };
        bool cancelled = false;
        dialogs.showChecking([&] { cancelled = true; });
        QCOMPARE(boxes().size(), 1);

        // The feed's text holds markup and a remote image. Shown as rich text it would turn bold
        // and refer to an outside address. Shown as typed, the tags stay visible.
        const QString notes = QStringLiteral("<img src=\"http://tracker.example/x.png\"><b>Bold</b>");
        std::optional<UpdaterDialogs::Choice> answer;
        dialogs.showUpdateFound({QStringLiteral("2.0.0"), QStringLiteral("20"),
                                 QUrl("https://tidymote.io/r"), notes},
                                QStringLiteral("1.0.0"), [&](UpdaterDialogs::Choice c) { answer = c; });
        QTRY_COMPARE(boxes().size(), 1);  // the progress box made way, without cancelling
        QVERIFY(!cancelled);
        QMessageBox* box = boxes().first();
        QCOMPARE(box->windowTitle(), QStringLiteral("Software Update"));
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        // The order of buttons in a message box depends on the platform's conventions, so the
        // texts are sorted before they are compared.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Download…", "Remind Me Later", "Skip This Version"}));
        bool notesShown = false;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // The dialogs add zero-width spaces where long words may break. They are taken out of
            // a copy of the text, or the notes would not be found in it.
            if (QString(label->text()).remove(QChar(0x200B)).contains(notes)) {
                notesShown = true;
                // The default format of a QLabel guesses from the content and would treat these
                // tags as rich text, so the plain format has to be set explicitly.
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        QVERIFY(notesShown);
        // The button is found by its text, as its position may vary. click() delivers its signal
        // before it returns, so the answer can be compared straight after the loop.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String("Skip This Version"))
                button->click();
        QCOMPARE(answer, UpdaterDialogs::Choice::skip);

        bool acknowledged = false;
        dialogs.showUpToDate(QStringLiteral("1.0.0"), [&] { acknowledged = true; });
        QTRY_COMPARE(boxes().size(), 1);
        QCOMPARE(boxes().first()->text(), QStringLiteral("You're up to date"));
        // Closing the box with the keyboard has to count as an acknowledgement too, or the updater
        // would go on waiting for one.
        QTest::keyClick(boxes().first(), Qt::Key_Escape);
        QVERIFY(acknowledged);
    }

    void standardDialogs_longWordsWrapInsideTheBox_data() {
        QTest::addColumn<QString>("notes");
        // 30 letters nine times over, 270 without a space. Ordinary word wrap finds no place to
        // break it, so the box would grow with the text.
        QTest::newRow("one long word") << QStringLiteral("averyverylongwordwithoutabreak").repeated(9);
        QTest::newRow("wide letters") << QString(300, QLatin1Char('W'));
        QTest::newRow("long link among words")
            << QStringLiteral("See https://tidymote.io/releases/") + QStringLiteral("2.0.0-").repeated(30)
                   + QStringLiteral(" for more.");
        // Each letter is an e followed by a combining accent, so 120 visible letters take 240
        // characters. A break put in at a fixed count could fall between the two.
        QTest::newRow("accented letters") << QStringLiteral("e\u0301").repeated(120);
    }
    void standardDialogs_longWordsWrapInsideTheBox() {
        QFETCH(QString, notes);
        StandardUpdaterDialogs dialogs(QStringLiteral("Tidymote"));
        dialogs.showUpdateFound({QStringLiteral("2.0.0"), QStringLiteral("20"),
                                 QUrl("https://tidymote.io/r"), notes},
                                QStringLiteral("1.0.0"), [](UpdaterDialogs::Choice) {});
        QMessageBox* box = shownBox();
        QVERIFY(box != nullptr);
        // The size and place of a window are settled only once it is on screen, so the
        // measurements below have to wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        const QRect screen = box->screen()->availableGeometry();
        QVERIFY2(screen.contains(box->geometry()),
                 qPrintable(QStringLiteral("%1 wide").arg(box->width())));

        // QMessageBox gives its inner labels fixed object names and offers no accessor for them.
        // The null check turns a missing label into a failed test and not a crash.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(label != nullptr);
        QVERIFY(label->wordWrap());
        // Wrapped at a width of one pixel, the text engine the label draws with puts each
        // piece it cannot break on a line of its own: the widest must fit the label.
        const QRect pieces = label->fontMetrics().boundingRect(QRect(0, 0, 1, 1 << 20),
                                                               Qt::TextWordWrap, label->text());
        QVERIFY2(pieces.width() <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(pieces.width()).arg(label->contentsRect().width())));
        // A label lower than its wrapped text needs would cut off the last lines even though the
        // width fits.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        // The notes letter for letter: only invisible break opportunities were added, and
        // none parts a letter from its accent.
        QString shown = label->text();
        // Has to run before the zero-width spaces are removed below. The condition at + 1 < size
        // keeps the look at the next character inside the text, and an empty text skips the loop.
        for (qsizetype at = 0; at + 1 < shown.size(); ++at)
            QVERIFY(!(shown[at] == QChar(0x200B) && shown[at + 1].isMark()));
        shown.remove(QChar(0x200B));
        QVERIFY(shown.contains(notes));
        dialogs.dismiss();
    }

    void standardDialogs_boxesLookAlike_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("checking") << QStringLiteral("checking");
        QTest::newRow("up to date") << QStringLiteral("up to date");
        QTest::newRow("update found") << QStringLiteral("update found");
        QTest::newRow("error") << QStringLiteral("error");
    }
    void standardDialogs_boxesLookAlike() {
        QFETCH(QString, kind);
        StandardUpdaterDialogs dialogs(QStringLiteral("Tidymote"));
        // The callbacks are empty because nobody answers here: each box is measured while open and
        // then taken down by dismiss().
        if (kind == QLatin1String("checking"))
            dialogs.showChecking({});
        else if (kind == QLatin1String("up to date"))
            dialogs.showUpToDate(QStringLiteral("1.0.0"), {});
        else if (kind == QLatin1String("update found"))
            dialogs.showUpdateFound({QStringLiteral("2.0.0"), QStringLiteral("20"),
                                     QUrl("https://tidymote.io/r"), QStringLiteral("Faster.")},
                                    QStringLiteral("1.0.0"), {});
        else
            dialogs.showError(QStringLiteral("The feed could not be read."), {});
        QMessageBox* box = shownBox();
        QVERIFY(box != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(box));

        auto* headline = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(headline != nullptr && headline->font().bold());
        // Some styles and desktops put icons on standard buttons. None may appear, so that the
        // boxes look alike on all of them.
        for (QAbstractButton* button : box->buttons())
            QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
        verifyRoomyButtons(box);

        // Only the wait for an answer shows a busy bar: one without an end, under the texts
        // and over the buttons.
        auto* busy = box->findChild<QProgressBar*>();
        // The bar may be absent or merely hidden in the other boxes, and both count as not shown.
        QCOMPARE(busy != nullptr && busy->isVisible(), kind == QLatin1String("checking"));
        if (busy != nullptr) {
            // A QProgressBar whose minimum and maximum are both 0 shows a moving bar without an
            // end, which suits a wait of unknown length.
            QCOMPARE(busy->minimum(), 0);
            QCOMPARE(busy->maximum(), 0);
            auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            QVERIFY(busy->geometry().top() > informative->geometry().top());
            // The bar and the buttons may have different parents, so both positions are converted
            // to the box's coordinates. The bottom edge of the bar must not lie below the top edge
            // of any button.
            for (QAbstractButton* button : box->buttons())
                QVERIFY(busy->mapTo(box, QPoint(0, busy->height())).y()
                        <= button->mapTo(box, QPoint(0, 0)).y());
        }
        dialogs.dismiss();
    }
};

// "--start-child ADDRESS": starts an update controller whose configured feed is ADDRESS,
// for the log test.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Only the exact form with one address is taken as child mode. Other arguments go on to Qt
    // Test, so its own options and test names still work.
    if (argc == 3 && qstrcmp(argv[1], "--start-child") == 0) {
        AppSettings::registerDefaults();
        // The build's own configuration with just the address replaced, so the child starts as the
        // app would.
        UpdaterConfiguration config = UpdateController::standardConfiguration();
        config.feedAddress = QString::fromUtf8(argv[2]);
        UpdateController controller(std::move(config), std::make_unique<StandardUpdaterDialogs>("Tidymote"));
        controller.start();
        // The event loop is not entered: a refused address is reported inside start(), and that
        // log line is all the parent process waits for.
        return 0;
    }
    TestUpdates test;
    // Returns the number of failed tests as the exit code, so 0 means that everything passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updates.moc"

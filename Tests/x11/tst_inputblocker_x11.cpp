// The input blocker with the real X11 grab, in a private X session: input goes in through
// XTEST, the blocker runs in the input test host (a separate process, as the app would),
// and the witness, a focused window of another client, shows what leaked.
#include "Witness.h"
#include "XInput.h"

#include <QGuiApplication>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

constexpr int patience = 30'000; // milliseconds, for a loaded machine

// The input test host (Tests/helpers/input-test-host.cpp), driven over its standard input.
class Host {
public:
    Host() {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
        });
    }
    ~Host() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel(); // the host gives the input back and leaves
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

    bool start() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TIDYMOTE_INPUT_HOST_PATH), {QStringLiteral("--quiet")});
        return process_.waitForStarted(patience) && !waitFor(QStringLiteral("ready")).isNull();
    }

    void send(const QString& command) {
        process_.write((command + '\n').toUtf8());
        process_.waitForBytesWritten(patience);
    }

    // The first line from now on that starts with `prefix`; null after the deadline.
    QString waitFor(const QString& prefix, int timeoutMs = patience) {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            for (; seen_ < lines_.size(); ++seen_) {
                if (lines_[seen_].startsWith(prefix))
                    return lines_[seen_++];
            }
            if (deadline.hasExpired() || process_.state() != QProcess::Running)
                return {};
            QTest::qWait(5);
        }
    }

    // Every line so far.
    const QStringList& lines() const { return lines_; }

    int keys() {
        send(QStringLiteral("keys"));
        return waitFor(QStringLiteral("keys ")).section(' ', 1).toInt();
    }

    // Starts a lock; the hold and pass-through areas are read from the answer.
    bool lock(const QString& mode) {
        send(QStringLiteral("start ") + mode);
        const QStringList words = waitFor(QStringLiteral("started ")).split(' ');
        if (words.size() != 12)
            return false;
        hold_ = QRect(words[3].toInt(), words[4].toInt(), words[5].toInt(), words[6].toInt());
        pass_ = QRect(words[8].toInt(), words[9].toInt(), words[10].toInt(), words[11].toInt());
        return true;
    }

    QRect hold() const { return hold_; }
    QRect pass() const { return pass_; }

private:
    QProcess process_;
    QStringList lines_;
    qsizetype seen_ = 0;
    QRect hold_, pass_;
};

bool xdotool(const QStringList& arguments) { return XInput::xdotool(arguments); }

// Another X client with a small window of its own, which can take the keyboard or the
// pointer for itself and tell whether some other client holds it.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 2400, 700, 20,
                          20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_map_window(connection_, window_);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~OtherClient() { xcb_disconnect(connection_); }

    xcb_grab_status_t grabKeyboard(xcb_timestamp_t time = XCB_CURRENT_TIME) {
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            connection_,
            xcb_grab_keyboard(connection_, 0, window_, time, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const auto status = reply ? xcb_grab_status_t(reply->status) : XCB_GRAB_STATUS_NOT_VIEWABLE;
        free(reply);
        return status;
    }

    xcb_grab_status_t grabPointer(xcb_timestamp_t time = XCB_CURRENT_TIME) {
        xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
            connection_,
            xcb_grab_pointer(connection_, 0, window_, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, time),
            nullptr);
        const auto status = reply ? xcb_grab_status_t(reply->status) : XCB_GRAB_STATUS_NOT_VIEWABLE;
        free(reply);
        return status;
    }

    void ungrabPointer() {
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    // Asks for the device with a time from before any grab: the server answers that
    // another client holds it before it looks at the time, and otherwise refuses the time.
    // Either way nothing is grabbed.
    bool keyboardHeldByAnother() { return grabKeyboard(1) == XCB_GRAB_STATUS_ALREADY_GRABBED; }
    bool pointerHeldByAnother() { return grabPointer(1) == XCB_GRAB_STATUS_ALREADY_GRABBED; }

private:
    xcb_connection_t* const connection_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
};

bool moveTo(QPoint at) {
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

QPoint pointer() {
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"),
                                              QStringLiteral("--shell")});
    process.waitForFinished(patience);
    QPoint at;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("X=")))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

} // namespace

class TestInputBlockerX11 : public QObject {
    Q_OBJECT

    std::unique_ptr<Host> host;
    std::unique_ptr<Witness> witness;
    const QRect witnessArea{100, 100, 400, 300};

    // Nothing reached the witness before a sentinel that is sent with the lock ended: the
    // X server delivers in order, so anything that leaked would show up first.
    void checkNothingLeakedUntilKeySentinel() {
        host->send(QStringLiteral("stop"));
        QVERIFY(!host->waitFor(QStringLiteral("stopped")).isNull());
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("z")}));
        QTRY_COMPARE_WITH_TIMEOUT(witness->keyReleases(), 1, patience);
        QCOMPARE(witness->events(), (QStringList{"key press 52", "key release 52"}));
    }

    void checkNothingLeakedUntilClickSentinel() {
        host->send(QStringLiteral("stop"));
        QVERIFY(!host->waitFor(QStringLiteral("stopped")).isNull());
        QVERIFY(moveTo(witness->center()));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("2")}));
        QTRY_COMPARE_WITH_TIMEOUT(witness->buttonReleases(), 1, patience);
        QCOMPARE(witness->events().size(), 2);
        QVERIFY2(witness->events().first().startsWith(QLatin1String("button press 2 ")),
                 qPrintable(witness->events().join(", ")));
    }

private slots:
    void init() {
        host = std::make_unique<Host>();
        QVERIFY(host->start());
        witness = std::make_unique<Witness>();
    }
    void cleanup() {
        witness.reset();
        host.reset();
    }

    void keyboardMode_swallowsAndCountsTypedKeysUntilStopped() {
        QVERIFY(witness->start(witnessArea));
        QVERIFY(host->lock(QStringLiteral("keyboard")));
        QString text;
        for (int i = 0; i < 100; ++i)
            text += QLatin1String("abcdefghij");
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"),
                         text}));
        QTRY_COMPARE_WITH_TIMEOUT(host->keys(), 1000, patience);
        checkNothingLeakedUntilKeySentinel();
    }

    void keyboardMode_swallowsModifiersAndMediaKeysWithoutCounting() {
        QVERIFY(witness->start(witnessArea));
        QVERIFY(host->lock(QStringLiteral("keyboard")));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("shift"), QStringLiteral("ctrl"),
                         QStringLiteral("alt"), QStringLiteral("super"),
                         QStringLiteral("Caps_Lock"), QStringLiteral("Caps_Lock"),
                         QStringLiteral("XF86AudioRaiseVolume"), QStringLiteral("XF86AudioMute"),
                         QStringLiteral("XF86AudioPlay"),
                         QStringLiteral("XF86MonBrightnessUp")}));
        // One ordinary key after them: once it is counted, the ones before were judged.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
        QTRY_COMPARE_WITH_TIMEOUT(host->keys(), 1, patience);
        checkNothingLeakedUntilKeySentinel();
    }

    void keyboardMode_clicksStillReachOtherWindows() {
        QVERIFY(witness->start(witnessArea));
        QVERIFY(host->lock(QStringLiteral("keyboard")));
        QVERIFY(moveTo(witness->center()));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
        QTRY_COMPARE_WITH_TIMEOUT(witness->buttonReleases(), 2, patience);
        QCOMPARE(witness->buttonPresses(), 2);
        QCOMPARE(witness->keyPresses(), 0);
    }

    void pointerModes_swallowClicksScrollsAndDragsButNotMoves_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("keyboardAndTrackpad") << QStringLiteral("keyboardAndTrackpad");
        QTest::newRow("screen") << QStringLiteral("screen");
    }
    void pointerModes_swallowClicksScrollsAndDragsButNotMoves() {
        QFETCH(QString, mode);
        QVERIFY(witness->start(witnessArea));
        QVERIFY(host->lock(mode));
        const QPoint target = witness->center();
        QVERIFY(moveTo(target));
        QTRY_COMPARE_WITH_TIMEOUT(pointer(), target, patience);
        for (const char* button : {"1", "3", "4", "5", "2", "8"})
            QVERIFY(xdotool({QStringLiteral("click"), QLatin1String(button)}));
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QVERIFY(moveTo(target + QPoint(50, 40)));
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QTRY_COMPARE_WITH_TIMEOUT(pointer(), target + QPoint(50, 40), patience);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
        QTRY_COMPARE_WITH_TIMEOUT(host->keys(), 1, patience);
        checkNothingLeakedUntilClickSentinel();
        QVERIFY2(!host->lines().contains(QStringLiteral("hold true")),
                 qPrintable(host->lines().join(", ")));
    }

    void pointerModes_passThroughReachesOurWindowAndHoldIsReported_data() {
        pointerModes_swallowClicksScrollsAndDragsButNotMoves_data();
    }
    void pointerModes_passThroughReachesOurWindowAndHoldIsReported() {
        QFETCH(QString, mode);
        QVERIFY(host->lock(mode));

        // A left click inside the pass-through area reaches the window; a right click and a
        // scroll there do not.
        const QPoint pass = host->pass().center();
        QVERIFY(moveTo(pass));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        const QString at = QStringLiteral(" %1 %2").arg(pass.x()).arg(pass.y());
        QCOMPARE(host->waitFor(QStringLiteral("window ")), QStringLiteral("window press") + at);
        QCOMPARE(host->waitFor(QStringLiteral("window ")), QStringLiteral("window release") + at);

        // A press on the hold area holds until the release, wherever that happens; the
        // window sees neither.
        QVERIFY(moveTo(host->hold().center()));
        QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        QCOMPARE(host->waitFor(QStringLiteral("hold ")), QStringLiteral("hold true"));
        QVERIFY(moveTo(QPoint(900, 600)));
        QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        QCOMPARE(host->waitFor(QStringLiteral("hold ")), QStringLiteral("hold false"));

        // Everything the window received, in order, now that a last key was judged.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
        QTRY_COMPARE_WITH_TIMEOUT(host->keys(), 1, patience);
        QStringList reached;
        for (const QString& line : host->lines()) {
            if (line.startsWith(QLatin1String("window ")) || line.startsWith(QLatin1String("hold ")))
                reached.append(line);
        }
        QCOMPARE(reached, (QStringList{QStringLiteral("window press") + at,
                                       QStringLiteral("window release") + at,
                                       QStringLiteral("hold true"), QStringLiteral("hold false")}));
    }

    void grabHeldElsewhere_startFailsWithinASecondHoldingNothing_data() {
        QTest::addColumn<QString>("taken");
        QTest::newRow("keyboard taken") << QStringLiteral("keyboard");
        QTest::newRow("pointer taken, after our keyboard grab") << QStringLiteral("pointer");
    }
    void grabHeldElsewhere_startFailsWithinASecondHoldingNothing() {
        QFETCH(QString, taken);
        QVERIFY(witness->start(witnessArea, {QStringLiteral("--grab"), taken}));
        host->send(QStringLiteral("start screen"));
        const QString answer = host->waitFor(QStringLiteral("failed screen "));
        QVERIFY2(!answer.isNull(), qPrintable(host->lines().join(", ")));
        // It kept asking for about a second, then gave up rather than hang.
        const int took = answer.section(' ', 2).toInt();
        QVERIFY2(took >= 900 && took < 10'000, qPrintable(answer));

        // The host holds neither half: keys and clicks go where they would without it.
        QVERIFY(moveTo(witness->center()));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
        QTRY_COMPARE_WITH_TIMEOUT(witness->keyReleases(), 1, patience);
        QTRY_COMPARE_WITH_TIMEOUT(witness->buttonReleases(), 1, patience);
        QCOMPARE(host->keys(), 0);
    }

    // Closing a Qt popup ungrabs the keyboard, which must not end the lock.
    void keyboardMode_menuOpenedAndClosed_keysStaySwallowed() {
        QVERIFY(witness->start(witnessArea));
        QVERIFY(host->lock(QStringLiteral("keyboard")));
        for (int round = 1; round <= 2; ++round) {
            host->send(QStringLiteral("menu"));
            QVERIFY(!host->waitFor(QStringLiteral("menu shown")).isNull());
            QVERIFY(moveTo(QPoint(900, 600)));
            QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
            QVERIFY(!host->waitFor(QStringLiteral("menu hidden")).isNull());
            QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
                             QStringLiteral("1"), QStringLiteral("abcdefghij")}));
            QTRY_COMPARE_WITH_TIMEOUT(host->keys(), 10 * round, patience);
        }
        checkNothingLeakedUntilKeySentinel();
    }

    // A popup of ours ends the app's grabs on Qt's connection when it closes, and while the
    // app is busy another program can take the pointer: asking for it back fails then, so
    // it is asked again until that program lets go. The keyboard is held on a connection
    // of its own, which the popup does not touch.
    void keyboardAndTrackpadMode_pointerTakenByAnotherClient_takenBackWhenItLetsGo() {
        QVERIFY(witness->start(witnessArea));
        QVERIFY(host->lock(QStringLiteral("keyboardAndTrackpad")));
        OtherClient other;
        QVERIFY(other.keyboardHeldByAnother());
        QVERIFY(other.pointerHeldByAnother());
        host->send(QStringLiteral("drop 1500"));
        QVERIFY(!host->waitFor(QStringLiteral("dropped")).isNull());
        QCOMPARE(other.grabPointer(), XCB_GRAB_STATUS_SUCCESS);
        QCOMPARE(other.grabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
        QVERIFY(!host->waitFor(QStringLiteral("resumed")).isNull());
        // Two checks later the host has long caught up with the end of its grab, and found
        // the pointer taken.
        QVERIFY(!host->waitFor(QStringLiteral("rechecked")).isNull());
        QVERIFY(!host->waitFor(QStringLiteral("rechecked")).isNull());
        QVERIFY(!other.pointerHeldByAnother());
        other.ungrabPointer();

        QTRY_VERIFY_WITH_TIMEOUT(other.pointerHeldByAnother(), patience);
        QVERIFY(other.keyboardHeldByAnother());
        QVERIFY(moveTo(witness->center()));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"),
                         QStringLiteral("abcdefghij")}));
        QTRY_COMPARE_WITH_TIMEOUT(host->keys(), 10, patience);
        checkNothingLeakedUntilKeySentinel();
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestInputBlockerX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_inputblocker_x11.moc"

#include "LockController.h"
#include "LockHost.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QtTest>

#include <csignal>

// The keyboard lock on GNOME Shell with Tidymote's extension enabled (Sources/
// gnome-extension, the form GNOME Shell 43 loads), where the shell itself holds the keys
// and the pointer stays free: what the lock of tst_waylandlock does not show. The shell's
// own shortcuts do nothing; the shell lets go at once when the app dies, and the app ends
// the lock as lost when the extension goes; only the app may use the extension; the card
// shows where the pointer is. The lock runs in the lock host, which owns the app's bus
// name as the app does.
class TestShellKeyboardLock : public QObject {
    Q_OBJECT

    std::unique_ptr<LockHost> host_;

    bool keysCaught(int count) {
        return QTest::qWaitFor([&] { return LockHost::number(host_->state(), QStringLiteral("keys")) >= count; },
                               WaylandInput::deadline);
    }

    bool startKeyboardLock() {
        host_->send(QStringLiteral("lock keyboard"));
        return host_->waitFor(QStringLiteral("changed locked=1"));
    }

    // A call on the extension's interface from this test, which does not own the app's
    // name; the error's name, or empty when it was accepted.
    static QString callAsStranger(const QString& method, const QVariantList& arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.Shell"), QStringLiteral("/io/tidymote/Tidymote/KeyboardLock"),
            QStringLiteral("io.tidymote.Tidymote.KeyboardLock"), method);
        call.setArguments(arguments);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, WaylandInput::deadline);
        return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
    }

    // The shell's own gnome-extensions tool, as a user would run it.
    static bool extensions(const QString& verb) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(QStringLiteral("gnome-extensions"), {verb, QStringLiteral("tidymote@tidymote.io")});
        return tool.waitForFinished(WaylandInput::deadline) && tool.exitCode() == 0;
    }

    static bool overviewShown() {
        QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get.setArguments({QStringLiteral("org.gnome.Shell"), QStringLiteral("OverviewActive")});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, WaylandInput::deadline);
        return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    }

private slots:
    void initTestCase() {
        QVERIFY2(WaylandInput::shellLocksKeyboard(), "needs GNOME Shell with the extension in scripts/wayland-session");
        qDBusRegisterMetaType<QMap<QString, QString>>();
    }
    void init() {
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start({}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}));
    }
    void cleanup() { host_.reset(); }

    // The trust check says so, and the lock is the shell's: no cover, the card drawn by the
    // shell, centred on the monitor the pointer is on.
    void keyboardLock_isTheShells_onThePointersMonitor_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("output");
        QTest::newRow("pointer on the left output") << QPoint(300, 300) << QRect(0, 0, 1280, 800);
        QTest::newRow("pointer on the right output") << QPoint(2000, 500) << QRect(1280, 0, 1280, 800);
    }
    void keyboardLock_isTheShells_onThePointersMonitor() {
        QFETCH(QPoint, pointer);
        QFETCH(QRect, output);
        host_->send(QStringLiteral("alone"));
        QVERIFY(host_->waitFor(QStringLiteral("alone 1")));
        host_->send(QStringLiteral("trusted"));
        QVERIFY(host_->waitFor(QStringLiteral("trusted 1")));
        QVERIFY(WaylandInput::moveTo(pointer));
        QVERIFY(startKeyboardLock());
        QString state;
        QTRY_VERIFY_WITH_TIMEOUT(!LockHost::field(state = host_->state(), QStringLiteral("card")).isNull(),
                                 WaylandInput::deadline);
        const QRect card = LockHost::field(state, QStringLiteral("card"));
        QVERIFY2(output.contains(card) && qAbs(card.center().x() - output.center().x()) <= 1
                     && qAbs(card.center().y() - output.center().y()) <= 1,
                 qPrintable(state));
        QVERIFY2(card.contains(LockHost::field(state, QStringLiteral("unlock")))
                     && card.contains(LockHost::field(state, QStringLiteral("add"))),
                 qPrintable(state));
        QVERIFY2(state.contains(QStringLiteral("blackouts= ")), qPrintable(state));
        // The card says what the app's card says, the key count included.
        QVERIFY(WaylandInput::type(QStringLiteral("abc")));
        QVERIFY(keysCaught(3));
        QTRY_COMPARE_WITH_TIMEOUT(host_->caught(), QStringLiteral("3 key presses caught"), WaylandInput::deadline);
    }

    // The shell's own shortcuts do nothing while the keys are locked: Alt+Tab switches to no
    // other window, Super opens no overview, Super+H hides no window. A click into the
    // other window still moves the focus there, as a click does; its keys stay locked.
    void shellShortcuts_doNothing_butAClickStillFocuses_data() {
        QTest::addColumn<QString>("chord");
        QTest::newRow("Alt+Tab") << "alt+Tab";
        QTest::newRow("Super") << "Super_L";
        QTest::newRow("Super+H") << "logo+h";
        QTest::newRow("a click into the other window") << "";
    }
    void shellShortcuts_doNothing_butAClickStillFocuses() {
        QFETCH(QString, chord);
        WaylandWitness other, focused;
        QVERIFY(other.start(0));
        // The newest window has the focus.
        QVERIFY(focused.start(1));
        QTRY_VERIFY_WITH_TIMEOUT(!other.hasKeyboard(), WaylandInput::deadline);
        QVERIFY(startKeyboardLock());

        if (chord.isEmpty())
            QVERIFY(WaylandInput::click(other.center()));
        else
            QVERIFY(WaylandInput::key(chord));
        // Keys typed after it are handled after it: once they are caught, so was it.
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QVERIFY(keysCaught(10));
        QTest::qWait(300);
        if (chord.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(other.hasKeyboard() && other.buttonPresses() == 1, WaylandInput::deadline);
            QVERIFY(!focused.hasKeyboard());
        } else {
            QVERIFY2(focused.hasKeyboard() && !other.hasKeyboard(), qPrintable(focused.events().join(QLatin1Char('\n'))));
            QVERIFY(!overviewShown());
        }
        QCOMPARE(other.keyPresses() + focused.keyPresses(), 0);
        QCOMPARE(LockHost::number(host_->state(), QStringLiteral("locked")), 1);

        // The window with the focus (not minimised, not switched away from) gets the keys
        // once the lock ends.
        host_->send(QStringLiteral("finish unlocked"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        QVERIFY(WaylandInput::type(QStringLiteral("back")));
        WaylandWitness& hasFocus = chord.isEmpty() ? other : focused;
        QTRY_COMPARE_WITH_TIMEOUT(hasFocus.keyPresses(), 4, WaylandInput::deadline);
        QVERIFY(!overviewShown());
    }

    // Only the app may use the extension: a call from anyone else is refused, and changes
    // nothing, whether or not the app holds a lock.
    void callerOtherThanTheApp_isRefused_data() {
        QTest::addColumn<bool>("appLocked");
        QTest::addColumn<QString>("method");
        QTest::newRow("Lock, the app idle") << false << "Lock";
        QTest::newRow("Lock, the app locked") << true << "Lock";
        QTest::newRow("Unlock, the app locked") << true << "Unlock";
        QTest::newRow("ShowCard, the app locked") << true << "ShowCard";
    }
    void callerOtherThanTheApp_isRefused() {
        QFETCH(bool, appLocked);
        QFETCH(QString, method);
        WaylandWitness witness;
        QVERIFY(witness.start(0));
        if (appLocked)
            QVERIFY(startKeyboardLock());
        const QVariantList arguments =
            method == QLatin1String("Lock")       ? QVariantList{quint32(60)}
            : method == QLatin1String("ShowCard") ? QVariantList{QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("headline"), QStringLiteral("x")}})}
                                                  : QVariantList{};
        QCOMPARE(callAsStranger(method, arguments), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));

        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        if (appLocked) {
            QVERIFY(keysCaught(10));
            QCOMPARE(witness.keyPresses(), 0);
            QCOMPARE(LockHost::number(host_->state(), QStringLiteral("locked")), 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(witness.keyPresses(), 10, WaylandInput::deadline);
        }
    }

    // The app killed mid-lock cannot keep the keys: the shell lets go the moment its bus
    // name goes.
    void appKilled_keysComeBackWithinASecond() {
        WaylandWitness witness;
        QVERIFY(witness.start(0));
        QVERIFY(startKeyboardLock());
        QVERIFY(WaylandInput::type(QStringLiteral("a")));
        QVERIFY(keysCaught(1));

        QElapsedTimer killed;
        QCOMPARE(::kill(host_->pid(), SIGKILL), 0);
        killed.start();
        while (witness.keyPresses() == 0 && killed.elapsed() < 1000) {
            WaylandInput::key(QStringLiteral("b"));
            QTest::qWait(20);
        }
        QVERIFY2(witness.keyPresses() > 0, "no key reached the witness within 1 s of the kill");
        qInfo("the first key reached the witness %lld ms after the kill", killed.elapsed());
    }

    // A stopped app cannot keep the keys either, even with no guardian to end it: the shell
    // holds them for a short lease at a time, which a stopped app does not renew. Back,
    // the app ends the lock as lost.
    void appStopped_unguarded_keysComeBackWhenItsLeaseEnds() {
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start({QStringLiteral("--unguarded")}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}));
        WaylandWitness witness;
        QVERIFY(witness.start(0));
        QVERIFY(startKeyboardLock());
        QVERIFY(WaylandInput::type(QStringLiteral("a")));
        QVERIFY(keysCaught(1));

        QVERIFY(host_->hang());
        QVERIFY2(host_->repeatUntil(
                     20'000, [] { WaylandInput::key(QStringLiteral("b")); },
                     [&] { return witness.keyPresses() > 0; }),
                 "the keys did not come back while the app was stopped");
        qInfo("the keys came back %lld ms after the app stopped", host_->hungFor());
        QCOMPARE(::kill(host_->pid(), SIGCONT), 0);
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        QVERIFY2(host_->errors().contains(QStringLiteral("lock finished: input lost")), qPrintable(host_->errors()));
    }

    // The extension disabled mid-lock: the shell lets go, and the app ends the lock as
    // lost, says so, and no longer counts the keyboard alone as lockable. Enabled again, it
    // locks again.
    void extensionDisabledMidLock_theLockEndsAsLost() {
        WaylandWitness witness;
        QVERIFY(witness.start(0));
        QVERIFY(startKeyboardLock());
        QVERIFY(extensions(QStringLiteral("disable")));
        const auto enableAgain = qScopeGuard([] { extensions(QStringLiteral("enable")); });
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        QVERIFY2(host_->errors().contains(QStringLiteral("lock finished: input lost")), qPrintable(host_->errors()));
        QVERIFY2(host_->errors().contains(QStringLiteral("notice: Keys are no longer blocked")),
                 qPrintable(host_->errors()));
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QTRY_COMPARE_WITH_TIMEOUT(witness.keyPresses(), 10, WaylandInput::deadline);
        QTRY_VERIFY_WITH_TIMEOUT((host_->send(QStringLiteral("alone")), host_->waitFor(QStringLiteral("alone 0"), 100)),
                                 WaylandInput::deadline);

        QVERIFY(extensions(QStringLiteral("enable")));
        QTRY_VERIFY_WITH_TIMEOUT((host_->send(QStringLiteral("alone")), host_->waitFor(QStringLiteral("alone 1"), 100)),
                                 WaylandInput::deadline);
        QVERIFY(startKeyboardLock());
        QVERIFY(WaylandInput::type(QStringLiteral("abc")));
        QVERIFY(keysCaught(3));
        QCOMPARE(witness.keyPresses(), 10);
    }
};

QTEST_MAIN(TestShellKeyboardLock)
#include "tst_shellkeyboardlock.moc"

#include "LockController.h"
#include "LockHost.h"
#include "ShellDialogs.h"
#include "ShortcutsPermission.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QtTest>

// On GNOME Shell the covers hold the keys only once the user has allowed it in the shell's
// own dialog, which it raises at the first lock and answers from memory after that. The
// lock waits for the answer claiming nothing, starts whole on a yes, and on a no starts
// nothing and leaves the app's permission state false. The dialog is answered as a user
// does, with Return (Allow, its default) or Escape (Deny), once the shell reports it open
// with the key focus in it.
class TestWaylandPermission : public QObject {
    Q_OBJECT

    std::unique_ptr<LockHost> host_;

    static QString question() {
        return QStringLiteral("opened Allow inhibiting shortcuts | The application Tidymote wants to inhibit shortcuts");
    }

    // The shell asks again about an app whose answer the permission store no longer holds.
    static void forgetTheAnswer() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
            QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
            QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("Delete"));
        call.setArguments({QStringLiteral("gnome"), QStringLiteral("shortcuts-inhibitor")});
        // Nothing stored yet answers with an error.
        QDBusConnection::sessionBus().call(call, QDBus::Block, WaylandInput::deadline);
    }

    // A guardian left armed with nothing feeding it would have ended the host by then.
    void checkAliveSixSecondsAfter(const QElapsedTimer& since) {
        while (since.elapsed() < 6000 && host_->process().state() == QProcess::Running)
            QTest::qWait(100);
        QVERIFY2(host_->process().state() == QProcess::Running, qPrintable(host_->errors()));
        QVERIFY2(host_->state().contains(QStringLiteral("phase=idle")), qPrintable(host_->state()));
    }

    bool keysCaught(int count) {
        return QTest::qWaitFor([&] { return LockHost::number(host_->state(), QStringLiteral("keys")) >= count; },
                               WaylandInput::deadline);
    }

private slots:
    void initTestCase() {
        QVERIFY2(ShellDialogs::available(), "needs GNOME Shell in scripts/wayland-session");
    }
    void init() {
        forgetTheAnswer();
        QCOMPARE(ShortcutsPermission::remembered(), ShortcutsPermission::Answer::unknown);
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start({}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}));
    }
    void cleanup() { host_.reset(); }

    void firstLock_waitsForTheDialog_andAllowStartsTheWholeLock_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("screen") << "screen";
        QTest::newRow("keyboard and trackpad") << "keyboardAndTrackpad";
    }
    void firstLock_waitsForTheDialog_andAllowStartsTheWholeLock() {
        QFETCH(QString, mode);
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        ShellDialogs dialogs;
        host_->send(QStringLiteral("lock ") + mode);
        QVERIFY(host_->waitFor(QStringLiteral("waiting ") + mode));
        QVERIFY2(!dialogs.waitFor(question()).isNull(), qPrintable(dialogs.unseen().join(QLatin1Char('\n'))));

        // However long the user takes, the app claims nothing meanwhile: no lock, no card,
        // no countdown, no key counted.
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QElapsedTimer asking;
        asking.start();
        while (asking.elapsed() < 3000) {
            const QString state = host_->state();
            QVERIFY2(state.contains(QStringLiteral("locked=0")) && state.contains(QStringLiteral("waiting=1")),
                     qPrintable(state));
            QCOMPARE(LockHost::number(state, QStringLiteral("visible")), 0);
            QCOMPARE(LockHost::number(state, QStringLiteral("keys")), 0);
            QCOMPARE(LockHost::secondsLeft(state), -1);
            QTest::qWait(100);
        }
        QVERIFY(dialogs.unseen().isEmpty());

        QVERIFY(WaylandInput::key(QStringLiteral("Return")));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        QVERIFY(!dialogs.waitFor(QStringLiteral("closed Allow inhibiting shortcuts")).isNull());
        const QString state = host_->state();
        QVERIFY2(state.contains(QStringLiteral("mode=") + mode + QLatin1Char(' '))
                     && state.contains(QStringLiteral("waiting=0")) && state.contains(QStringLiteral("visible=1")),
                 qPrintable(state));
        // The countdown starts now, at the whole length: the time spent asking is not taken
        // off it.
        QVERIFY2(LockHost::secondsLeft(state) >= 119, qPrintable(state));

        QVERIFY(WaylandInput::type(QString(QStringLiteral("abcdefghij")).repeated(20)));
        QVERIFY(keysCaught(200));
        QCOMPARE(witness.keyPresses(), 0);
        QCOMPARE(ShortcutsPermission::remembered(), ShortcutsPermission::Answer::granted);
        host_->send(QStringLiteral("trusted"));
        QVERIFY(host_->waitFor(QStringLiteral("trusted 1")));

        // Asked once: the next lock starts at once, without the dialog.
        host_->send(QStringLiteral("finish unlocked"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        host_->send(QStringLiteral("lock ") + mode);
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        QVERIFY2(dialogs.unseen().isEmpty(), qPrintable(dialogs.unseen().join(QLatin1Char('\n'))));
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QVERIFY(keysCaught(10));
        QCOMPARE(witness.keyPresses(), 0);
        QCOMPARE(host_->errors().count(QStringLiteral("lock waits for the desktop's permission")), 1);
    }

    void deny_startsNoLock_andThePermissionTurnsFalse() {
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        ShellDialogs dialogs;
        host_->send(QStringLiteral("lock screen"));
        QVERIFY(host_->waitFor(QStringLiteral("waiting screen")));
        QVERIFY2(!dialogs.waitFor(question()).isNull(), qPrintable(dialogs.unseen().join(QLatin1Char('\n'))));

        QVERIFY(WaylandInput::key(QStringLiteral("Escape")));
        QVERIFY(host_->waitFor(QStringLiteral("refused screen")));
        QElapsedTimer refused;
        refused.start();
        QVERIFY(!dialogs.waitFor(QStringLiteral("closed Allow inhibiting shortcuts")).isNull());
        const QString state = host_->state();
        QVERIFY2(state.contains(QStringLiteral("locked=0")) && state.contains(QStringLiteral("waiting=0")),
                 qPrintable(state));
        QCOMPARE(LockHost::number(state, QStringLiteral("visible")), 0);
        QTRY_VERIFY2_WITH_TIMEOUT(host_->errors().contains(QStringLiteral("lock not started: the desktop refused")),
                                  qPrintable(host_->errors()), WaylandInput::deadline);
        QCOMPARE(ShortcutsPermission::remembered(), ShortcutsPermission::Answer::denied);
        host_->send(QStringLiteral("trusted"));
        QVERIFY(host_->waitFor(QStringLiteral("trusted 0")));

        // The covers went with the answer: the keys are the witness's.
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QTRY_COMPARE_WITH_TIMEOUT(witness.keyPresses(), 10, WaylandInput::deadline);

        // A remembered no: the next lock neither asks nor starts, and takes no key.
        host_->send(QStringLiteral("lock screen"));
        const QString again = host_->state();
        QVERIFY2(again.contains(QStringLiteral("locked=0")) && again.contains(QStringLiteral("waiting=0")),
                 qPrintable(again));
        QTRY_VERIFY_WITH_TIMEOUT(host_->errors().contains(QStringLiteral("event tap could not be created")),
                                 WaylandInput::deadline);
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QTRY_COMPARE_WITH_TIMEOUT(witness.keyPresses(), 20, WaylandInput::deadline);
        QVERIFY2(dialogs.unseen().isEmpty(), qPrintable(dialogs.unseen().join(QLatin1Char('\n'))));
        checkAliveSixSecondsAfter(refused);
    }

    // Nobody answers the dialog: once the lock's patience is over it gives up, the covers
    // and the dialog go, the keys are the witness's, and nothing is left guarded.
    void noAnswer_givesUpAndLeavesTheKeysFree() {
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        ShellDialogs dialogs;
        host_->send(QStringLiteral("lock keyboardAndTrackpad"));
        QVERIFY(host_->waitFor(QStringLiteral("waiting keyboardAndTrackpad")));
        QVERIFY(!dialogs.waitFor(question()).isNull());

        // The lock's clock runs past its patience (as if two minutes went by).
        host_->send(QStringLiteral("skip ") + QString::number(LockController::permissionPatience));
        QVERIFY(host_->waitFor(QStringLiteral("refused keyboardAndTrackpad")));
        QElapsedTimer refused;
        refused.start();
        QVERIFY2(host_->errors().contains(QStringLiteral("lock not started: the desktop did not answer")),
                 qPrintable(host_->errors()));
        QVERIFY(!dialogs.waitFor(QStringLiteral("closed Allow inhibiting shortcuts")).isNull());
        QVERIFY(WaylandInput::click(witness.center()));
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QTRY_COMPARE_WITH_TIMEOUT(witness.keyPresses(), 10, WaylandInput::deadline);
        checkAliveSixSecondsAfter(refused);
    }
};

QTEST_MAIN(TestWaylandPermission)
#include "tst_waylandpermission.moc"

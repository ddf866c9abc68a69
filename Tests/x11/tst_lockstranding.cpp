#include "LockHost.h"
#include "Witness.h"
#include "XInput.h"

#include <QtTest>

#include <csignal>
#include <memory>

// A lock must never strand its user: when the app stops during a lock, the keyboard, the
// pointer and the screens come back within five seconds, also when its guardian was
// killed, stopped or frozen first, and when the app's whole scope is frozen while the
// guardian has a scope of its own. And an app that only waits while another client holds
// the X server is no stopped app: it lives on, and so does its lock.
class TestLockStranding : public QObject {
    Q_OBJECT

    static int visibleWindowsNamed(const QString& name) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), name});
        search.waitForFinished(LockHost::deadline);
        return int(search.readAllStandardOutput().count('\n'));
    }

    // A screen lock in a host of its own, with the real grab where this session offers
    // one (`realGrab`), once its covers show; the windows must come back either way.
    // `prepare` runs on the host before the lock.
    static std::unique_ptr<LockHost> startScreenLock(bool* realGrab,
                                                     const std::function<bool(LockHost&)>& prepare = {}) {
        auto host = std::make_unique<LockHost>();
        if (!host->start() || (prepare && !prepare(*host)))
            return nullptr;
        host->send(QStringLiteral("lock screen"));
        *realGrab = host->state().contains(QStringLiteral("locked=1"));
        if (!*realGrab) {
            if (!host->errors().contains(QStringLiteral("event tap could not be created")))
                qWarning("%s", qPrintable(host->errors()));
            host = std::make_unique<LockHost>();
            if (!host->start({QStringLiteral("--fake-tap")}) || (prepare && !prepare(*host)))
                return nullptr;
            host->send(QStringLiteral("lock screen"));
            if (!host->state().contains(QStringLiteral("locked=1")))
                return nullptr;
        }
        // Both monitors covered.
        if (!QTest::qWaitFor([] { return visibleWindowsNamed(QStringLiteral("Tidymote blackout")) == 2; },
                             LockHost::deadline))
            return nullptr;
        return host;
    }

    // The key typed now reaches no other window, and the lock counts it.
    static bool keySwallowed(LockHost& host, Witness& witness, const QString& key, int counted) {
        if (!XInput::xdotool({QStringLiteral("key"), key}))
            return false;
        const QString keys = QStringLiteral(" keys=%1 ").arg(counted);
        QDeadlineTimer until(LockHost::deadline);
        while (!host.state().contains(keys) && !until.hasExpired())
            QTest::qWait(20);
        return host.state().contains(keys) && witness.keyPresses() == 0;
    }

private slots:
    void stoppedDuringScreenLock_everythingComesBackWithinFiveSeconds_data() { HangPlan::addRows(); }
    void stoppedDuringScreenLock_everythingComesBackWithinFiveSeconds() {
        QFETCH(QString, guardianFirst);
        QFETCH(bool, appScopeFrozen);
        // Before the host, so that the host goes first.
        HangPlan plan(guardianFirst, appScopeFrozen);
        if (!plan.unavailable().isEmpty())
            QSKIP(qPrintable(plan.unavailable()));
        Witness witness;
        QVERIFY(witness.start(QRect(1500, 100, 400, 300)));
        bool realGrab = false;
        const std::unique_ptr<LockHost> host =
            startScreenLock(&realGrab, [&](LockHost& started) { return plan.adopt(started); });
        QVERIFY(host);
        if (realGrab)
            QVERIFY(keySwallowed(*host, witness, QStringLiteral("a"), 1));

        QVERIFY2(plan.hang(*host), qPrintable(plan.failure()));
        if (realGrab) {
            QVERIFY2(host->repeatUntil(
                         5000, [] { XInput::xdotool({QStringLiteral("key"), QStringLiteral("b")}); },
                         [&] { return witness.keyPresses() > 0; }),
                     "the keyboard did not come back within 5 s");
        }
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsNamed(QStringLiteral("Tidymote")), 0, 5000);
        QVERIFY2(host->endedByGuardianWithin(5000),
                 qPrintable(QString::number(host->endedAfter()) + QStringLiteral(" ms: ") + host->errors()));
    }

    // Without a service manager on the session bus, the guardian stays in the app's own
    // unit, and the log says what that leaves unguarded.
    void noServiceManager_theLogSaysTheGuardianSharesTheAppsScope() {
        bool realGrab = false;
        const std::unique_ptr<LockHost> host = startScreenLock(&realGrab);
        QVERIFY(host);
        QTRY_VERIFY_WITH_TIMEOUT(host->errors().contains(QStringLiteral("lock guardian %1 shares the app's scope").arg(host->guardian())),
                                 LockHost::deadline);
        QVERIFY2(host->errors().contains(QStringLiteral("no systemd user manager on the session bus")),
                 qPrintable(host->errors()));
    }

    void serverHeldByAnotherClient_appAndLockLiveOn() {
        Witness witness;
        QVERIFY(witness.start(QRect(1500, 100, 400, 300)));
        bool realGrab = false;
        const std::unique_ptr<LockHost> host = startScreenLock(&realGrab);
        QVERIFY(host);

        // Twice the silence the guardian allows, while the host goes on painting its
        // countdown and so waits on the server. A guardian that took that for a hang would
        // have killed it by the end of the hold.
        QProcess holder;
        holder.start(QStringLiteral(TIDYMOTE_SERVER_HOLDER_PATH), {QStringLiteral("6000")});
        QVERIFY(holder.waitForReadyRead(LockHost::deadline));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        QVERIFY(holder.waitForFinished(20'000));
        QCOMPARE(holder.exitCode(), 0);

        // The host answers, still locked, and the guardian has said nothing.
        QVERIFY2(host->state().contains(QStringLiteral("locked=1")), qPrintable(host->errors()));
        QVERIFY2(!host->errors().contains(QStringLiteral("tidymote: the app")), qPrintable(host->errors()));
        if (realGrab)
            QVERIFY(keySwallowed(*host, witness, QStringLiteral("c"), 1));
        host->send(QStringLiteral("finish unlocked"));
        QVERIFY(host->waitFor(QStringLiteral("changed locked=0")));
        if (realGrab) {
            QVERIFY(XInput::xdotool({QStringLiteral("key"), QStringLiteral("d")}));
            QTRY_VERIFY_WITH_TIMEOUT(witness.keyPresses() > 0, LockHost::deadline);
        }
    }
};

QTEST_MAIN(TestLockStranding)
#include "tst_lockstranding.moc"

/*
 * Locks the screen from a separate host process, makes that process hang and checks that keyboard
 * and windows return in time. The host is driven by text commands and state queries, while a
 * witness window records which keys get past the lock. Where no real input grab is possible the
 * host is restarted with a fake tap, and the keyboard checks are skipped.
 */
#include "LockHost.h"
#include "Witness.h"
#include "XInput.h"

#include <QtTest>

#include <csignal>
#include <memory>

// A lock must never strand its user: when the app stops during a lock, the keyboard, the
// pointer and the screens come back within five seconds.
class TestLockStranding : public QObject {
    Q_OBJECT

    static int visibleWindowsNamed(const QString& name) {
        // xdotool prints one window id per line, so newlines are counted. The name is a pattern:
        // "Tidymote" also finds "Tidymote blackout".
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), name});
        search.waitForFinished(LockHost::deadline);
        return int(search.readAllStandardOutput().count('\n'));
    }

private slots:
    void stoppedDuringScreenLock_everythingComesBackWithinFiveSeconds() {
        // With the real grab where this session offers one; the windows must come back
        // either way.
        Witness witness;
        QVERIFY(witness.start(QRect(1500, 100, 400, 300)));
        auto host = std::make_unique<LockHost>();
        QVERIFY(host->start());
        host->send(QStringLiteral("lock screen"));
        const bool realGrab = host->state().contains(QStringLiteral("locked=1"));
        if (!realGrab) {
            // Only a refused tap justifies the fallback; a lock that failed otherwise fails the
            // test.
            QVERIFY2(host->errors().contains(QStringLiteral("event tap could not be created")),
                     qPrintable(host->errors()));
            host = std::make_unique<LockHost>();
            QVERIFY(host->start({QStringLiteral("--fake-tap")}));
            host->send(QStringLiteral("lock screen"));
            QVERIFY(host->state().contains(QStringLiteral("locked=1")));
        }
        // One blackout per monitor, so the session needs two.
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsNamed(QStringLiteral("Tidymote blackout")), 2,
                                  LockHost::deadline);

        if (realGrab) {
            QVERIFY(XInput::xdotool({QStringLiteral("key"), QStringLiteral("a")}));
            QTRY_VERIFY_WITH_TIMEOUT(host->state().contains(QStringLiteral(" keys=1 ")), LockHost::deadline);
            QCOMPARE(witness.keyPresses(), 0);
        }

        QVERIFY(host->hang());
        if (realGrab) {
            // The key is sent repeatedly, since presses made before the grab ends never reach the
            // witness.
            QVERIFY2(host->repeatUntil(
                         5000, [] { XInput::xdotool({QStringLiteral("key"), QStringLiteral("b")}); },
                         [&] { return witness.keyPresses() > 0; }),
                     "the keyboard did not come back within 5 s");
        }
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsNamed(QStringLiteral("Tidymote")), 0, 5000);
        QVERIFY2(host->endedByGuardianWithin(5000),
                 qPrintable(QString::number(host->endedAfter()) + QStringLiteral(" ms: ") + host->errors()));
    }
};

QTEST_MAIN(TestLockStranding)
#include "tst_lockstranding.moc"

#include "LockHost.h"

#include <QtTest>

#include <csignal>
#include <memory>

// A lock must never strand its user: when the app stops during a lock, the keyboard, the
// pointer and the screens come back within five seconds.
class TestLockStranding : public QObject {
    Q_OBJECT

    static int visibleWindowsNamed(const QString& name) {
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
        auto host = std::make_unique<LockHost>();
        QVERIFY(host->start());
        host->send(QStringLiteral("lock screen"));
        const bool realGrab = host->state().contains(QStringLiteral("locked=1"));
        if (!realGrab) {
            QVERIFY2(host->errors().contains(QStringLiteral("event tap could not be created")),
                     qPrintable(host->errors()));
            host = std::make_unique<LockHost>();
            QVERIFY(host->start({QStringLiteral("--fake-tap")}));
            host->send(QStringLiteral("lock screen"));
            QVERIFY(host->state().contains(QStringLiteral("locked=1")));
        }
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsNamed(QStringLiteral("Tidymote blackout")), 2,
                                  LockHost::deadline);

        QElapsedTimer stopped;
        stopped.start();
        QCOMPARE(::kill(host->pid(), SIGSTOP), 0);
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsNamed(QStringLiteral("Tidymote")), 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(host->process().state(), QProcess::NotRunning, LockHost::deadline);
        QVERIFY2(stopped.elapsed() < 5000, qPrintable(QString::number(stopped.elapsed())));
        QCOMPARE(host->process().exitStatus(), QProcess::CrashExit);
        QVERIFY2(host->errors().contains(QStringLiteral("tidymote: the app stopped responding")),
                 qPrintable(host->errors()));
    }
};

QTEST_MAIN(TestLockStranding)
#include "tst_lockstranding.moc"

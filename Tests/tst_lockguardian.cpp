#include "LockGuardian.h"

#include <QtTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

// The watcher that frees a stranded lock, tried on child processes of this very
// executable that play the app: one that stops answering, one that is stopped, one whose
// lock overruns, and well-behaved ones that must be left alone.
class TestLockGuardian : public QObject {
    Q_OBJECT

public:
    // The app's part, run in a child: guard a lock, then behave as `scenario` says.
    static int playApp(const QByteArray& scenario) {
        LockGuardian guardian;
        const double secondsLeft = scenario == "overrun" || scenario == "released" ? 1.0 : 60.0;
        if (!guardian.guard(secondsLeft))
            return 3;
        std::printf("guardian %d\n", int(guardian.pid()));
        std::fflush(stdout);
        if (scenario == "silent") {
            for (;;)
                pause(); // a main thread that never comes back to the timer
        }
        if (scenario == "exits")
            _exit(0); // no destructor: as if the process simply ended
        if (scenario == "released")
            guardian.release();
        // A live app: heartbeats from the timer until the test is done with it.
        const QByteArray runFor = scenario == "beating" ? "60" : "8";
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < runFor.toInt() * 1000) {
            guardian.heartbeat();
            usleep(30'000);
        }
        return 0;
    }

private:
    struct Child {
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        pid_t guardian = 0;
    };

    static Child start(const QString& scenario) {
        Child child;
        child.process->start(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--play-app"), scenario});
        if (!child.process->waitForStarted(10'000) || !child.process->waitForReadyRead(10'000))
            qFatal("child did not start");
        const QByteArray line = child.process->readLine().trimmed();
        if (!line.startsWith("guardian "))
            qFatal("unexpected child output %s", line.constData());
        child.guardian = pid_t(line.mid(9).toInt());
        return child;
    }

    static bool processGone(pid_t pid) {
        // Reparented and possibly left as a zombie where nothing reaps orphans.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        const int close = fields.lastIndexOf(')');
        return close > 0 && fields.mid(close + 2, 1) == "Z";
    }

private slots:
    void appThatStopsAnswering_isKilledWithinFiveSeconds_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("sigstop");
        QTest::addColumn<QString>("line");
        QTest::newRow("main thread stuck") << QStringLiteral("silent") << false
                                           << QStringLiteral("stopped responding");
        QTest::newRow("process stopped") << QStringLiteral("beating") << true
                                         << QStringLiteral("stopped responding");
        QTest::newRow("lock past its end") << QStringLiteral("overrun") << false
                                           << QStringLiteral("5 seconds past its end");
    }
    void appThatStopsAnswering_isKilledWithinFiveSeconds() {
        QFETCH(QString, scenario);
        QFETCH(bool, sigstop);
        QFETCH(QString, line);
        Child child = start(scenario);
        QElapsedTimer since;
        since.start();
        if (sigstop)
            QCOMPARE(kill(pid_t(child.process->processId()), SIGSTOP), 0);
        QVERIFY(child.process->waitForFinished(20'000));
        const qint64 took = since.elapsed();
        QCOMPARE(child.process->exitStatus(), QProcess::CrashExit);
        const QString err = QString::fromUtf8(child.process->readAllStandardError());
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY2(err.startsWith(QStringLiteral("tidymote: ")) && err.contains(line), qPrintable(err));
        // A stuck app goes after 3 seconds of silence; an overrunning lock of 1 second at
        // its end plus 5 seconds. Both well within what the user must wait at most.
        QVERIFY2(took >= 2900, qPrintable(QString::number(took)));
        QVERIFY2(took < (scenario == QStringLiteral("overrun") ? 8000 : 5000),
                 qPrintable(QString::number(took)));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(child.guardian), 5000);
    }

    void wellBehavedApp_isLeftAlone_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("lock released before its end, app goes on") << QStringLiteral("released");
        QTest::newRow("app exits during a lock") << QStringLiteral("exits");
    }
    void wellBehavedApp_isLeftAlone() {
        QFETCH(QString, scenario);
        Child child = start(scenario);
        QVERIFY(child.process->waitForFinished(20'000));
        QCOMPARE(child.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.process->exitCode(), 0);
        QCOMPARE(child.process->readAllStandardError(), QByteArray());
        // The watcher never outlives the app.
        QTRY_VERIFY_WITH_TIMEOUT(processGone(child.guardian), 5000);
    }
};

int main(int argc, char* argv[]) {
    if (argc == 3 && QByteArray(argv[1]) == "--play-app")
        return TestLockGuardian::playApp(argv[2]);
    QCoreApplication app(argc, argv);
    TestLockGuardian test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lockguardian.moc"

#include "ControlGroups.h"
#include "LockGuardian.h"

#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The descriptor of the played display server, passed down to the child that plays the app.
int playedServer = -1;
int playedServerConnection() { return playedServer; }

// Plays the X server on one end of a socket pair: every 4-byte request gets a 32-byte
// reply, but not before `holdUntil` (a server held by another client). An event is sent
// at once, as a held server may still send them, so that only a real reply counts.
void serveUntilClosed(int fd, QDeadlineTimer holdUntil) {
    unsigned char request[4];
    for (;;) {
        ssize_t got = 0;
        while (got < 4) {
            const ssize_t n = read(fd, request + got, size_t(4 - got));
            if (n <= 0) {
                close(fd);
                return;
            }
            got += n;
        }
        unsigned char event[32] = {34}; // MappingNotify
        (void)!write(fd, event, sizeof event);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdUntil.remainingTime()));
        unsigned char reply[32] = {1};
        (void)!write(fd, reply, sizeof reply);
    }
}

} // namespace

// The watcher that frees a stranded lock, tried on child processes of this very
// executable that play the app: one that stops answering, one that is stopped, one whose
// lock overruns, and well-behaved ones that must be left alone; and with a played X
// server, held by another client or not, that the watcher asks before it acts.
class TestLockGuardian : public QObject {
    Q_OBJECT

public:
    // The app's part, run in a child: guard a lock, then behave as `scenario` says.
    static int playApp(const QByteArray& scenario, int server) {
        playedServer = server;
        LockGuardian guardian(server >= 0 ? &playedServerConnection : nullptr);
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

    static Child start(const QString& scenario, int server = -1) {
        Child child;
        child.process->start(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--play-app"), scenario, QString::number(server)});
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

    // A silent app is judged only while the server answers: during a hold the app may
    // just be waiting for it, and killing it would free nothing before the hold ends.
    void silentApp_isJudgedOnlyWhileTheServerAnswers_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("sigstop");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("atLeastMs");
        QTest::addColumn<int>("underMs");
        // Three seconds of silence, then a prompt answer: the app is the one hung.
        QTest::newRow("stuck, server answers") << QStringLiteral("silent") << false << 0 << 2900 << 5000;
        // The hold ends at 6 s; the app then has 3 s more, like any other silence.
        QTest::newRow("stuck, server held 6 s") << QStringLiteral("silent") << false << 6000 << 8900 << 11000;
        // A stopped app answers nothing whatever the server does: no waiting for it.
        QTest::newRow("stopped, server held 6 s") << QStringLiteral("beating") << true << 6000 << 2900 << 5000;
    }
    void silentApp_isJudgedOnlyWhileTheServerAnswers() {
        QFETCH(QString, scenario);
        QFETCH(bool, sigstop);
        QFETCH(int, holdMs);
        QFETCH(int, atLeastMs);
        QFETCH(int, underMs);
        int ends[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        QElapsedTimer since;
        since.start();
        std::thread server(serveUntilClosed, ends[0], QDeadlineTimer(holdMs));
        Child child = start(scenario, ends[1]);
        close(ends[1]);
        if (sigstop)
            QCOMPARE(kill(pid_t(child.process->processId()), SIGSTOP), 0);
        QVERIFY(child.process->waitForFinished(20'000));
        const qint64 took = since.elapsed();
        QCOMPARE(child.process->exitStatus(), QProcess::CrashExit);
        const QString err = QString::fromUtf8(child.process->readAllStandardError());
        QVERIFY2(err.startsWith(QStringLiteral("tidymote: the app stopped responding")), qPrintable(err));
        QVERIFY2(took >= atLeastMs && took < underMs, qPrintable(QString::number(took)));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(child.guardian), 5000);
        // The played server's end closes with the last process that held it.
        server.join();
    }

    // A watcher that dies, stops or freezes is replaced on one of the app's next
    // heartbeats, and the new one knows the running lock: it frees the user from an app
    // that stops afterwards.
    void unfitWatcher_isReplacedAndGuardsTheLock_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("killed") << QStringLiteral("killed");
        QTest::newRow("stopped") << QStringLiteral("stopped");
        QTest::newRow("frozen") << QStringLiteral("frozen");
    }
    void unfitWatcher_isReplacedAndGuardsTheLock() {
        QFETCH(QString, how);
        // Before the child, so that it goes after it.
        std::unique_ptr<ControlGroup> group;
        if (how == QLatin1String("frozen")) {
            group = std::make_unique<ControlGroup>(QStringLiteral("watcher"));
            if (!group->isValid())
                QSKIP(qPrintable(group->why()));
        }
        Child child = start(QStringLiteral("beating"));
        const pid_t appPid = pid_t(child.process->processId());
        if (group) {
            QVERIFY(group->add(child.guardian));
            QVERIFY(group->freeze());
        } else {
            QCOMPARE(kill(child.guardian, how == QLatin1String("killed") ? SIGKILL : SIGSTOP), 0);
        }
        // The app's children that are not yet dead: a watcher it killed may be a zombie still.
        const auto newWatcher = [&] {
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(appPid));
            if (!children.open(QIODevice::ReadOnly))
                return pid_t(0);
            for (const QByteArray& id : children.readAll().trimmed().split(' ')) {
                const pid_t pid = pid_t(id.toInt());
                if (pid > 0 && pid != child.guardian && !processGone(pid))
                    return pid;
            }
            return pid_t(0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(newWatcher() > 0, 5000);
        const pid_t replacement = newWatcher();
        // The one replaced is gone for good, frozen or not.
        QTRY_VERIFY_WITH_TIMEOUT(processGone(child.guardian), 5000);
        QElapsedTimer since;
        since.start();
        QCOMPARE(kill(appPid, SIGSTOP), 0);
        QVERIFY(child.process->waitForFinished(20'000));
        QCOMPARE(child.process->exitStatus(), QProcess::CrashExit);
        QVERIFY2(since.elapsed() < 5000, qPrintable(QString::number(since.elapsed())));
        QVERIFY(child.process->readAllStandardError().startsWith("tidymote: the app stopped responding"));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(replacement), 5000);
    }
};

int main(int argc, char* argv[]) {
    if (argc == 4 && QByteArray(argv[1]) == "--play-app")
        return TestLockGuardian::playApp(argv[2], std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    TestLockGuardian test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lockguardian.moc"

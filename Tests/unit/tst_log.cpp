/*
 * Checks when Log::debug writes, and what, by watching it from outside. The executable has two
 * roles: started normally it runs the tests, and started with "--child" and a scenario name it
 * makes a few log calls in childMain() and exits. runChild() joins the two, setting the child's
 * environment and handing back both of its output streams for the test to compare.
 */
#include "Log.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::optional<QByteArray>)

// The log switch is read once per process, so each case runs this executable again as a
// child with its own environment and reads what the child wrote.
class TestLog : public QObject {
    Q_OBJECT

    struct Output {
        // Kept apart because they answer different questions: out shows whether a message was
        // evaluated, err what was logged.
        QByteArray out;
        QByteArray err;
    };

    // An absent value leaves the variable unset, while an empty one sets it to nothing; the tests
    // treat these as two cases.
    static Output runChild(const QString& scenario, const std::optional<QByteArray>& logValue) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed first, so that a value set in the shell that runs the tests cannot reach the
        // child.
        env.remove(QStringLiteral("TIDYMOTE_LOG"));
        if (logValue)
            env.insert(QStringLiteral("TIDYMOTE_LOG"), QString::fromUtf8(*logValue));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), scenario});
        // Waits up to 10 seconds; a child that cannot be started fails here as well. qFatal is
        // used because QVERIFY returns without a value and so does not fit a function that returns
        // one.
        if (!child.waitForFinished(10'000) || child.exitCode() != 0)
            qFatal("log child failed");
        return {child.readAllStandardOutput(), child.readAllStandardError()};
    }

private slots:
    void logSwitch_onlyForExactlyDebug_data() {
        QTest::addColumn<std::optional<QByteArray>>("value");
        QTest::addColumn<bool>("writes");
        QTest::newRow("debug") << std::optional<QByteArray>("debug") << true;
        QTest::newRow("Debug") << std::optional<QByteArray>("Debug") << false;
        QTest::newRow("1") << std::optional<QByteArray>("1") << false;
        QTest::newRow("debug with a blank") << std::optional<QByteArray>("debug ") << false;
        QTest::newRow("empty") << std::optional<QByteArray>("") << false;
        QTest::newRow("unset") << std::optional<QByteArray>() << false;
    }
    void logSwitch_onlyForExactlyDebug() {
        QFETCH(std::optional<QByteArray>, value);
        QFETCH(bool, writes);
        const Output output = runChild(QStringLiteral("evaluate"), value);
        // With the switch off, the message function must not even be called, so costly messages
        // cost nothing.
        QCOMPARE(output.out, writes ? QByteArray("evaluated\n") : QByteArray());
        if (!writes) {
            QCOMPARE(output.err, QByteArray());
            return;
        }
        // A 24-hour time with milliseconds in brackets, then the message: "[09:05:07.123] input
        // unblocked" fits, an hour of 24 does not.
        const QRegularExpression line(
            QStringLiteral("^\\[([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\\.\\d{3}\\] input unblocked\\n$"));
        QVERIFY2(line.match(QString::fromUtf8(output.err)).hasMatch(), output.err.constData());
    }

    // Covers both directions: a switch that was on stays on after the variable is removed, and one
    // that was off stays off after it is set.
    void environmentChangedLater_hasNoEffect() {
        const Output on = runChild(QStringLiteral("unset-later"), QByteArray("debug"));
        QCOMPARE(on.err.count('\n'), 2);
        QVERIFY(on.err.endsWith("] second\n"));
        const Output off = runChild(QStringLiteral("set-later"), std::nullopt);
        QCOMPARE(off.err, QByteArray());
    }

    void message_isWrittenAsGiven() {
        const Output output = runChild(QStringLiteral("utf8"), QByteArray("debug"));
        // The accented letter must come out as the same two bytes that went in, and the quotes
        // without escaping.
        QVERIFY2(output.err.endsWith("] url command: [\"lock\", \"écran\"]\n"),
                 output.err.constData());
        QCOMPARE(output.err.count('\n'), 1);
    }
};

static int childMain(const QByteArray& scenario) {
    if (scenario == "evaluate") {
        // The message's side effect shows whether it was evaluated.
        Log::debug([] {
            std::fputs("evaluated\n", stdout);
            std::fflush(stdout);
            return std::string("input unblocked");
        });
    } else if (scenario == "unset-later") {
        // This first call comes before the change so that the switch has been read by then;
        // without it, the second call could be the one that reads it.
        Log::debug([] { return "first"; });
        qunsetenv("TIDYMOTE_LOG");
        Log::debug([] { return "second"; });
    } else if (scenario == "set-later") {
        Log::debug([] { return "first"; });
        qputenv("TIDYMOTE_LOG", "debug");
        Log::debug([] { return "second"; });
    } else if (scenario == "utf8") {
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // c of "cran" would be read as part of it.
        Log::debug([] { return std::string("url command: [\"lock\", \"\xc3\xa9" "cran\"]"); });
    }
    return 0;
}

int main(int argc, char* argv[]) {
    // Decided before the test framework sees the arguments, so a child never runs the tests and
    // never starts children of its own.
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return childMain(argv[2]);
    // Needed before the tests run, since runChild() asks it for the path of this executable.
    QCoreApplication app(argc, argv);
    TestLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_log.moc"

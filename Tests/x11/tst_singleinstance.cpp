#include "SingleInstance.h"

#include <QtDBus>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// The user other people's processes run as here.
constexpr uint otherUid = 65534;

// What owns the name in the test: it prints "owner ready" once the name is its own and
// "called <method>" for every call that reaches it.
class NameOwner : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public slots:
    void Activate(const QVariantMap&) { say("called Activate"); }
    void Open(const QStringList& uris, const QVariantMap&) {
        say("called Open " + uris.join(QLatin1Char(' ')).toUtf8());
    }

public:
    static void say(const QByteArray& line) {
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    }
};

int ownName(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[2]),
                                                        QStringLiteral("owner"));
    NameOwner owner;
    if (!bus.registerObject(SingleInstance::objectPath, &owner, QDBusConnection::ExportAllSlots)
        || !bus.registerService(SingleInstance::serviceName)) {
        std::fprintf(stderr, "cannot own the name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    NameOwner::say("owner ready");
    return app.exec();
}

} // namespace

// A second tidymote hands its request only to a running one of its own user: on a bus
// that admits other users, one of them may own the name first.
class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QProcess bus_;
    QString address_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The other user must reach the bus socket and this executable.
        QVERIFY(QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                                       | QFileDevice::ExeOther));
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Admits every user, and lets everyone own and call everything.
        file.write("<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:path=" + QFile::encodeName(dir_.filePath(QStringLiteral("bus"))) + "</listen>\n"
                   "  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow user=\"*\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n");
        file.close();
        bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        QVERIFY(bus_.waitForReadyRead(10'000));
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY2(address_.startsWith(QStringLiteral("unix:")), qPrintable(address_));
    }

    void cleanupTestCase() {
        bus_.kill();
        bus_.waitForFinished();
    }

    // What a second process asks of the running one, by its arguments: a URL is opened, no
    // argument reopens (which starts the opening lock), --no-lock (the log-in's autostart)
    // asks nothing; nothing at all when another user owns the name.
    void secondProcess_handsOverOnlyToItsOwnUser_data() {
        QTest::addColumn<uint>("ownerUid");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("handedOver");
        QTest::newRow("another user owns the name") << otherUid << QStringList{QStringLiteral("tidymote://lock/screen")}
                                                    << QByteArray();
        QTest::newRow("a URL") << uint(::getuid()) << QStringList{QStringLiteral("tidymote://lock/screen")}
                               << QByteArray("called Open tidymote://lock/screen\n");
        QTest::newRow("no argument") << uint(::getuid()) << QStringList() << QByteArray("called Activate\n");
        QTest::newRow("--no-lock") << uint(::getuid()) << QStringList{QStringLiteral("--no-lock")} << QByteArray();
    }
    void secondProcess_handsOverOnlyToItsOwnUser() {
        QFETCH(uint, ownerUid);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, handedOver);
        if (ownerUid != ::getuid() && ::getuid() != 0)
            QSKIP("running a process as another user needs root");
        QProcess owner;
        QProcessEnvironment ownerEnv = QProcessEnvironment::systemEnvironment();
        ownerEnv.insert(QStringLiteral("HOME"), dir_.path());
        owner.setProcessEnvironment(ownerEnv);
        QStringList ownerCommand{QCoreApplication::applicationFilePath(), QStringLiteral("--own-name"), address_};
        if (ownerUid == ::getuid()) {
            owner.start(ownerCommand.takeFirst(), ownerCommand);
        } else {
            owner.start(QStringLiteral("setpriv"),
                        QStringList{QStringLiteral("--reuid=%1").arg(ownerUid),
                                    QStringLiteral("--regid=%1").arg(ownerUid), QStringLiteral("--clear-groups"),
                                    QStringLiteral("--")}
                            + ownerCommand);
        }
        QVERIFY(owner.waitForReadyRead(10'000));
        QCOMPARE(owner.readLine().trimmed(), QByteArray("owner ready"));

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(TIDYMOTE_BINARY), arguments);
        QVERIFY(second.waitForFinished(30'000));
        const QByteArray errors = second.readAllStandardError();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);

        // The owner has had its chance to see a call by the time it answers one of ours.
        QDBusConnection probe = QDBusConnection::connectToBus(address_, QStringLiteral("probe"));
        const QDBusMessage activate = probe.call(QDBusMessage::createMethodCall(
            SingleInstance::serviceName, SingleInstance::objectPath, SingleInstance::interfaceName,
            QStringLiteral("Activate")) << QVariantMap());
        QCOMPARE(activate.type(), QDBusMessage::ReplyMessage);
        QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
        QByteArray calls;
        QTRY_VERIFY_WITH_TIMEOUT((calls += owner.readAll()).endsWith("called Activate\n"), 10'000);
        owner.kill();
        owner.waitForFinished();

        if (ownerUid == ::getuid()) {
            QCOMPARE(second.exitCode(), 0);
            QCOMPARE(errors, QByteArray());
            QCOMPARE(calls, handedOver + "called Activate\n");
        } else {
            QCOMPARE(second.exitCode(), 1);
            QCOMPARE(errors.count('\n'), 1);
            QVERIFY2(errors.startsWith("tidymote: ") && errors.contains("another user (uid 65534)"),
                     errors.constData());
            QCOMPARE(calls, handedOver + "called Activate\n");
        }
    }
};

int main(int argc, char* argv[]) {
    if (argc == 3 && QByteArray(argv[1]) == "--own-name")
        return ownName(argc, argv);
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"

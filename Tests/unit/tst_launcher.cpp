#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A bus server of the test's own, on a Unix socket: it speaks just enough D-Bus to be
// believed, and says wrong what its row is about. It serves every connection the same way,
// on a thread of its own, until it is destroyed.
class HostileBus {
public:
    enum class Behaviour {
        noTidymote,       // a working bus on which no Tidymote runs
        silent,           // takes the connection and never says a word
        garbageAuth,      // answers the authentication with something else
        rejected,         // refuses the authentication
        endlessLine,      // an answer to the authentication that never ends
        closesMidMessage, // half a message, then the connection closes
        hugeLength,       // a message that claims to be 4 GiB long
        otherByteOrder,   // answers in the big-endian byte order
        wrongSerials,     // replies at once, each to a call never made
        silentAfterHello, // answers the hello, then nothing
        instanceSilent,   // a Tidymote of this user runs, and never answers the call
    };

    explicit HostileBus(Behaviour behaviour) : behaviour_(behaviour), stop_(::eventfd(0, EFD_CLOEXEC)) {}
    ~HostileBus() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
        ::close(stop_);
    }

    bool listen() {
        path_ = dir_.filePath(QStringLiteral("bus")).toLocal8Bit();
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.constData(), sizeof address.sun_path - 1);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 8) != 0)
            return false;
        thread_ = std::thread([this] { serve(); });
        return true;
    }
    QString address() const { return QStringLiteral("unix:path=") + QString::fromLocal8Bit(path_); }

private:
    // A message from the bus: a method return or an error in reply to `serial`, with one
    // string or unsigned integer in its body.
    static QByteArray message(char byteOrder, bool isError, quint32 serial, const QByteArray& errorName,
                              const QByteArray& text, std::optional<quint32> number = {}) {
        QByteArray fields;
        const auto align = [](QByteArray& bytes, int to) {
            while (bytes.size() % to)
                bytes.append('\0');
        };
        const auto putUint32 = [&](QByteArray& bytes, quint32 value) {
            align(bytes, 4);
            if (byteOrder == 'B')
                value = qToBigEndian(value);
            bytes.append(reinterpret_cast<const char*>(&value), 4);
        };
        align(fields, 8);
        fields.append("\x05\x01u\0", 4);
        putUint32(fields, serial);
        if (isError) {
            align(fields, 8);
            fields.append("\x04\x01s\0", 4);
            putUint32(fields, quint32(errorName.size()));
            fields.append(errorName).append('\0');
        }
        QByteArray body;
        QByteArray signature;
        if (number) {
            putUint32(body, *number);
            signature = "u";
        } else if (!text.isEmpty()) {
            putUint32(body, quint32(text.size()));
            body.append(text).append('\0');
            signature = "s";
        }
        if (!signature.isEmpty()) {
            align(fields, 8);
            fields.append("\x08\x01g\0", 4);
            fields.append(char(signature.size())).append(signature).append('\0');
        }
        QByteArray whole;
        whole.append(byteOrder).append(char(isError ? 3 : 2)).append('\0').append('\1');
        putUint32(whole, quint32(body.size()));
        putUint32(whole, 1000);
        putUint32(whole, quint32(fields.size()));
        whole.append(fields);
        align(whole, 8);
        return whole + body;
    }
    static QByteArray reply(quint32 serial, const QByteArray& text) { return message('l', false, serial, {}, text); }

    // The serial and member of each whole message at the start of `in`, taken out of it.
    static bool takeMessage(QByteArray& in, quint32& serial, QByteArray& member) {
        if (in.size() < 16)
            return false;
        quint32 bodyLength, fieldsLength;
        std::memcpy(&bodyLength, in.constData() + 4, 4);
        std::memcpy(&serial, in.constData() + 8, 4);
        std::memcpy(&fieldsLength, in.constData() + 12, 4);
        const qsizetype total = (16 + qsizetype(fieldsLength) + 7) / 8 * 8 + bodyLength;
        if (in.size() < total)
            return false;
        member.clear();
        for (qsizetype at = 16; at + 8 <= 16 + qsizetype(fieldsLength); at = (at + 7) / 8 * 8) {
            const char code = in[at];
            quint32 size;
            std::memcpy(&size, in.constData() + at + 4, 4);
            if (in[at + 2] == 'g') {
                at += 4 + 1 + quint8(in[at + 4]) + 1;
                continue;
            }
            if (in[at + 2] == 'u') {
                at += 8;
                continue;
            }
            if (code == 3)
                member = in.mid(at + 8, size);
            at += 8 + size + 1;
        }
        in.remove(0, total);
        return true;
    }

    // What the bus answers to the call `member` with `serial`; nothing for an empty answer.
    QByteArray answer(quint32 serial, const QByteArray& member) const {
        if (behaviour_ == Behaviour::wrongSerials)
            return reply(serial + 1000, ":1.7");
        if (member == "Hello")
            return reply(serial, ":1.9");
        switch (behaviour_) {
        case Behaviour::noTidymote:
            return message('l', true, serial, "org.freedesktop.DBus.Error.NameHasNoOwner", "no owner");
        case Behaviour::instanceSilent:
            if (member == "GetNameOwner")
                return reply(serial, ":1.7");
            if (member == "GetConnectionUnixUser")
                return message('l', false, serial, {}, {}, quint32(::getuid()));
            return {};
        default:
            return {};
        }
    }

    void serve() {
        std::vector<int> clients;
        for (;;) {
            pollfd requests[2] = {{listener_, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(requests, 2, -1) < 0 || requests[1].revents)
                break;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            clients.push_back(client);
            if (!talk(client)) {
                ::close(client);
                clients.pop_back();
            }
        }
        for (int client : clients)
            ::close(client);
    }

    // Talks to one client until it goes or the row's part is said; false to hang up.
    bool talk(int client) {
        if (behaviour_ == Behaviour::silent)
            return true;
        QByteArray in;
        bool authenticated = false;
        for (;;) {
            pollfd requests[2] = {{client, POLLIN, 0}, {stop_, POLLIN, 0}};
            if (::poll(requests, 2, 20'000) <= 0 || requests[1].revents)
                return true;
            char chunk[4096];
            const ssize_t got = ::read(client, chunk, sizeof chunk);
            if (got <= 0)
                return false;
            in.append(chunk, got);
            if (!authenticated) {
                const qsizetype begin = in.indexOf("BEGIN\r\n");
                if (begin < 0)
                    continue;
                in.remove(0, begin + 7);
                authenticated = true;
                if (!say(client, authAnswer()))
                    return false;
                switch (behaviour_) {
                case Behaviour::garbageAuth:
                case Behaviour::rejected:
                case Behaviour::endlessLine:
                    return true;
                case Behaviour::closesMidMessage:
                    say(client, reply(1, ":1.9").left(10));
                    return false;
                case Behaviour::hugeLength: {
                    QByteArray huge = reply(1, ":1.9");
                    const quint32 length = 0xfffffff0;
                    std::memcpy(huge.data() + 4, &length, 4);
                    say(client, huge);
                    return true;
                }
                case Behaviour::otherByteOrder:
                    say(client, message('B', false, 1, {}, ":1.9"));
                    return true;
                default:
                    break;
                }
            }
            quint32 serial;
            QByteArray member;
            while (takeMessage(in, serial, member)) {
                if (!say(client, answer(serial, member)))
                    return false;
                if (behaviour_ == Behaviour::silentAfterHello && member == "Hello")
                    return true;
            }
        }
    }

    QByteArray authAnswer() const {
        switch (behaviour_) {
        case Behaviour::garbageAuth:
            return "220 smtp.example ESMTP\r\n";
        case Behaviour::rejected:
            return "REJECTED EXTERNAL\r\n";
        case Behaviour::endlessLine:
            return QByteArray(64 * 1024, 'O');
        default:
            return "OK 0123456789abcdef0123456789abcdef\r\n";
        }
    }

    static bool say(int client, const QByteArray& bytes) {
        return bytes.isEmpty() || ::send(client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    Behaviour behaviour_;
    int stop_;
    int listener_ = -1;
    QTemporaryDir dir_;
    QByteArray path_;
    std::thread thread_;
};

} // namespace

Q_DECLARE_METATYPE(HostileBus::Behaviour)

// The `tidymote` command against buses that misbehave: each run ends, within the deadline
// it states, with the app started (which then asks the bus itself, told when the bus was
// silent) or with a message and an exit code of its own; never a crash or a longer wait.
// The command runs from a folder of its own, where the app beside it is a script that
// says how it was started.
class TestLauncher : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString command() const { return dir_.filePath(QStringLiteral("tidymote")); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QFile::copy(QStringLiteral(TIDYMOTE_BINARY), command()));
        QFile app(dir_.filePath(QStringLiteral("tidymote-app")));
        QVERIFY(app.open(QIODevice::WriteOnly));
        app.write("#!/bin/sh\n"
                  "echo \"the app ran${TIDYMOTE_SESSION_BUS_SILENT:+, told that the bus is silent}: $*\"\n"
                  "exit 3\n");
        app.close();
        for (const QString& program : {command(), app.fileName()})
            QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner));
    }

    void hostileBus_endsInTime_data() {
        QTest::addColumn<HostileBus::Behaviour>("behaviour");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<int>("withinMs");
        using B = HostileBus::Behaviour;
        // What the command waits for: the bus 5 seconds, a running Tidymote 10; the rest
        // is starting a process on a loaded machine.
        const QByteArray ran = "the app ran: tidymote://lock/screen\n";
        const QByteArray ranSilent = "the app ran, told that the bus is silent: tidymote://lock/screen\n";
        constexpr int atOnce = 3'000;
        constexpr int busDeadline = 5'000 + 2'500;
        QTest::newRow("a bus without Tidymote") << B::noTidymote << 3 << ran << atOnce;
        QTest::newRow("never answers") << B::silent << 3 << ranSilent << busDeadline;
        QTest::newRow("garbage for the authentication") << B::garbageAuth << 3 << ran << atOnce;
        QTest::newRow("authentication refused") << B::rejected << 3 << ran << atOnce;
        QTest::newRow("an authentication line that never ends") << B::endlessLine << 3 << ran << atOnce;
        QTest::newRow("closes in the middle of a message") << B::closesMidMessage << 3 << ran << atOnce;
        QTest::newRow("a message 4 GiB long") << B::hugeLength << 3 << ran << atOnce;
        QTest::newRow("the other byte order") << B::otherByteOrder << 3 << ran << atOnce;
        QTest::newRow("replies to calls never made") << B::wrongSerials << 3 << ranSilent << busDeadline;
        QTest::newRow("silent after the hello") << B::silentAfterHello << 3 << ranSilent << busDeadline;
        QTest::newRow("a running Tidymote that never answers")
            << B::instanceSilent << 1
            << QByteArray("tidymote: Tidymote is already running but did not answer (no reply within 10 seconds)\n")
            << 10'000 + 2'500;
    }
    void hostileBus_endsInTime() {
        QFETCH(HostileBus::Behaviour, behaviour);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, said);
        QFETCH(int, withinMs);
        HostileBus bus(behaviour);
        QVERIFY(bus.listen());
        QProcess tidymote;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.remove(QStringLiteral("TIDYMOTE_SESSION_BUS_SILENT"));
        tidymote.setProcessEnvironment(env);
        QElapsedTimer ran;
        ran.start();
        tidymote.start(command(), {QStringLiteral("tidymote://lock/screen")});
        QVERIFY(tidymote.waitForFinished(30'000));
        const qint64 elapsed = ran.elapsed();
        QCOMPARE(tidymote.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tidymote.exitCode(), exitCode);
        QCOMPARE(tidymote.readAllStandardOutput() + tidymote.readAllStandardError(), said);
        QVERIFY2(elapsed < withinMs, qPrintable(QString::number(elapsed)));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"

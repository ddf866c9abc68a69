#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QDeadlineTimer>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

// A bus daemon of the test's own on a private socket, on which anyone may own any name and
// nothing is started on demand: a service the test has not put there is absent, however
// the machine is set up. It stands in for the system bus, whose services only root may
// run (children find it through DBUS_SYSTEM_BUS_ADDRESS), and for a session bus whose
// desktop services are the test's alone.
class PrivateBus {
public:
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5'000);
    }

    bool start() {
        QFile config(dir_.path() + QStringLiteral("/bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)" + dir_.path().toUtf8() + R"(/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        config.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10'000))
            return false;
        QDeadlineTimer deadline(10'000);
        while (!daemon_.canReadLine() && !deadline.hasExpired())
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        return !address_.isEmpty();
    }

    QString address() const { return address_; }
    qint64 pid() const { return daemon_.processId(); }
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(address_, name); }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// A bus that takes every connection and never says a word: a bus daemon that is stopped,
// or busy or restarting during an upgrade, looks so to its clients. It accepts while the
// test's event loop runs; a client that connects meanwhile waits in the queue all the same.
class SilentBus {
public:
    bool listen() {
        QObject::connect(&server_, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* client = server_.nextPendingConnection()) {
                ++connections_;
                client->setParent(&server_);
            }
        });
        return server_.listen(dir_.filePath(QStringLiteral("bus")));
    }
    QString address() const { return QStringLiteral("unix:path=") + server_.fullServerName(); }
    int connections() const { return connections_; }

private:
    QTemporaryDir dir_;
    QLocalServer server_;
    int connections_ = 0;
};

// A desktop service as test code: it owns its name on `bus`, answers every call to its
// object (and the objects below it) as told, and records the calls. Its answers to
// Inhibit are what the real services give: the login manager's one end of a pipe, whose
// other end the test keeps to see when the inhibitor is let go; the portal's a request
// handle below its own path; the screen saver's a cookie.
class StandIn : public QDBusVirtualObject {
public:
    enum class Answer { grant, refuse, late, never };
    static constexpr int lateMs = 1500;

    struct Call {
        QString path;
        QString member;
        QVariantList arguments;
    };

    StandIn(QDBusConnection bus, const QString& service, const QString& path, Answer answer)
        : bus_(std::move(bus)), service_(service), path_(path), answer_(answer) {
        registered_ = bus_.registerService(service_)
                      && bus_.registerVirtualObject(path_, this, QDBusConnection::SubPath);
    }
    ~StandIn() override {
        bus_.unregisterObject(path_, QDBusConnection::UnregisterTree);
        bus_.unregisterService(service_);
        for (int fd : readEnds_)
            ::close(fd);
    }

    bool registered() const { return registered_; }
    const QList<Call>& calls() const { return calls_; }
    QList<Call> calls(const QString& member) const {
        QList<Call> named;
        for (const Call& call : calls_)
            if (call.member == member)
                named.append(call);
        return named;
    }
    int answered() const { return answered_; }
    // What the last Inhibit was given: the portal's handle, or the cookie.
    QVariant lastGiven() const { return lastGiven_; }

    // Whether every copy of the write end of the `index`th pipe handed out is closed.
    bool released(int index = 0) const {
        if (index >= int(readEnds_.size()))
            return false;
        pollfd fd{readEnds_[size_t(index)], POLLIN, 0};
        return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLHUP);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls_.append({message.path(), message.member(), message.arguments()});
        if (message.member() != QLatin1String("Inhibit")) {
            connection.send(message.createReply());
            return true;
        }
        if (answer_ == Answer::never) {
            message.setDelayedReply(true);
            return true;
        }
        if (answer_ == Answer::refuse) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("refused by the test")));
            return true;
        }
        const QDBusMessage reply = message.createReply(given());
        if (answer_ == Answer::grant) {
            connection.send(reply);
            ++answered_;
            return true;
        }
        message.setDelayedReply(true);
        QTimer::singleShot(lateMs, &context_, [this, reply, connection] {
            connection.send(reply);
            ++answered_;
        });
        return true;
    }

private:
    QVariant given() {
        if (service_ == QLatin1String("org.freedesktop.login1")) {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return {};
            readEnds_.push_back(ends[0]);
            // The descriptor object keeps a copy of its own; ours goes at once.
            const QDBusUnixFileDescriptor writeEnd(ends[1]);
            ::close(ends[1]);
            return QVariant::fromValue(writeEnd);
        }
        if (service_ == QLatin1String("org.freedesktop.portal.Desktop")) {
            lastGiven_ = path_ + QStringLiteral("/request/test/t%1").arg(calls_.size());
            return QVariant::fromValue(QDBusObjectPath(lastGiven_.toString()));
        }
        lastGiven_ = uint(40 + calls_.size());
        return lastGiven_;
    }

    QDBusConnection bus_;
    QString service_;
    QString path_;
    Answer answer_;
    bool registered_ = false;
    QList<Call> calls_;
    std::vector<int> readEnds_;
    int answered_ = 0;
    QVariant lastGiven_;
    // Late answers die with the stand-in.
    QObject context_;
};

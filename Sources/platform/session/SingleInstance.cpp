#include "SingleInstance.h"

#include "BusWire.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <cstdlib>
#include <unistd.h>

namespace {

// The bus's own answers to a call that reached the app: it has them at once.
constexpr int senderTimeoutMs = 2000;
// Quitting waits no longer than this for the bus.
constexpr int releaseTimeoutMs = 500;

QDBusMessage busCall(const QString& member) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), member);
}

} // namespace

// The exported object. The session bus only admits connections of the user who started
// it, but each call's sender is checked again: a bus configured to admit other users must
// not let them drive the app.
class SingleInstance::Adaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    // moc takes a literal alone: BusContract::interfaceName.
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit Adaptor(SingleInstance* owner) : QObject(owner), owner_(owner) {}

public slots:
    void Activate(const QVariantMap& platformData) {
        Q_UNUSED(platformData);
        whenFromOwnUser([owner = owner_] {
            if (owner->onActivate)
                owner->onActivate();
        });
    }

    void Open(const QStringList& uris, const QVariantMap& platformData) {
        Q_UNUSED(platformData);
        const QStringList kept = uris.mid(0, SingleInstance::maximumUrls);
        whenFromOwnUser([owner = owner_, kept] {
            for (const QString& url : kept) {
                if (owner->onOpen)
                    owner->onOpen(url);
            }
        });
    }

    void ActivateAction(const QString& name, const QVariantList& parameter,
                        const QVariantMap& platformData) {
        Q_UNUSED(name);
        Q_UNUSED(parameter);
        Q_UNUSED(platformData);
        whenFromOwnUser([] {});
    }

private:
    // Answers the call and then runs `work`, once the bus has said that the caller runs as
    // this user; refuses it otherwise. The bus is asked without waiting for it, so that
    // nothing on the way of a link waits on the bus, whatever it does.
    void whenFromOwnUser(std::function<void()> work) {
        if (!calledFromDBus()) {
            QTimer::singleShot(0, owner_, std::move(work));
            return;
        }
        setDelayedReply(true);
        const QDBusMessage call = message();
        QDBusConnection bus = connection();
        QDBusMessage ask = busCall(QStringLiteral("GetConnectionUnixUser"));
        ask << call.service();
        auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(ask, senderTimeoutMs), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this,
                [this, call, bus, work = std::move(work)](QDBusPendingCallWatcher* answered) mutable {
                    answered->deleteLater();
                    const QDBusPendingReply<uint> uid = *answered;
                    if (!uid.isValid() || uid.value() != ::getuid()) {
                        bus.send(call.createErrorReply(QDBusError::AccessDenied,
                                                       QStringLiteral("not the session's user")));
                        return;
                    }
                    bus.send(call.createReply());
                    // A reopen may open a modal alert; the caller has its answer first.
                    QTimer::singleShot(0, owner_, std::move(work));
                });
    }

    SingleInstance* owner_;
};

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (adaptor_ == nullptr)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath);
    // The answer also shows that what went before it on this connection (the inhibitors
    // given back) has reached the bus, which the closing connection would not wait for.
    // Never long: quitting does not wait on a bus that does not answer.
    QDBusMessage release = busCall(QStringLiteral("ReleaseName"));
    release << serviceName;
    bus.call(release, QDBus::Block, releaseTimeoutMs);
}

bool SingleInstance::busAnswers(QString* problem) {
    BusWire bus;
    const long long start = BusWire::nowMs();
    if (bus.connectToSessionBus(busTimeoutMs)) {
        const long long left = start + busTimeoutMs - BusWire::nowMs();
        if (bus.hello(int(left > 0 ? left : 0)))
            return true;
    }
    switch (bus.failure()) {
    case BusWire::Failure::unsupported:
        // An address only the bus library speaks.
        return true;
    case BusWire::Failure::unreachable:
        // Without an address, the bus library may still start a bus of its own.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return true;
        if (problem)
            *problem = QStringLiteral("no D-Bus session bus (%1)").arg(QString::fromUtf8(bus.failureText()));
        return false;
    case BusWire::Failure::silent:
        if (problem)
            *problem = silentBusProblem();
        return false;
    default:
        if (problem)
            *problem = QStringLiteral("the D-Bus session bus cannot be used (%1)")
                           .arg(QString::fromUtf8(bus.failureText()));
        return false;
    }
}

QString SingleInstance::silentBusProblem() {
    return QStringLiteral("the D-Bus session bus did not answer within %1 seconds").arg(busTimeoutMs / 1000);
}

SingleInstance::Claim SingleInstance::claim(const Request& request, QString* problem) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (problem)
            *problem = QStringLiteral("no D-Bus session bus (%1)").arg(bus.lastError().message());
        return Claim::alone;
    }
    bus.interface()->setTimeout(busTimeoutMs);

    // The object is in place before the name is taken, so a call that arrives the moment
    // the name is ours finds someone to answer it.
    adaptor_ = new Adaptor(this);
    if (!bus.registerObject(objectPath, adaptor_, QDBusConnection::ExportAllSlots)) {
        if (problem)
            *problem = QStringLiteral("cannot export %1 on the session bus").arg(objectPath);
        delete adaptor_;
        adaptor_ = nullptr;
        return Claim::alone;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> registered =
        bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (registered.isValid() && registered.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claim::primary;

    bus.unregisterObject(objectPath);
    delete adaptor_;
    adaptor_ = nullptr;
    if (!registered.isValid()) {
        if (problem)
            *problem = QStringLiteral("cannot take the name %1 (%2)")
                           .arg(serviceName, registered.error().message());
        return Claim::alone;
    }

    return forward(bus, request, problem);
}

SingleInstance::Claim SingleInstance::handOver(const Request& request, QString* problem) {
    // A connection of its own, closed before the caller's application object goes: the
    // shared one would stay bound to it and answer nobody afterwards.
    const QString name = QStringLiteral("tidymote-hand-over");
    struct Closer {
        QString name;
        ~Closer() { QDBusConnection::disconnectFromBus(name); }
    } closer{name};
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    if (!bus.isConnected()) {
        if (problem)
            *problem = QStringLiteral("no D-Bus session bus (%1)").arg(bus.lastError().message());
        return Claim::alone;
    }
    bus.interface()->setTimeout(busTimeoutMs);
    const auto running = [&bus] {
        const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(serviceName);
        return registered.isValid() && registered.value();
    };
    if (!running())
        return Claim::primary;
    const Claim claim = forward(bus, request, problem);
    // An instance that was just quitting leaves the name to this one.
    if (claim == Claim::noAnswer && !running())
        return Claim::primary;
    return claim;
}

SingleInstance::Claim SingleInstance::forward(QDBusConnection& bus, const Request& request,
                                              QString* problem) {
    // A bus that admits other users lets any of them take the name first, and a request
    // handed to such a process would give it the URLs and a lock to fake. The call goes to
    // the owner that was checked, by its unique name, so that the name cannot change
    // hands in between.
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(serviceName);
    if (!owner.isValid()) {
        if (problem)
            *problem = QStringLiteral("Tidymote is already running but did not answer (%1)")
                           .arg(owner.error().message());
        return Claim::noAnswer;
    }
    const QDBusReply<uint> ownerUid = bus.interface()->serviceUid(owner.value());
    if (!ownerUid.isValid() || ownerUid.value() != ::getuid()) {
        if (problem)
            *problem = ownerUid.isValid()
                           ? QStringLiteral("%1 on the session bus belongs to another user (uid %2); "
                                            "not handing the request over")
                                 .arg(serviceName)
                                 .arg(ownerUid.value())
                           : QStringLiteral("cannot tell which user owns %1 on the session bus (%2); "
                                            "not handing the request over")
                                 .arg(serviceName, ownerUid.error().message());
        return Claim::otherUser;
    }

    // Nothing to ask: the running instance goes on as it is.
    const QStringList& urls = request.urls;
    if (urls.isEmpty() && !request.reopen)
        return Claim::handedOver;

    QDBusMessage call = QDBusMessage::createMethodCall(
        owner.value(), objectPath, interfaceName,
        urls.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (urls.isEmpty())
        call << QVariantMap();
    else
        call << urls << QVariantMap();
    // The running process answers at once (its work is queued), unless it is stopped or
    // hung; then say so rather than wait forever.
    constexpr int answerTimeoutMs = 10'000;
    const QDBusMessage answer = bus.call(call, QDBus::Block, answerTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return Claim::handedOver;
    if (problem)
        *problem = QStringLiteral("Tidymote is already running but did not answer (%1)")
                       .arg(answer.errorMessage());
    return Claim::noAnswer;
}

#include "SingleInstance.moc"

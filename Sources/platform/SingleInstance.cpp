#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <unistd.h>

// The exported object. The session bus only admits connections of the user who started
// it, but each call's sender is checked again: a bus configured to admit other users must
// not let them drive the app.
class SingleInstance::Adaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit Adaptor(SingleInstance* owner) : QObject(owner), owner_(owner) {}

public slots:
    void Activate(const QVariantMap& platformData) {
        Q_UNUSED(platformData);
        if (!senderIsOwnUser())
            return;
        // A reopen may open a modal alert; answer the caller first.
        QTimer::singleShot(0, owner_, [owner = owner_] {
            if (owner->onActivate)
                owner->onActivate();
        });
    }

    void Open(const QStringList& uris, const QVariantMap& platformData) {
        Q_UNUSED(platformData);
        if (!senderIsOwnUser())
            return;
        const QStringList kept = uris.mid(0, SingleInstance::maximumUrls);
        QTimer::singleShot(0, owner_, [owner = owner_, kept] {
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
        senderIsOwnUser();
    }

private:
    bool senderIsOwnUser() {
        if (!calledFromDBus())
            return true;
        const QDBusReply<uint> uid =
            connection().interface()->serviceUid(message().service());
        if (uid.isValid() && uid.value() == ::getuid())
            return true;
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not the session's user"));
        return false;
    }

    SingleInstance* owner_;
};

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
    if (adaptor_ == nullptr)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath);
    bus.unregisterService(serviceName);
}

SingleInstance::Claim SingleInstance::claim(const Request& request, QString* problem) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (problem)
            *problem = QStringLiteral("no D-Bus session bus (%1)").arg(bus.lastError().message());
        return Claim::alone;
    }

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

/*
 * Asks systemd's user manager over the session bus to put a process into a transient scope, and
 * writes the outcome to the debug log. Until a connection is known to exist, a request first
 * connects on a worker thread and then continues on the application's thread; later ones send
 * their call directly. The call's nested structures reach D-Bus through the stream operators,
 * which must be registered before a message carries them. A failure is logged and not retried.
 */
#include "TransientScope.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QList>
#include <QThread>

#include <atomic>
#include <string>

namespace {

// A unit property as the manager takes it: (sv).
struct UnitProperty {
    QString name;
    QDBusVariant value;
};
// Properties of further units started with it: (sa(sv)).
struct AuxiliaryUnit {
    QString name;
    QList<UnitProperty> properties;
};

// The order of the fields is the wire format: string, then variant, inside one structure, gives
// (sv). Qt derives the signature from this operator, so swapping them would change the type the
// manager sees.
QDBusArgument& operator<<(QDBusArgument& argument, const UnitProperty& property) {
    argument.beginStructure();
    argument << property.name << property.value;
    argument.endStructure();
    return argument;
}
// Nothing here receives such a structure, but qDBusRegisterMetaType needs both directions. The
// reading order has to mirror the writing order.
const QDBusArgument& operator>>(const QDBusArgument& argument, UnitProperty& property) {
    argument.beginStructure();
    argument >> property.name >> property.value;
    argument.endStructure();
    return argument;
}
// The list goes through Qt's own list operator, which calls the one for UnitProperty on its
// elements: s and a(sv) become (sa(sv)).
QDBusArgument& operator<<(QDBusArgument& argument, const AuxiliaryUnit& unit) {
    argument.beginStructure();
    argument << unit.name << unit.properties;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, AuxiliaryUnit& unit) {
    argument.beginStructure();
    argument >> unit.name >> unit.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specialises a Qt template, which has to happen at global scope, hence the break in the
// unnamed namespace.
Q_DECLARE_METATYPE(UnitProperty)
Q_DECLARE_METATYPE(AuxiliaryUnit)

namespace {

// A manager that works answers in milliseconds.
constexpr int answerTimeoutMs = 2000;

// Written by the connecting thread and read by callers, so atomic. It stays false after a failed
// attempt, and the next request then takes the thread again.
std::atomic<bool> sessionConnected;

void ask(QDBusConnection bus, pid_t pid) {
    const std::string who = "lock guardian " + std::to_string(pid);
    if (!bus.isConnected()) {
        Log::debug([&] {
            return who + " shares the app's scope: no session bus: " + bus.lastError().message().toStdString();
        });
        return;
    }
    // Without these, Qt cannot marshal the lists inside the QVariants below. Registering again at
    // each call does no harm.
    qDBusRegisterMetaType<UnitProperty>();
    qDBusRegisterMetaType<QList<UnitProperty>>();
    qDBusRegisterMetaType<AuxiliaryUnit>();
    qDBusRegisterMetaType<QList<AuxiliaryUnit>>();
    // The pid keeps units of different guardians apart: 4242 gives tidymote-guardian-4242.scope.
    // The mode "fail" below makes the manager refuse rather than replace a conflicting queued job.
    const QString unit = QStringLiteral("tidymote-guardian-%1.scope").arg(pid);
    const QList<UnitProperty> properties{
        {QStringLiteral("Description"), QDBusVariant(QStringLiteral("Tidymote's lock guardian"))},
        {QStringLiteral("PIDs"), QDBusVariant(QVariant::fromValue(QList<uint>{uint(pid)}))},
        // Gone with its process, however that ends (it is killed when replaced).
        {QStringLiteral("CollectMode"), QDBusVariant(QStringLiteral("inactive-or-failed"))},
    };
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("StartTransientUnit"));
    // The manager takes exactly ssa(sv)a(sa(sv)): name, mode, properties, further units. The last
    // list is empty but must still be sent, with its type.
    call << unit << QStringLiteral("fail") << QVariant::fromValue(properties)
         << QVariant::fromValue(QList<AuxiliaryUnit>{});
    // The manager runs before the bus does, or not at all: a bus that offers to start it
    // starts a stand-in that fails.
    call.setAutoStartService(false);
    // The function returns before the answer comes, so the handler captures copies of what it
    // logs, and the application object owns the watcher meanwhile.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [who, unit](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         const QDBusMessage reply = answered->reply();
                         if (reply.type() == QDBusMessage::ReplyMessage) {
                             Log::debug([&] { return who + " runs in a scope of its own, " + unit.toStdString(); });
                             return;
                         }
                         const QString error = reply.errorName();
                         // With auto-start off, the bus itself answers for a missing manager, with
                         // one of the first two errors. NoReply is what an expired wait gives,
                         // here after 2000 / 1000 = 2 seconds.
                         const std::string why =
                             error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                                     || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
                                 ? std::string("no systemd user manager on the session bus")
                             : error == QLatin1String("org.freedesktop.DBus.Error.NoReply")
                                 ? "the user manager did not answer within " + std::to_string(answerTimeoutMs / 1000)
                                       + " seconds"
                                 : "the user manager answered: " + reply.errorMessage().toStdString();
                         Log::debug([&] {
                             return who + " shares the app's scope, and a freezer of that scope stops it too: " + why;
                         });
                     });
}

} // namespace

void runInScopeOfItsOwn(pid_t pid) {
    if (!QCoreApplication::instance())
        return;
    if (sessionConnected) {
        ask(QDBusConnection::sessionBus(), pid);
        return;
    }
    // Connecting waits on the bus daemon without a limit: on a thread of its own, once.
    QThread* connecting = QThread::create([] { sessionConnected = QDBusConnection::sessionBus().isConnected(); });
    // The application as context object brings the lambda to its thread, where the watcher's
    // parent lives. It runs after a failed connection too, so that ask() can log the reason.
    QObject::connect(connecting, &QThread::finished, QCoreApplication::instance(),
                     [pid] { ask(QDBusConnection::sessionBus(), pid); });
    QObject::connect(connecting, &QThread::finished, connecting, &QObject::deleteLater);
    connecting->start();
}

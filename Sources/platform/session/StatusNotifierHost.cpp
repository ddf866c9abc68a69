/*
 * Asks the StatusNotifier watcher on the session bus whether a panel has registered as host. A
 * blocking look and a lasting watch share one question and one way of reading its answer. The
 * watch treats a new watcher name, the watcher's signal and the first turn of the event loop as
 * mere hints: each makes it ask again, and only a yes is reported, once.
 */
#include "StatusNotifierHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
// The bus and a working watcher answer in milliseconds.
constexpr int answerTimeoutMs = 2000;

// The watcher's bus name is also the name of its interface, so it serves twice: as the destination
// and as the first argument of Get.
QDBusMessage hostQuestion() {
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

// An error, a timeout or an empty reply counts as no. Get wraps the property in a D-Bus variant,
// which has to be opened before the bool can be read.
bool saysRegistered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

bool StatusNotifierHost::isRegistered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The bus daemon is asked first, as a call sent straight to a name without an owner could make
    // the bus start a service for it.
    QDBusMessage owned = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    owned << watcherService;
    const QDBusMessage hasOwner = bus.call(owned, QDBus::Block, answerTimeoutMs);
    if (hasOwner.type() != QDBusMessage::ReplyMessage || !hasOwner.arguments().value(0).toBool())
        return false;
    return saysRegistered(bus.call(hostQuestion(), QDBus::Block, answerTimeoutMs));
}

StatusNotifierHost::StatusNotifierHost(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A panel claims the watcher's name first and registers its host a moment later.
    auto* watch = new QDBusServiceWatcher(watcherService, bus,
                                          QDBusServiceWatcher::WatchForRegistration, this);
    connect(watch, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierHost::check);
    // The empty service name accepts the signal from whichever process sends it, so the
    // subscription outlasts a change of watcher.
    bus.connect(QString(), watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"),
                this, SLOT(check()));
    // Also when one registered between the caller's look and this watch.
    QTimer::singleShot(0, this, &StatusNotifierHost::check);
}

void StatusNotifierHost::check() {
    // Asked without waiting: a panel may come at any time, during a lock too.
    auto* answer = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(hostQuestion(), answerTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        // Several hints can leave several questions under way. The first yes wins and later ones
        // stop here; a no changes nothing, and the next hint asks again.
        if (reported_ || !saysRegistered(answered->reply()))
            return;
        // A yes uses up the single report even while onRegistered is empty, so the callback has to
        // be set before the event loop runs.
        reported_ = true;
        if (onRegistered)
            onRegistered();
    });
}

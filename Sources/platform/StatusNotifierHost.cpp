/*
 * Tells whether the session's watcher service has a status notifier host, and reports the first
 * one found through onRegistered. The watcher's name appearing, its host signal and one look from
 * the event loop all lead to check(), which asks the bus afresh instead of relying on what woke
 * it. Once it has reported, later wake-ups do nothing.
 */
#include "StatusNotifierHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

bool StatusNotifierHost::isRegistered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no owner of the name there is nobody to ask, so the blocking call is skipped.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcherService))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    // Get wraps the value in a variant, which is unwrapped before the conversion; an error or an
    // empty reply counts as no host.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

StatusNotifierHost::StatusNotifierHost(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A panel claims the watcher's name first and registers its host a moment later.
    auto* watch = new QDBusServiceWatcher(watcherService, bus,
                                          QDBusServiceWatcher::WatchForRegistration, this);
    connect(watch, &QDBusServiceWatcher::serviceRegistered, this, &StatusNotifierHost::check);
    // The empty service name leaves the sender open, so the signal is matched by path, interface
    // and name.
    bus.connect(QString(), watcherPath, watcherService, QStringLiteral("StatusNotifierHostRegistered"),
                this, SLOT(check()));
    // Also when one registered between the caller's look and this watch.
    QTimer::singleShot(0, this, &StatusNotifierHost::check);
}

void StatusNotifierHost::check() {
    if (reported_ || !isRegistered())
        return;
    // Set before the callback, so a check() made from inside it cannot report twice.
    reported_ = true;
    if (onRegistered)
        onRegistered();
}

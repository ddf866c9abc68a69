/*
 * Asks the desktop over D-Bus to leave the power keys alone and not to go idle while a
 * SessionInhibitor lives. The constructor starts two independent chains, one on the system bus and
 * one on the session bus; each connects, calls and stores what the answer grants. Their callbacks
 * share a Held with the object, so an answer may arrive after the destructor has run: it then
 * finds `ended` set and gives the grant back instead of storing it.
 */
#include "SessionInhibitor.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <optional>
#include <string>

namespace {

const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString loginManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString portalRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// The portal's flag for the session going idle.
constexpr uint idle = 8;

QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QDBusConnection bus(QDBusConnection::BusType type) {
    return type == QDBusConnection::SystemBus ? QDBusConnection::systemBus()
                                              : QDBusConnection::sessionBus();
}

// Indexed by the bus type: SessionBus is 0 and SystemBus is 1. Atomic because the connecting
// thread sets an entry that withBus() reads on another. A failed attempt leaves it false, so the
// next call tries again on a new thread.
std::atomic<bool> connected[2];

// Hands `then` the bus on the main thread. Connecting waits on the bus daemon (the socket,
// the authentication, the greeting), so until a connection has been made it is made on a
// thread of its own; after that Qt answers from the connection it keeps.
void withBus(QDBusConnection::BusType type, std::function<void(QDBusConnection)> then) {
    // Once a connection is known, `then` runs before withBus() returns; otherwise it runs in a
    // later turn of the event loop, so callers must cope with both. Without an application object
    // there is nothing to deliver the result through, and the connection is made right here.
    if (connected[type] || !QCoreApplication::instance()) {
        then(bus(type));
        return;
    }
    QThread* connecting = QThread::create([type] { connected[type] = bus(type).isConnected(); });
    // `then` is called even when connecting failed, so it has to check isConnected() itself.
    QObject::connect(connecting, &QThread::finished, QCoreApplication::instance(),
                     [type, then = std::move(then)] { then(bus(type)); });
    QObject::connect(connecting, &QThread::finished, connecting, &QObject::deleteLater);
    connecting->start();
}

void whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusMessage&)> handle) {
    auto* watcher = new QDBusPendingCallWatcher(call, QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [handle = std::move(handle)](QDBusPendingCallWatcher* answered) {
                         handle(answered->reply());
                         // The reply holds a copy of any descriptor in it.
                         answered->deleteLater();
                     });
}

QString failure(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage()
                                                      : QStringLiteral("an answer of the wrong type");
}

void closeRequest(const QString& handle) {
    QDBusConnection::sessionBus().send(
        QDBusMessage::createMethodCall(portalService, handle, portalRequest, QStringLiteral("Close")));
}

void unInhibit(uint cookie) {
    QDBusMessage call = QDBusMessage::createMethodCall(screenSaver, screenSaverPath, screenSaver,
                                                       QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().send(call);
}

} // namespace

// The inhibitor and its pending callbacks each hold a reference, so this can outlive the
// inhibitor. Once `ended` is set no grant may be stored here, as nothing would give it back.
struct SessionInhibitor::Held {
    std::function<void(std::string_view)> report;
    bool ended = false;
    // The login manager's inhibitor lasts as long as this descriptor is open.
    QDBusUnixFileDescriptor keys;
    QString portalHandle;
    // Optional rather than a plain number, so that a cookie of 0 is given back too.
    std::optional<uint> screenSaverCookie;

    void fail(const QString& why) const {
        if (report)
            report(why.toStdString());
    }
};

SessionInhibitor::SessionInhibitor(std::function<void(std::string_view why)> report)
    : held_(std::make_shared<Held>()) {
    held_->report = std::move(report);
    holdKeys(held_);
    holdIdle(held_);
}

// A pending callback may keep Held alive past this point, so the descriptor is dropped here
// explicitly instead of being left to Held's own destruction. At most one of the portal handle and
// the cookie is set, since the screen saver is asked only after the portal has failed.
SessionInhibitor::~SessionInhibitor() {
    held_->ended = true;
    held_->keys = QDBusUnixFileDescriptor();
    if (!held_->portalHandle.isEmpty())
        closeRequest(held_->portalHandle);
    if (held_->screenSaverCookie)
        unInhibit(*held_->screenSaverCookie);
}

void SessionInhibitor::holdKeys(const std::shared_ptr<Held>& held) {
    withBus(QDBusConnection::SystemBus, [held](QDBusConnection system) {
        // The bus may arrive after the lock has ended; then nothing is asked for.
        if (held->ended)
            return;
        if (!system.isConnected()) {
            held->fail(QStringLiteral("no inhibitor for the power keys: no system bus: ")
                       + system.lastError().message());
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(loginService, loginPath, loginManager,
                                                           QStringLiteral("Inhibit"));
        call << qstring(SessionInhibitor::keys) << qstring(SessionInhibitor::who)
             << qstring(SessionInhibitor::why) << QStringLiteral("block");
        whenAnswered(system.asyncCall(call), [held](const QDBusMessage& reply) {
            const auto fd = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().value(0));
            // An error or an empty reply gives an invalid descriptor above, so both end up here.
            if (reply.type() != QDBusMessage::ReplyMessage || !fd.isValid()) {
                held->fail(QStringLiteral("no inhibitor for the power keys: ") + failure(reply));
                return;
            }
            // A lock that has ended already lets the descriptor close with the reply.
            if (!held->ended)
                held->keys = fd;
        });
    });
}

void SessionInhibitor::holdIdle(const std::shared_ptr<Held>& held) {
    withBus(QDBusConnection::SessionBus, [held](QDBusConnection session) {
        if (held->ended)
            return;
        if (!session.isConnected()) {
            held->fail(QStringLiteral("no idle inhibitor: no session bus: ") + session.lastError().message());
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInhibit,
                                                           QStringLiteral("Inhibit"));
        call << QString() << idle
             << QVariantMap{{QStringLiteral("reason"), qstring(SessionInhibitor::why)}};
        whenAnswered(session.asyncCall(call), [held, session](const QDBusMessage& reply) {
            const QString handle = qdbus_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
            if (reply.type() == QDBusMessage::ReplyMessage && !handle.isEmpty()) {
                // The destructor has already run and found no handle to close, so the request is
                // closed here.
                if (held->ended)
                    closeRequest(handle);
                else
                    held->portalHandle = handle;
                return;
            }
            // Asking the screen saver for an ended lock would only bring a cookie to return at
            // once.
            if (held->ended)
                return;
            const QString portalFailure = failure(reply);
            QDBusMessage fallback = QDBusMessage::createMethodCall(screenSaver, screenSaverPath, screenSaver,
                                                                   QStringLiteral("Inhibit"));
            fallback << qstring(SessionInhibitor::who) << qstring(SessionInhibitor::why);
            whenAnswered(session.asyncCall(fallback), [held, portalFailure](const QDBusMessage& reply) {
                const QVariant cookie = reply.arguments().value(0);
                // The type is checked because toUInt() turns a value it cannot convert into 0,
                // which would then be kept as a cookie.
                if (reply.type() != QDBusMessage::ReplyMessage || cookie.metaType().id() != QMetaType::UInt) {
                    held->fail(QStringLiteral("no idle inhibitor: the portal answered: ") + portalFailure
                               + QStringLiteral("; the screen saver answered: ") + failure(reply));
                    return;
                }
                if (held->ended)
                    unInhibit(cookie.toUInt());
                else
                    held->screenSaverCookie = cookie.toUInt();
            });
        });
    });
}

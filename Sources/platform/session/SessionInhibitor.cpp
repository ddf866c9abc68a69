#include "SessionInhibitor.h"

#include "BusWire.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString portalRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// The portal's flag for the session going idle.
constexpr uint idle = 8;
// A service on a bus that works answers in milliseconds.
constexpr int answerTimeoutMs = 2000;

QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::atomic<bool> sessionConnected;

// Hands `then` the session bus on the main thread. Connecting waits on the bus daemon (the
// socket, the authentication, the greeting), so until a connection has been made it is
// made on a thread of its own; after that Qt answers from the connection it keeps.
void withSessionBus(std::function<void(QDBusConnection)> then) {
    if (sessionConnected || !QCoreApplication::instance()) {
        then(QDBusConnection::sessionBus());
        return;
    }
    QThread* connecting = QThread::create([] { sessionConnected = QDBusConnection::sessionBus().isConnected(); });
    QObject::connect(connecting, &QThread::finished, QCoreApplication::instance(),
                     [then = std::move(then)] { then(QDBusConnection::sessionBus()); });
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

struct SessionInhibitor::Held {
    std::function<void(std::string_view)> report;
    bool ended = false;
    // The login manager's inhibitor lasts as long as this descriptor is open.
    int keys = -1;
    QString portalHandle;
    std::optional<uint> screenSaverCookie;

    void fail(const QString& why) const {
        if (report)
            report(why.toStdString());
    }
};

// The login manager's inhibitor, asked for on a thread and a connection of its own: Qt
// connects to a bus without any limit on the wait, and a system bus that accepts and never
// answers would then hold up every other bus connection of the process. The answer, or why
// there is none, comes back on the main thread; a request still under way when this goes is
// cancelled, and the bus closes the descriptor it was about to send.
class SessionInhibitor::KeysRequest {
public:
    // `granted` takes the descriptor.
    KeysRequest(std::function<void(int fd)> granted, std::function<void(const QString& why)> failed)
        : cancel_(::eventfd(0, EFD_CLOEXEC)), answers_(std::make_unique<QObject>()) {
        QObject* answers = answers_.get();
        thread_ = std::thread([this, answers, granted = std::move(granted), failed = std::move(failed)] {
            auto given = std::make_shared<Descriptor>();
            const QString why = ask(given->fd);
            // The answers' object is deleted only after this thread is joined.
            QMetaObject::invokeMethod(answers, [given, why, granted, failed] {
                if (given->fd >= 0)
                    granted(std::exchange(given->fd, -1));
                else
                    failed(why);
            }, Qt::QueuedConnection);
        });
    }

    ~KeysRequest() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(cancel_, &one, sizeof one);
        thread_.join();
        // An answer still queued goes unread, and its descriptor with it.
        answers_.reset();
        ::close(cancel_);
    }

private:
    struct Descriptor {
        int fd = -1;
        ~Descriptor() {
            if (fd >= 0)
                ::close(fd);
        }
    };

    // The descriptor the login manager hands out, into `fd`; otherwise why there is none.
    QString ask(int& fd) const {
        BusWire bus;
        bus.cancelWhenReadable(cancel_);
        const long long start = BusWire::nowMs();
        const auto left = [start] {
            const long long rest = start + answerTimeoutMs - BusWire::nowMs();
            return int(rest > 0 ? rest : 0);
        };
        const auto failed = [&bus](const char* who) {
            if (bus.failure() == BusWire::Failure::silent)
                return QStringLiteral("%1 did not answer within %2 seconds")
                    .arg(QLatin1String(who))
                    .arg(answerTimeoutMs / 1000);
            return QStringLiteral("%1 failed: %2").arg(QLatin1String(who), QString::fromUtf8(bus.failureText()));
        };
        if (!bus.connectToSystemBus(answerTimeoutMs, true)) {
            if (bus.failure() == BusWire::Failure::unreachable || bus.failure() == BusWire::Failure::unsupported)
                return QStringLiteral("no system bus: ") + QString::fromUtf8(bus.failureText());
            return failed("the system bus");
        }
        if (!bus.hello(left()))
            return failed("the system bus");
        BusWire::Call call("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                           "Inhibit", "ssss");
        call.appendString(SessionInhibitor::keys.data());
        call.appendString(SessionInhibitor::who.data());
        call.appendString(SessionInhibitor::why.data());
        call.appendString("block");
        BusWire::Reply reply;
        if (!bus.call(call, left(), reply))
            return failed("the login manager");
        if (!reply.ok)
            return QString::fromUtf8(reply.errorName);
        fd = reply.takeFileDescriptor();
        return fd >= 0 ? QString() : QStringLiteral("an answer of the wrong type");
    }

    int cancel_;
    std::unique_ptr<QObject> answers_;
    std::thread thread_;
};

SessionInhibitor::SessionInhibitor(std::function<void(std::string_view why)> report)
    : held_(std::make_shared<Held>()) {
    held_->report = std::move(report);
    holdKeys();
    holdIdle(held_);
}

SessionInhibitor::~SessionInhibitor() {
    held_->ended = true;
    keysRequest_.reset();
    if (held_->keys >= 0)
        ::close(std::exchange(held_->keys, -1));
    if (!held_->portalHandle.isEmpty())
        closeRequest(held_->portalHandle);
    if (held_->screenSaverCookie)
        unInhibit(*held_->screenSaverCookie);
}

void SessionInhibitor::holdKeys() {
    const std::shared_ptr<Held> held = held_;
    keysRequest_ = std::make_unique<KeysRequest>(
        [held](int fd) { held->keys = fd; },
        [held](const QString& why) { held->fail(QStringLiteral("no inhibitor for the power keys: ") + why); });
}

void SessionInhibitor::holdIdle(const std::shared_ptr<Held>& held) {
    withSessionBus([held](QDBusConnection session) {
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
        whenAnswered(session.asyncCall(call, answerTimeoutMs), [held, session](const QDBusMessage& reply) {
            const QString handle = qdbus_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
            if (reply.type() == QDBusMessage::ReplyMessage && !handle.isEmpty()) {
                if (held->ended)
                    closeRequest(handle);
                else
                    held->portalHandle = handle;
                return;
            }
            if (held->ended)
                return;
            const QString portalFailure = failure(reply);
            QDBusMessage fallback = QDBusMessage::createMethodCall(screenSaver, screenSaverPath, screenSaver,
                                                                   QStringLiteral("Inhibit"));
            fallback << qstring(SessionInhibitor::who) << qstring(SessionInhibitor::why);
            whenAnswered(session.asyncCall(fallback, answerTimeoutMs), [held, portalFailure](const QDBusMessage& reply) {
                const QVariant cookie = reply.arguments().value(0);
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

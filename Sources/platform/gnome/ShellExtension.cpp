/*
 * Keeps a cached state for one GNOME Shell extension without blocking on the bus. Answers to ask()
 * and the shell's state signals both go through read() into set(), which stores the state and
 * emits changed() only when it differs. Signals count only after a successful answer has filled
 * shell_ with the sender's bus name, so a change of the shell's owner clears that name and asks
 * again.
 */
#include "ShellExtension.h"

#include "Log.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>

#include <memory>

namespace {

const QString shellService = QStringLiteral("org.gnome.Shell");
const QString shellPath = QStringLiteral("/org/gnome/Shell");
const QString extensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");
// An answer the shell owes within this long, or it counts as none.
constexpr int answerTimeout = 5000;
// The shell's numbers for an extension's state: 1 is running (ENABLED up to GNOME 44,
// ACTIVE since); 99 is uninstalled.
constexpr int running = 1;
constexpr int uninstalled = 99;

const char* name(ShellExtension::State state) {
    switch (state) {
    case ShellExtension::State::unknown: return "unknown";
    case ShellExtension::State::missing: return "missing";
    case ShellExtension::State::disabled: return "disabled";
    case ShellExtension::State::enabled: return "enabled";
    }
    return "";
}

} // namespace

const char* const ShellExtension::uuid = "tidymote@tidymote.io";

ShellExtension& ShellExtension::instance() {
    // Made on the first call and never deleted, so it is not torn down during static destruction,
    // when the Qt application may already be gone.
    static ShellExtension* const watch = new ShellExtension;
    return *watch;
}

ShellExtension::ShellExtension()
    : watcher_(new QDBusServiceWatcher(shellService, QDBusConnection::sessionBus(),
                                       QDBusServiceWatcher::WatchForOwnerChange, this)) {
    // A shell that starts again has loaded its extensions anew; one that went took them.
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // The old shell's bus name means nothing now. Until the next answer fills it in,
                // stateChanged() drops what arrives.
                shell_.clear();
                if (owner.isEmpty())
                    set(State::missing);
                else
                    ask();
            });
    // From any sender, so that connecting waits for nobody; the slot keeps the shell's.
    QDBusConnection::sessionBus().connect(QString(), shellPath, extensionsInterface,
                                          QStringLiteral("ExtensionStateChanged"), this,
                                          SLOT(stateChanged(QDBusMessage)));
    ask();
}

void ShellExtension::ask() {
    QDBusMessage call = QDBusMessage::createMethodCall(shellService, shellPath, extensionsInterface,
                                                       QStringLiteral("GetExtensionInfo"));
    call << QString::fromLatin1(uuid);
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, answerTimeout), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *answer;
        // Besides a refusal, this covers a timeout, no shell on the bus, and a reply that is not a
        // single map.
        if (reply.isError()) {
            set(State::missing);
            return;
        }
        // The call went to the well-known name, but signals carry the sender's unique one (such as
        // ":1.42"), so that is what must be kept for comparing.
        shell_ = reply.reply().service();
        read(reply.value());
    });
}

void ShellExtension::read(const QVariantMap& info) {
    // An empty map has no "state", so the default 99 gives missing; 1 gives enabled, and any other
    // number, such as 2, gives disabled.
    const int state = info.value(QStringLiteral("state"), uninstalled).toInt();
    set(state == running ? State::enabled : state == uninstalled ? State::missing : State::disabled);
}

void ShellExtension::stateChanged(const QDBusMessage& message) {
    // ExtensionStateChanged(s uuid, a{sv} info)
    const QVariantList arguments = message.arguments();
    if (message.service() != shell_ || arguments.size() < 2
        || arguments[0].toString() != QLatin1String(uuid))
        return;
    // A nested map arrives still marshalled, so it needs qdbus_cast to unpack it.
    read(qdbus_cast<QVariantMap>(arguments[1]));
}

void ShellExtension::set(State state) {
    if (state == state_)
        return;
    // Stored before the signal, so slots that call state() see the new value. No caller passes
    // unknown, so the first result always differs and emits, which whenKnown() relies on.
    state_ = state;
    Log::debug([state] { return std::string("GNOME Shell extension: ") + name(state); });
    emit changed();
}

void ShellExtension::whenKnown(QObject* context, std::function<void()> then) {
    // Here `then` runs before whenKnown() returns; otherwise it runs later, from changed().
    if (state_ != State::unknown) {
        then();
        return;
    }
    // Shared because the lambda needs the handle that connect() returns only after the lambda is
    // built.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &ShellExtension::changed, context, [connection, then = std::move(then)] {
        // Disconnected first, so that `then` runs once even if it causes another changed().
        QObject::disconnect(*connection);
        then();
    });
}

/*
 * Reads the desktop's answer from the permission store in two ways: a blocking lookup when asked,
 * and the store's change signal while a watcher lives. Both go through answerIn(), so a stored
 * list means the same either way. A flag shared by the whole process records a question left
 * unanswered; it matters only while the store gives no clear answer, and a yes seen on either path
 * clears it.
 */
#include "ShortcutsPermission.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QMap>
#include <QStringList>

#include <atomic>

namespace {

const QString service = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString path = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
const QString interface = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString table = QStringLiteral("gnome");
const QString permissionId = QStringLiteral("shortcuts-inhibitor");
// The store starts on the first call; after that it answers in a few milliseconds.
constexpr int storeTimeout = 2000;

// Kept in memory only: after a restart, an unknown answer counts as given again.
std::atomic<bool> unanswered{false};

// Only the first string of the app's list is read: "GRANTED" first gives granted, while a missing
// app, an empty list or any other word gives unknown.
ShortcutsPermission::Answer answerIn(const QMap<QString, QStringList>& permissions) {
    const QStringList answer = permissions.value(QString::fromLatin1(ShortcutsPermission::appId));
    if (answer.isEmpty())
        return ShortcutsPermission::Answer::unknown;
    if (answer.constFirst() == QLatin1String("GRANTED"))
        return ShortcutsPermission::Answer::granted;
    if (answer.constFirst() == QLatin1String("DENIED"))
        return ShortcutsPermission::Answer::denied;
    return ShortcutsPermission::Answer::unknown;
}

// QtDBus delivers a nested map still marshalled; an argument of another kind leaves the map empty,
// which answerIn() takes as unknown.
QMap<QString, QStringList> permissionsIn(const QVariant& argument) {
    QMap<QString, QStringList> permissions;
    if (argument.canConvert<QDBusArgument>())
        argument.value<QDBusArgument>() >> permissions;
    return permissions;
}

} // namespace

const char* const ShortcutsPermission::appId = "io.tidymote.Tidymote.desktop";

ShortcutsPermission::Answer ShortcutsPermission::remembered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Answer::unknown;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Lookup"));
    call.setArguments({table, permissionId});
    // No entry at all (nobody was ever asked) comes back as an error.
    const QDBusMessage reply = bus.call(call, QDBus::Block, storeTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Answer::unknown;
    // Lookup returns the permissions first, whereas Changed carries them fifth.
    const Answer answer = answerIn(permissionsIn(reply.arguments().constFirst()));
    if (answer == Answer::granted)
        unanswered = false;
    return answer;
}

void ShortcutsPermission::noteUnanswered() { unanswered = true; }

// Asks the store on each call, so it can block for up to storeTimeout. A stored no gives false
// whatever the flag says.
bool ShortcutsPermission::counts() {
    const Answer answer = remembered();
    return answer == Answer::granted || (answer == Answer::unknown && !unanswered);
}

ShortcutsPermission::ShortcutsPermission(QObject* parent) : QObject(parent) {
    QDBusConnection::sessionBus().connect(service, path, interface, QStringLiteral("Changed"), this,
                                          SLOT(changed(QDBusMessage)));
}

void ShortcutsPermission::changed(const QDBusMessage& message) {
    // Changed(s table, s id, b deleted, v data, a{sas} permissions)
    const QVariantList arguments = message.arguments();
    // The signal covers the store's other tables and ids too. The size is tested first because
    // indexes up to 4 are read.
    if (arguments.size() < 5 || arguments[0].toString() != table || arguments[1].toString() != permissionId)
        return;
    // A deleted entry is unknown, whatever permissions come with the signal.
    const Answer answer = arguments[2].toBool() ? Answer::unknown : answerIn(permissionsIn(arguments[4]));
    if (answer == Answer::granted)
        unanswered = false;
    if (onAnswer)
        onAnswer(answer);
}

#include "ShortcutsPermission.h"

#include "Log.h"
#include "AppIdentity.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDeadlineTimer>
#include <QMap>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace {

const QString service = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString path = QStringLiteral("/org/freedesktop/impl/portal/PermissionStore");
const QString interface = QStringLiteral("org.freedesktop.impl.portal.PermissionStore");
const QString table = QStringLiteral("gnome");
const QString permissionId = QStringLiteral("shortcuts-inhibitor");
// The store starts on the first call; after that it answers in a few milliseconds.
constexpr int storeTimeout = 2000;

// A store that did not answer in time is not asked again for this long: each question
// would hold up the main thread for the whole timeout, and a lock asks more than once.
constexpr int silentStoreRestMs = 60'000;

std::atomic<bool> unanswered{false};

// What the store said last, and until when it is not asked again.
std::mutex lastMutex;
ShortcutsPermission::Answer lastAnswer = ShortcutsPermission::Answer::unknown;
QDeadlineTimer resting(0);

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

QMap<QString, QStringList> permissionsIn(const QVariant& argument) {
    QMap<QString, QStringList> permissions;
    if (argument.canConvert<QDBusArgument>())
        argument.value<QDBusArgument>() >> permissions;
    return permissions;
}

} // namespace

const char* const ShortcutsPermission::appId = AppIdentity::desktopFileName;

ShortcutsPermission::Answer ShortcutsPermission::remembered() {
    {
        const std::lock_guard<std::mutex> last(lastMutex);
        if (!resting.hasExpired())
            return lastAnswer;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Answer::unknown;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Lookup"));
    call.setArguments({table, permissionId});
    const QDBusMessage reply = bus.call(call, QDBus::Block, storeTimeout);
    const QString error = reply.errorName();
    if (error == QDBusError::errorString(QDBusError::NoReply) || error == QDBusError::errorString(QDBusError::Timeout)) {
        Log::debug([] {
            return "the desktop's permission store did not answer within 2 seconds: not asked again for a minute";
        });
        const std::lock_guard<std::mutex> last(lastMutex);
        resting.setRemainingTime(silentStoreRestMs);
        return lastAnswer;
    }
    // No entry at all (nobody was ever asked) comes back as an error.
    const Answer answer = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                              ? answerIn(permissionsIn(reply.arguments().constFirst()))
                              : Answer::unknown;
    if (answer == Answer::granted)
        unanswered = false;
    const std::lock_guard<std::mutex> last(lastMutex);
    lastAnswer = answer;
    return answer;
}

void ShortcutsPermission::noteUnanswered() { unanswered = true; }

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
    if (arguments.size() < 5 || arguments[0].toString() != table || arguments[1].toString() != permissionId)
        return;
    const Answer answer = arguments[2].toBool() ? Answer::unknown : answerIn(permissionsIn(arguments[4]));
    if (answer == Answer::granted)
        unanswered = false;
    {
        // The store speaks again.
        const std::lock_guard<std::mutex> last(lastMutex);
        lastAnswer = answer;
        resting.setRemainingTime(0);
    }
    if (onAnswer)
        onAnswer(answer);
}

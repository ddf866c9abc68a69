/*
 * Runs one keyboard lock over D-Bus, from the Lock call in the constructor to an Unlock or a loss.
 * The first yes sets held_ and the shell's bus name, after which signalled() passes the shell's
 * signals on to the callbacks. Refusals, failed calls, a lost shell and the Lost signal all meet
 * in lose(), and nothing clears lost_ again, so another lock takes a new object. Answers come
 * through the event loop, so callbacks set right after construction miss nothing.
 */
#include "ShellKeyboardLock.h"

#include "BusContract.h"
#include "Log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {

const QString shellService = QStringLiteral("org.gnome.Shell");
const QString lockPath = QString::fromLatin1(BusContract::keyboardLockPath);
const QString lockInterface = QString::fromLatin1(BusContract::keyboardLockInterface);
// The shell answers at once; one that takes longer than this is not going to.
constexpr int answerTimeout = 5000;

// The fields must be read in the order they were marshalled: x, y, width, height.
QRect rectFrom(const QDBusArgument& argument) {
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return {x, y, width, height};
}

} // namespace

ShellKeyboardLock::ShellKeyboardLock(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // From any sender, so that connecting waits for nobody; signalled() keeps the shell's.
    for (const char* name : {"KeyBlocked", "ButtonClicked", "CardPlaced", "Lost"})
        bus.connect(QString(), lockPath, lockInterface, QString::fromLatin1(name), this,
                    SLOT(signalled(QDBusMessage)));
    // A shell that goes, or starts again, took the lock with it.
    auto* watcher = new QDBusServiceWatcher(shellService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this] { lose(QStringLiteral("GNOME Shell left the bus")); });
    // lose() ignores everything until this is set, and the destructor uses it to send Unlock even
    // while the answer to Lock is still due.
    asked_ = true;
    lockCall();
}

ShellKeyboardLock::~ShellKeyboardLock() {
    // Sent without watching for an answer, since a watcher would be a child of the object being
    // destroyed.
    if (asked_ && !lost_)
        send(QStringLiteral("Unlock"), {}, false);
}

void ShellKeyboardLock::lockCall() {
    QDBusMessage call = QDBusMessage::createMethodCall(shellService, lockPath, lockInterface, QStringLiteral("Lock"));
    // The cast fixes the D-Bus type as an unsigned 32-bit integer; a plain int would go out as a
    // signed one.
    call << quint32(leaseSeconds);
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, answerTimeout), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusMessage reply = answer->reply();
        // Renewals come through here too, so one that fails or times out ends a lock that was
        // held.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // Worked out before lose(), which clears held_ and runs onLost, where refusedBusy()
            // may be read. A failed renewal never counts as busy, because held_ is still true
            // then.
            refusedBusy_ = !held_ && reply.errorName() == lockInterface + QStringLiteral(".Error.NotHeld");
            lose(QStringLiteral("GNOME Shell refused the lock: ") + answer->error().message());
            return;
        }
        // A yes to a renewal changes nothing here, so onHeld runs once; a yes that comes after a
        // loss is ignored.
        if (held_ || lost_)
            return;
        shell_ = reply.service();
        held_ = true;
        if (onHeld)
            onHeld();
    });
}

void ShellKeyboardLock::renew() {
    // Before the first yes there is nothing to extend, and after a loss another Lock could take
    // the keys again for an object that has given up.
    if (held_ && !lost_)
        lockCall();
}

void ShellKeyboardLock::showCard(const QMap<QString, QString>& texts) {
    // Qt D-Bus has to know the map type before it can marshal it; the static runs the registration
    // once.
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    (void)registered;
    send(QStringLiteral("ShowCard"), {QVariant::fromValue(texts)});
}

void ShellKeyboardLock::hideCard() { send(QStringLiteral("HideCard")); }

void ShellKeyboardLock::send(const QString& method, const QVariantList& arguments, bool answerMatters) {
    QDBusMessage call = QDBusMessage::createMethodCall(shellService, lockPath, lockInterface, method);
    call.setArguments(arguments);
    if (!answerMatters) {
        QDBusConnection::sessionBus().send(call);
        return;
    }
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, answerTimeout), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, method](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        // Only a held lock can be lost this way. If ShowCard fails before Lock is answered, that
        // answer still decides.
        if (answer->isError() && held_)
            lose(QStringLiteral("GNOME Shell refused ") + method + QStringLiteral(": ") + answer->error().message());
    });
}

void ShellKeyboardLock::signalled(const QDBusMessage& message) {
    // shell_ stays empty until the first yes, so earlier signals are dropped, whoever sent them.
    if (shell_.isEmpty() || message.service() != shell_ || lost_)
        return;
    const QVariantList arguments = message.arguments();
    const QString name = message.member();
    if (name == QLatin1String("KeyBlocked") && arguments.size() == 1) {
        if (onKeys)
            onKeys(arguments[0].toUInt());
    } else if (name == QLatin1String("ButtonClicked") && arguments.size() == 1) {
        if (onButton)
            onButton(arguments[0].toString());
    } else if (name == QLatin1String("CardPlaced") && arguments.size() == 3) {
        if (onCardPlaced)
            onCardPlaced(rectFrom(arguments[0].value<QDBusArgument>()), rectFrom(arguments[1].value<QDBusArgument>()),
                         rectFrom(arguments[2].value<QDBusArgument>()));
    } else if (name == QLatin1String("Lost")) {
        // Lost counts whatever its arguments: value(0) gives an empty reason when there is none,
        // where indexing would need a size check.
        lose(QStringLiteral("GNOME Shell let go of the keyboard: ") + arguments.value(0).toString());
    }
}

void ShellKeyboardLock::lose(const QString& why) {
    if (lost_ || !asked_)
        return;
    // Both flags change before onLost runs, so the callback sees isHeld() as false and a nested
    // lose() returns at once.
    lost_ = true;
    held_ = false;
    Log::debug([&] { return why.toStdString(); });
    if (onLost)
        onLost(why);
}

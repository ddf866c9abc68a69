/*
 * Reads the desktop's colour scheme from the settings portal and follows its changes. start()
 * subscribes and then sends an asynchronous read; the answer and later signals both pass through
 * fromValue() into take(), which stores the preference and emits changed() only when it differs.
 * Failures are at most logged and leave the preference as it was.
 */
#include "ColorScheme.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// Read answers a variant holding the variant with the value; ReadOne the value's variant.
QVariant unwrapped(QVariant value) {
    // Peels one layer per turn: a Read answer of variant(variant(1)) takes two turns to reach 1, a
    // ReadOne answer one, and a bare value none.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

ColorScheme::Preference ColorScheme::fromValue(const QVariant& value) {
    bool number = false;
    const uint scheme = unwrapped(value).toUInt(&number);
    // 1 gives dark and 2 gives light, while 3, or text that is no number, gives none. The check
    // also keeps the cast below within the enum's values.
    if (!number || scheme > 2)
        return Preference::none;
    return Preference(scheme);
}

void ColorScheme::start() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The slot's argument type must be known by name before the connection is made, or
    // the connection silently fails.
    qRegisterMetaType<QDBusVariant>("QDBusVariant");
    if (!bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QString, QString, QDBusVariant))))
        Log::debug([] { return std::string("colour scheme: cannot follow the portal's changes"); });
    // Asked after subscribing, so a change made between the two steps is not missed. A failed
    // subscription does not stop this read.
    read(QStringLiteral("ReadOne"));
}

void ColorScheme::read(const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    // The order matters: the method takes the namespace first, then the key.
    call << group << key;
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, answerMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusMessage reply = answered->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    take(fromValue(reply.arguments().constFirst()));
                    return;
                }
                // Portals before version 2 of the interface know only Read.
                if (method == QLatin1String("ReadOne")
                    && reply.errorName()
                           == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
                    // Happens once at most, since the second call's method is no longer ReadOne.
                    // It gets a full timeout of its own, so the two together can take up to 4
                    // seconds.
                    read(QStringLiteral("Read"));
                    return;
                }
                Log::debug([&] {
                    return "colour scheme: no answer from the settings portal: "
                           + reply.errorMessage().toStdString();
                });
            });
}

void ColorScheme::settingChanged(const QString& changedGroup, const QString& changedKey,
                                 const QDBusVariant& value) {
    // The signal reports the portal's other settings as well, so both group and key must match.
    if (changedGroup == group && changedKey == key)
        take(fromValue(value.variant()));
}

void ColorScheme::take(Preference preference) {
    Log::debug([preference] { return "colour scheme: " + std::to_string(int(preference)); });
    // preference_ starts as none, so a first answer of 0 emits nothing; a repeated value is silent
    // too.
    if (preference == preference_)
        return;
    preference_ = preference;
    emit changed(preference_);
}

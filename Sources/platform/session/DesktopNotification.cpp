#include "DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void notifyDesktop(const QString& summary, const QString& body) {
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The desktop file's name lets the desktop show the app's icon and group its notices.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("io.tidymote.Tidymote")}};
    constexpr int expireMilliseconds = 8000;
    notify << QStringLiteral("Tidymote") << 0u << QStringLiteral("io.tidymote.Tidymote") << summary
           << body << QStringList() << hints << expireMilliseconds;
    QDBusConnection::sessionBus().send(notify);
}

#include "DesktopNotification.h"
#include "AppIdentity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void notifyDesktop(const QString& summary, const QString& body) {
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The desktop file's name lets the desktop show the app's icon and group its notices.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(AppIdentity::desktopFileId)}};
    constexpr int expireMilliseconds = 8000;
    // The app icon by its theme name, as the desktop file gives it (Icon=tidymote).
    notify << QStringLiteral("Tidymote") << 0u << QStringLiteral("tidymote") << summary
           << body << QStringList() << hints << expireMilliseconds;
    QDBusConnection::sessionBus().send(notify);
}

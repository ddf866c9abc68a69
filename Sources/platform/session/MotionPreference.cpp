/*
 * Asks one source after another and stops at the first that settles the answer. An X setting or a
 * GTK value decides either way, GTK 4 before GTK 3, while KDE's factor can only say yes: any other
 * value lets the search go on.
 */
#include "MotionPreference.h"

#include "WindowSystem.h"
#include "XSettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>

namespace {

bool isFalse(const QString& value) {
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("false") || v == QLatin1String("0");
}

} // namespace

bool prefersReducedMotion() {
    if (auto enabled = XSettings::integer(WindowSystem::xsettings(), "Gtk/EnableAnimations"))
        return *enabled == 0;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings kde(config + QStringLiteral("/kdeglobals"), QSettings::IniFormat);
    const QVariant factor = kde.value(QStringLiteral("KDE/AnimationDurationFactor"));
    if (factor.isValid() && factor.toDouble() == 0.0 && !factor.toString().trimmed().isEmpty())
        return true;
    for (const char* gtk : {"/gtk-4.0/settings.ini", "/gtk-3.0/settings.ini"}) {
        QSettings settings(config + QLatin1String(gtk), QSettings::IniFormat);
        const QVariant animations = settings.value(QStringLiteral("Settings/gtk-enable-animations"));
        if (animations.isValid())
            return isFalse(animations.toString());
    }
    return false;
}

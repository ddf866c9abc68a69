/*
 * Decides whether the user wants less animation by asking sources in a fixed order, where the
 * first one that settles it wins. The desktop's live XSETTINGS block comes first, walked record by
 * record by a bounds-checked parser. Without an integer there, KDE's global config is read, then
 * the GTK 4 and GTK 3 settings files. When nothing answers, motion stays on.
 */
#include "MotionPreference.h"

#include "WindowSystem.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QtEndian>

namespace MotionPreference {

std::optional<int> xsettingsInteger(const QByteArray& data, const QByteArray& name) {
    // Layout: byte order, 3 pad, serial, count; then per setting: type, pad, name length,
    // name padded to 4, last-change serial, value (int: 4 bytes; string: length + bytes
    // padded to 4; colour: 8 bytes).
    if (data.size() < 12)
        return std::nullopt;
    const bool bigEndian = data.at(0) == 1;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    auto card16 = [&](qsizetype at) {
        return bigEndian ? qFromBigEndian<quint16>(bytes + at) : qFromLittleEndian<quint16>(bytes + at);
    };
    auto card32 = [&](qsizetype at) {
        return bigEndian ? qFromBigEndian<quint32>(bytes + at) : qFromLittleEndian<quint32>(bytes + at);
    };
    // Rounds up to a multiple of 4: 5 gives 8, 20 stays 20.
    auto padded = [](qsizetype n) { return (n + 3) & ~qsizetype(3); };

    const quint32 count = card32(8);
    qsizetype at = 12;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 4 > size)
            return std::nullopt;
        const uchar type = bytes[at];
        const qsizetype nameLength = card16(at + 2);
        const qsizetype nameAt = at + 4;
        // Also steps over the 4-byte serial, so `at` lands on the value: a record at 12 with a
        // 20-byte name has its value at 40.
        at = nameAt + padded(nameLength) + 4;
        if (at > size)
            return std::nullopt;
        const bool match = data.mid(nameAt, nameLength) == name;
        switch (type) {
        case 0:
            if (at + 4 > size)
                return std::nullopt;
            if (match)
                return qint32(card32(at));
            at += 4;
            break;
        case 1:
            if (at + 4 > size)
                return std::nullopt;
            // A length running past the end is not caught here; the next pass's bounds check stops
            // it, or the loop ends.
            at += 4 + padded(card32(at));
            break;
        case 2:
            at += 8;
            break;
        default:
            // A value of unknown size hides where the next record starts.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace MotionPreference

namespace {

bool isFalse(const QString& value) {
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("false") || v == QLatin1String("0");
}

} // namespace

bool prefersReducedMotion() {
    if (auto enabled = MotionPreference::xsettingsInteger(WindowSystem::xsettings(),
                                                          "Gtk/EnableAnimations"))
        return *enabled == 0;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings kde(config + QStringLiteral("/kdeglobals"), QSettings::IniFormat);
    const QVariant factor = kde.value(QStringLiteral("KDE/AnimationDurationFactor"));
    // A blank entry also converts to 0.0, so the text must be non-empty to count. A non-zero
    // factor still leaves the GTK files to decide.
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

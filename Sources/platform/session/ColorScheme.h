#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

// The desktop's light or dark preference, as the freedesktop settings portal tells it
// (org.freedesktop.appearance color-scheme), read without blocking and followed as it
// changes. Where no portal answers, the preference stays unknown and the platform theme
// alone decides how windows look.
class ColorScheme : public QObject {
    Q_OBJECT

public:
    // The portal's values: 0, 1 and 2.
    enum class Preference { none = 0, dark = 1, light = 2 };

    // How long the portal has to answer the first read.
    static constexpr int answerMilliseconds = 2000;

    using QObject::QObject;

    // Asks the portal once and listens for its changes; `changed` follows the answer.
    void start();
    Preference preference() const { return preference_; }

    // The preference a portal's value stands for; anything unknown is none.
    static Preference fromValue(const QVariant& value);

signals:
    void changed(ColorScheme::Preference preference);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void take(Preference preference);

    Preference preference_ = Preference::none;
};

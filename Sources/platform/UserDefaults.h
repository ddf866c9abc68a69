#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The user's stored preferences: an INI file under the user's config folder
// ($XDG_CONFIG_HOME/Tidymote/Tidymote.conf), with fallbacks registered in memory that
// answer reads while nothing is stored under a key. The fallbacks are never written.
//
// The typed reads never fail: a string read of a missing key is null, an integer read of
// anything that is not a whole number is 0, a bool read of a missing key is false.
//
// A file that cannot be read as settings is never rewritten: the settings layer would
// turn whatever it made of the bytes into escaped keys. Before the first write it goes
// aside, whole, to the same name with ".unreadable" added, and the write starts a fresh
// file. Every write replaces the file in one step, so a crash leaves the old or the new.
class UserDefaults {
public:
    UserDefaults();                              // the user's own file
    explicit UserDefaults(const QString& path);  // a file of the caller's choosing

    void registerDefaults(const QVariantMap& fallbacks);

    std::optional<QString> string(const QString& key) const;
    long long integer(const QString& key) const;
    bool boolean(const QString& key) const;
    // The stored value, or the registered fallback, or an invalid QVariant.
    QVariant object(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setInteger(const QString& key, long long value);
    void setBool(const QString& key, bool value);
    void remove(const QString& key);

    QString fileName() const;

    // After an unreadable file has been moved aside to `keptAs`.
    std::function<void(const QString& keptAs)> onUnreadableKept;

private:
    // Called before every write.
    void keepUnreadableFile();

    QString path_;
    std::unique_ptr<QSettings> settings_;
    QVariantMap fallbacks_;
};

#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QFileSystemWatcher;

// The user's stored preferences: an INI file under the user's config folder
// ($XDG_CONFIG_HOME/Tidymote/Tidymote.conf), with fallbacks registered in memory that
// answer reads while nothing is stored under a key. The fallbacks are never written.
//
// The typed reads never fail: a string read of a missing key is null, an integer read of
// anything that is not a whole number is 0, a bool read of a missing key is false. Every
// read reads the file as it is then.
//
// The file is the user's as much as the app's: people edit it, sync tools and config
// managers replace it, dotfile managers make it a link. So a write reads the file as it
// is at that moment and changes only the lines of the key written (see IniDocument);
// everything else in it stays byte for byte. A link is written through to the file it
// names, which keeps its mode and owner. Every write replaces the file in one step (a new
// file beside it, renamed over it), so a crash leaves the old or the new.
//
// A file that is not settings at the moment of a write (see IniDocument::isSettings) is
// never rewritten: it goes aside, whole, to the same name with ".unreadable" added, and
// the write starts a fresh file. A write that cannot be done leaves the file as it was,
// answers false and announces `writeFailed`.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    SettingsStore();                              // the user's own file
    explicit SettingsStore(const QString& path);  // a file of the caller's choosing
    ~SettingsStore() override;

    // Values that reads answer for keys with nothing stored; never written.
    void setFallbacks(const QVariantMap& fallbacks);

    std::optional<QString> string(const QString& key) const;
    long long integer(const QString& key) const;
    bool boolean(const QString& key) const;
    // The stored value, or the registered fallback, or an invalid QVariant.
    QVariant value(const QString& key) const;

    // Whether the value is stored now.
    bool setString(const QString& key, const QString& value);
    bool setInteger(const QString& key, long long value);
    bool setBool(const QString& key, bool value);
    // Also every key under it, as in "Section/name" under "Section".
    bool remove(const QString& key);

    QString fileName() const;

    // Watches the file (and its folder, where renames replace it) for changes made by
    // anyone else, and announces them as `changedOnDisk`. Needs the application object;
    // calling it again does nothing.
    void watch();

    // After an unreadable file has been moved aside to `keptAs`.
    std::function<void(const QString& keptAs)> onUnreadableKept;

signals:
    // The file's contents changed, not by a write of this store.
    void changedOnDisk();
    // A write of `key` did not happen; `reason` says why, for people.
    void writeFailed(const QString& key, const QString& reason);

private:
    // A value to store, or nothing to remove the key.
    bool write(const QString& key, const std::optional<QVariant>& value);
    void noticeChange();
    void watchPaths();

    QString path_;
    QVariantMap fallbacks_;
    QPointer<QFileSystemWatcher> watcher_;
    // The contents last written or seen by the watcher; nothing for no file.
    std::optional<QByteArray> known_;
    bool checkPending_ = false;
    QString watchedIdentity_;  // device and inode of the file watched, if any
};

#include "SettingsStore.h"

#include "IniDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString userFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tidymote/Tidymote.conf");
}

// Whole numbers only: "120" and " -5 " read as numbers, "120.5", "1e99", "abc" and
// values out of range do not.
std::optional<long long> wholeNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const long long number = value.toLongLong(&ok);
        return ok ? std::optional(number) : std::nullopt;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        if (!std::isfinite(number) || number != std::trunc(number)
            || std::fabs(number) > 9.0e15)
            return std::nullopt;
        return static_cast<long long>(number);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const long long number = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file a settings path stands for: itself, or where its chain of links ends, which
// need not exist yet.
QString linkTarget(const QString& path) {
    QString current = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            break;
        current = info.symLinkTarget();
    }
    return current;
}

// The whole file, empty when there is none (`exists` says which); nothing when it
// cannot be read, with the reason.
std::optional<QByteArray> readWhole(const QString& path, bool* exists, QString* reason) {
    *exists = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return QByteArray();
        *reason = QStringLiteral("Could not read %1: %2").arg(path, systemError(errno));
        return std::nullopt;
    }
    QByteArray bytes;
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *reason = QStringLiteral("Could not read %1: %2").arg(path, systemError(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    ::close(fd);
    *exists = true;
    return bytes;
}

std::optional<QByteArray> contentsOf(const QString& path) {
    bool exists = false;
    QString reason;
    std::optional<QByteArray> bytes = readWhole(path, &exists, &reason);
    if (!exists)
        return std::nullopt;
    return bytes;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

// Puts `bytes` in place of `target` in one step: a new file beside it, given the old
// one's mode and owner, then renamed over it. An existing target the user may not write
// stays as it is.
bool replaceFile(const QString& target, const QByteArray& bytes, QString* reason) {
    const QByteArray native = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(native.constData(), &old) == 0;
    const auto failed = [reason](const QString& what, const QString& path, int error) {
        *reason = what.arg(path, systemError(error));
        return false;
    };
    if (!existed && errno != ENOENT)
        return failed(QStringLiteral("Could not write %1: %2"), target, errno);
    if (existed && !S_ISREG(old.st_mode))
        return failed(QStringLiteral("Could not write %1: %2"), target, EISDIR);
    if (existed && ::access(native.constData(), W_OK) != 0)
        return failed(QStringLiteral("Could not write %1: %2"), target, errno);

    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("Could not make the folder %1: %2"), folder, errno);
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + u'.'
                                      + QString::number(QRandomGenerator::global()->generate(), 36));
        // A new file gets the mode the user's umask allows; a replacement gets the old
        // file's, set below.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    existed ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            return failed(QStringLiteral("Could not write in the folder %1: %2"), folder, errno);
    }
    if (fd < 0)
        return failed(QStringLiteral("Could not write in the folder %1: %2"), folder, EEXIST);

    const auto abandon = [&](const QString& what, const QString& path) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        return failed(what, path, error);
    };
    if (!writeAll(fd, bytes))
        return abandon(QStringLiteral("Could not write in the folder %1: %2"), folder);
    if (existed) {
        struct stat fresh {};
        // The owner first: changing it can clear the set-id bits of the mode.
        if (::fstat(fd, &fresh) != 0
            || ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)
                && ::fchown(fd, old.st_uid, old.st_gid) != 0))
            return abandon(QStringLiteral("Could not keep the owner of %1: %2"), target);
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return abandon(QStringLiteral("Could not keep the permissions of %1: %2"), target);
    }
    if (::fsync(fd) != 0 && errno != EINVAL)
        return abandon(QStringLiteral("Could not write in the folder %1: %2"), folder);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(QStringLiteral("Could not write in the folder %1: %2"), folder, error);
    }
    if (::rename(temporary.constData(), native.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(QStringLiteral("Could not write %1: %2"), target, error);
    }
    return true;
}

} // namespace

SettingsStore::SettingsStore() : SettingsStore(userFile()) {}

SettingsStore::SettingsStore(const QString& path) : path_(QFileInfo(path).absoluteFilePath()) {}

SettingsStore::~SettingsStore() { delete watcher_; }

void SettingsStore::setFallbacks(const QVariantMap& fallbacks) {
    for (auto it = fallbacks.begin(); it != fallbacks.end(); ++it)
        fallbacks_.insert(it.key(), it.value());
}

QVariant SettingsStore::value(const QString& key) const {
    // Read afresh each time, so that nothing read here is older than the file. A file
    // that cannot be read holds nothing.
    const QVariant stored = IniDocument(contentsOf(path_).value_or(QByteArray())).value(key);
    if (stored.isValid())
        return stored;
    return fallbacks_.value(key);
}

std::optional<QString> SettingsStore::string(const QString& key) const {
    const QVariant stored = value(key);
    if (!stored.isValid() || !stored.canConvert<QString>())
        return std::nullopt;
    if (stored.typeId() == QMetaType::QStringList || stored.typeId() == QMetaType::QVariantList)
        return std::nullopt;
    return stored.toString();
}

long long SettingsStore::integer(const QString& key) const {
    return wholeNumber(value(key)).value_or(0);
}

bool SettingsStore::boolean(const QString& key) const {
    const QVariant stored = value(key);
    if (!stored.isValid())
        return false;
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
    }
    return wholeNumber(stored).value_or(0) != 0;
}

bool SettingsStore::setString(const QString& key, const QString& value) { return write(key, QVariant(value)); }

bool SettingsStore::setInteger(const QString& key, long long value) { return write(key, QVariant(value)); }

bool SettingsStore::setBool(const QString& key, bool value) { return write(key, QVariant(value)); }

bool SettingsStore::remove(const QString& key) { return write(key, std::nullopt); }

QString SettingsStore::fileName() const { return path_; }

bool SettingsStore::write(const QString& key, const std::optional<QVariant>& value) {
    const auto failed = [this, &key](const QString& reason) {
        emit writeFailed(key, reason);
        return false;
    };
    // What is on disk now, not what was read before: someone else may have changed it.
    const QString target = linkTarget(path_);
    bool exists = false;
    QString reason;
    const std::optional<QByteArray> current = readWhole(target, &exists, &reason);
    if (!current)
        return failed(reason);
    IniDocument document(*current);
    if (exists && !document.isSettings()) {
        const QString keptAs = target + QStringLiteral(".unreadable");
        // rename(2), not a copy: the user's bytes move whole, in one step, and an earlier
        // unreadable file of the same name gives way to the newer one.
        if (std::rename(QFile::encodeName(target).constData(), QFile::encodeName(keptAs).constData()) != 0)
            return failed(QStringLiteral("Could not move %1 aside: %2").arg(target, systemError(errno)));
        exists = false;
        known_ = std::nullopt;
        document = IniDocument();
        if (onUnreadableKept)
            onUnreadableKept(keptAs);
    }
    if (value)
        document.setValue(key, *value);
    else
        document.remove(key);
    if (exists ? document.bytes() == *current : !value)
        return true;
    if (!replaceFile(target, document.bytes(), &reason))
        return failed(reason);
    known_ = document.bytes();
    if (watcher_)
        watchPaths();
    return true;
}

void SettingsStore::watch() {
    if (watcher_ || QCoreApplication::instance() == nullptr)
        return;
    // Owned by the application object: a store kept in a static outlives it, and the
    // watcher must not.
    watcher_ = new QFileSystemWatcher(QCoreApplication::instance());
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &SettingsStore::noticeChange);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SettingsStore::noticeChange);
    known_ = contentsOf(path_);
    watchPaths();
}

void SettingsStore::noticeChange() {
    if (checkPending_)
        return;
    checkPending_ = true;
    // A save comes as several events (a new file, a rename, the old one gone): one look
    // after them is enough.
    QTimer::singleShot(0, this, [this] {
        checkPending_ = false;
        if (!watcher_)
            return;
        watchPaths();
        std::optional<QByteArray> now = contentsOf(path_);
        if (now == known_)
            return;
        known_ = std::move(now);
        emit changedOnDisk();
    });
}

void SettingsStore::watchPaths() {
    // The folders see the file replaced by a rename or made anew; the file itself sees it
    // changed in place. A link's folder and its target's both count.
    const QString target = linkTarget(path_);
    QStringList folders;
    for (const QString& file : {path_, target}) {
        QString folder = QFileInfo(file).absolutePath();
        while (!QFileInfo(folder).isDir() && folder != QDir::rootPath())
            folder = QFileInfo(folder).absolutePath();
        folders.append(folder);
    }
    folders.removeDuplicates();
    const QStringList stale = watcher_->directories();
    for (const QString& folder : stale) {
        if (!folders.contains(folder))
            watcher_->removePath(folder);
    }
    for (const QString& folder : folders) {
        if (!watcher_->directories().contains(folder))
            watcher_->addPath(folder);
    }

    // A watch follows the file it was given, not the name: a file renamed into place is
    // another file, watched anew.
    struct stat now {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &now) == 0;
    const QString identity = exists ? QStringLiteral("%1:%2").arg(now.st_dev).arg(now.st_ino) : QString();
    const QStringList watchedFiles = watcher_->files();
    if (identity == watchedIdentity_ && watchedFiles.contains(target))
        return;
    if (!watchedFiles.isEmpty())
        watcher_->removePaths(watchedFiles);
    watchedIdentity_ = identity;
    if (exists)
        watcher_->addPath(target);
}

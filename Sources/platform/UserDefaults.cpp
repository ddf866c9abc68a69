#include "UserDefaults.h"

#include <QFile>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <limits>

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

} // namespace

UserDefaults::UserDefaults() : UserDefaults(userFile()) {}

UserDefaults::UserDefaults(const QString& path)
    : path_(path), settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

void UserDefaults::keepUnreadableFile() {
    // Sections are parsed when first touched; listing every key parses them all, so that
    // the status speaks for the whole file. Once set, the status stays, which is why a
    // moved file leaves a fresh store behind.
    settings_->allKeys();
    if (settings_->status() != QSettings::FormatError)
        return;
    const QString keptAs = path_ + QStringLiteral(".unreadable");
    // rename(2), not a copy: the user's bytes move whole, in one step, and an earlier
    // unreadable file of the same name gives way to the newer one.
    if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(keptAs).constData()) != 0)
        return;
    // A fresh store: the old one still holds the keys it made of the bytes.
    settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    if (onUnreadableKept)
        onUnreadableKept(keptAs);
}

void UserDefaults::registerDefaults(const QVariantMap& fallbacks) {
    for (auto it = fallbacks.begin(); it != fallbacks.end(); ++it)
        fallbacks_.insert(it.key(), it.value());
}

QVariant UserDefaults::object(const QString& key) const {
    // Picks up a change another process made to the file since the last read, so that
    // nothing read here is older than the file.
    settings_->sync();
    const QVariant stored = settings_->value(key);
    if (stored.isValid())
        return stored;
    return fallbacks_.value(key);
}

std::optional<QString> UserDefaults::string(const QString& key) const {
    const QVariant value = object(key);
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList)
        return std::nullopt;
    return value.toString();
}

long long UserDefaults::integer(const QString& key) const {
    return wholeNumber(object(key)).value_or(0);
}

bool UserDefaults::boolean(const QString& key) const {
    const QVariant value = object(key);
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
    }
    return wholeNumber(value).value_or(0) != 0;
}

void UserDefaults::setString(const QString& key, const QString& value) {
    keepUnreadableFile();
    settings_->setValue(key, value);
    settings_->sync();
}

void UserDefaults::setInteger(const QString& key, long long value) {
    keepUnreadableFile();
    settings_->setValue(key, value);
    settings_->sync();
}

void UserDefaults::setBool(const QString& key, bool value) {
    keepUnreadableFile();
    settings_->setValue(key, value);
    settings_->sync();
}

void UserDefaults::remove(const QString& key) {
    keepUnreadableFile();
    settings_->remove(key);
    settings_->sync();
}

QString UserDefaults::fileName() const { return settings_->fileName(); }

/*
 * Gives the app one store for its preferences and turns the stored opening mode and lock length
 * into values a lock can use, whatever the file holds.
 */
#include "AppSettings.h"

#include "Log.h"

#include <algorithm>

namespace AppSettings {

SettingsStore& store() {
    // The lambda runs once, on the first call, so both handlers are attached before any caller can
    // read or write.
    static SettingsStore& shared = []() -> SettingsStore& {
        static SettingsStore file;
        file.onUnreadableKept = [](const QString& keptAs) {
            Log::debug([&keptAs] {
                return "settings file could not be read as settings; kept it as " + keptAs.toStdString();
            });
        };
        QObject::connect(&file, &SettingsStore::writeFailed, &file,
                         [](const QString& key, const QString& reason) {
            Log::debug([&] {
                return "setting " + key.toStdString() + " not stored: " + reason.toStdString();
            });
        });
        return file;
    }();
    return shared;
}

void registerDefaults() {
    store().setFallbacks({
        {Key::openMode, QStringLiteral("keyboard")},
        {Key::lockLength, LockSession::defaultLength},
    });
}

LockMode openMode() {
    const std::optional<QString> stored = store().string(Key::openMode);
    return LockMode::fromStored(stored ? std::optional(stored->toStdString()) : std::nullopt);
}

int lockLength() {
    const long long stored = store().integer(Key::lockLength);
    const auto& choices = LockSession::lengthChoices;
    // Compared at full width, before the cast: 4294967416 is turned down here, whereas narrowed to
    // int first it would pass as 120.
    if (std::find(choices.begin(), choices.end(), stored) != choices.end())
        return static_cast<int>(stored);
    return LockSession::defaultLength;
}

} // namespace AppSettings

#include "AppSettings.h"

#include "Log.h"

#include <algorithm>

namespace AppSettings {

UserDefaults& defaults() {
    static UserDefaults& shared = []() -> UserDefaults& {
        static UserDefaults store;
        store.onUnreadableKept = [](const QString& keptAs) {
            Log::debug([&keptAs] {
                return "settings file could not be read as settings; kept it as " + keptAs.toStdString();
            });
        };
        QObject::connect(&store, &UserDefaults::writeFailed, &store,
                         [](const QString& key, const QString& reason) {
            Log::debug([&] {
                return "setting " + key.toStdString() + " not stored: " + reason.toStdString();
            });
        });
        return store;
    }();
    return shared;
}

void registerDefaults() {
    defaults().registerDefaults({
        {Key::openMode, QStringLiteral("keyboard")},
        {Key::lockLength, LockSession::defaultLength},
    });
}

LockMode openMode() {
    const std::optional<QString> stored = defaults().string(Key::openMode);
    return LockMode::fromStored(stored ? std::optional(stored->toStdString()) : std::nullopt);
}

int lockLength() {
    const long long stored = defaults().integer(Key::lockLength);
    const auto& choices = LockSession::lengthChoices;
    if (std::find(choices.begin(), choices.end(), stored) != choices.end())
        return static_cast<int>(stored);
    return LockSession::defaultLength;
}

} // namespace AppSettings

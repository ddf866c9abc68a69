#pragma once

#include "LockSession.h"
#include "SettingsStore.h"

#include <QString>

// The single gateway to the app's stored preferences. Nothing is cached: each read goes
// to the store, so a changed setting applies at the next lock.
namespace AppSettings {

namespace Key {
inline const QString openMode = QStringLiteral("lock.openMode");
inline const QString lockLength = QStringLiteral("lock.length");
inline const QString welcomeShown = QStringLiteral("welcome.shown");
inline const QString updateFeedURL = QStringLiteral("updateFeedURL");
} // namespace Key

// The shared handle, created on first use and kept for the life of the process.
SettingsStore& store();

// Registers the two in-memory fallbacks: "keyboard" and 120 seconds.
void registerDefaults();

// The opening lock mode; anything unknown stored reads as keyboard.
LockMode openMode();
// The lock length in seconds; anything but one of LockSession::lengthChoices reads as
// LockSession::defaultLength.
int lockLength();

} // namespace AppSettings

#pragma once

#include "LockSession.h"

#include <QString>

// What the lock model says, in the user's language. The model keeps its texts in English,
// the words the translations are looked up by; whatever the user reads of them comes from
// here.
namespace LockTexts {

QString title(LockMode mode);
QString headline(LockMode mode);
QString unlockHint(LockMode mode);
// "Unlocks by itself in 1:30".
QString countdown(const LockSession& session, double now);
// A lock length: "1 minute", "2 minutes"; "90 seconds" for a length that is not whole
// minutes.
QString length(long long seconds);
// "1 key press caught", otherwise "<n> key presses caught".
QString keysCaught(long long count);

} // namespace LockTexts

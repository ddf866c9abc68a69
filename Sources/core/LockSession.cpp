/*
 * Holds the fixed texts for each lock mode and the time arithmetic of a running lock. The mode
 * accessors all read one table through textsOf, while a session derives everything from its end
 * moment and the `now` its caller passes in. Countdown and finish test share one rounding, so the
 * display reaches 0:00 exactly when the lock counts as finished.
 */
#include "LockSession.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct ModeTexts {
    std::string_view rawValue;
    std::string_view title;
    std::string_view headline;
    std::string_view unlockHint;
};

// Marks a text that the app shows in the user's language: the translation tools collect it
// from here under `context`, and the app looks its translation up by these English words.
#define TIDYMOTE_TEXT(context, text) text

// Indexed by LockMode::Value, so the rows must keep the enum's order. The raw values stay
// untranslated because fromRawValue matches them exactly; renaming one turns settings stored under
// the old name into keyboard.
constexpr std::array<ModeTexts, 3> texts{{
    {"keyboard", TIDYMOTE_TEXT("LockMode", "Lock keyboard"),
     TIDYMOTE_TEXT("LockMode", "Keyboard locked"),
     TIDYMOTE_TEXT("LockMode", "Click Unlock when you're done.")},
    {"keyboardAndTrackpad", TIDYMOTE_TEXT("LockMode", "Lock keyboard and trackpad"),
     TIDYMOTE_TEXT("LockMode", "Keyboard and trackpad locked"),
     TIDYMOTE_TEXT("LockMode", "Press and hold Unlock to finish early.")},
    {"screen", TIDYMOTE_TEXT("LockMode", "Clean screen"),
     TIDYMOTE_TEXT("LockMode", "Screen cleaning"),
     TIDYMOTE_TEXT("LockMode", "Press and hold Unlock to finish early.")},
}};

const ModeTexts& textsOf(LockMode mode) {
    return texts[static_cast<std::size_t>(static_cast<LockMode::Value>(mode))];
}

// Whole seconds from `now` to `end`, rounded up, as the countdown shows them.
long long ceilingSeconds(double end, double now) {
    // With 0.2 seconds left this gives 1; it gives 0 only once `end` is reached.
    return static_cast<long long>(std::ceil(end - now));
}

} // namespace

std::optional<LockMode> LockMode::fromRawValue(std::string_view rawValue) {
    for (LockMode mode : allCases()) {
        if (mode.rawValue() == rawValue)
            return mode;
    }
    return std::nullopt;
}

LockMode LockMode::fromStored(const std::optional<std::string>& stored) {
    if (!stored)
        return keyboard;
    return fromRawValue(*stored).value_or(keyboard);
}

std::string_view LockMode::rawValue() const { return textsOf(*this).rawValue; }
std::string_view LockMode::title() const { return textsOf(*this).title; }
std::string_view LockMode::headline() const { return textsOf(*this).headline; }
std::string_view LockMode::unlockHint() const { return textsOf(*this).unlockHint; }

// The lower bound keeps a zero or negative length from making a lock that is finished at birth.
LockSession::LockSession(LockMode mode, double length, double now)
    : mode(mode), startedAt(now), endsAt(now + std::clamp(length, 1.0, maximumLength)) {}

int LockSession::secondsLeft(double now) const {
    const long long left = ceilingSeconds(endsAt, now);
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000'000));
}

bool LockSession::isFinished(double now) const { return ceilingSeconds(endsAt, now) <= 0; }

bool LockSession::addMinute(double now) {
    // A lock already past its end gets its minute from now, not from the old end.
    const double base = std::max(now, endsAt);
    // The cap counts from now, not from startedAt: with 870 seconds left only 30 are added, with
    // 900 left none, yet later calls can extend again.
    const double newEnd = std::min(base + 60, now + maximumLength);
    if (newEnd <= endsAt)
        return false;
    endsAt = newEnd;
    return true;
}

std::string LockSession::countdownText(double now) const {
    return "Unlocks by itself in " + clock(secondsLeft(now));
}

std::string LockSession::clock(long long seconds) {
    seconds = std::max(seconds, 0LL);
    char text[32];
    // Minutes never roll over into hours: 125 gives "2:05", 3600 gives "60:00".
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

std::string LockSession::lengthTitle(long long seconds) {
    // Only whole minutes are named as minutes: 120 gives "2 minutes", 90 gives "90 seconds", and 0
    // gives "0 minutes".
    if (seconds % 60 == 0) {
        const long long minutes = seconds / 60;
        return minutes == 1 ? "1 minute" : std::to_string(minutes) + " minutes";
    }
    return seconds == 1 ? "1 second" : std::to_string(seconds) + " seconds";
}

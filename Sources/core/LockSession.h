#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The three kinds of lock, with the texts shown for each and the two flags that decide
// what a lock of that kind does.
class LockMode {
public:
    enum Value : std::uint8_t { keyboard, keyboardAndTrackpad, screen };

    constexpr LockMode(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    static constexpr std::array<LockMode, 3> allCases() {
        return {LockMode(keyboard), LockMode(keyboardAndTrackpad), LockMode(screen)};
    }

    // The case whose raw value equals `rawValue` byte for byte; nothing otherwise.
    static std::optional<LockMode> fromRawValue(std::string_view rawValue);
    // A stored value as read from the settings: anything unknown, or nothing, is keyboard.
    static LockMode fromStored(const std::optional<std::string>& stored);

    std::string_view rawValue() const;
    std::string_view title() const;
    std::string_view headline() const;
    std::string_view unlockHint() const;
    bool blocksPointer() const { return value_ != keyboard; }
    bool blacksOutScreens() const { return value_ == screen; }

private:
    Value value_;
};

template <>
struct std::hash<LockMode> {
    std::size_t operator()(LockMode mode) const noexcept {
        return std::hash<int>()(static_cast<int>(static_cast<LockMode::Value>(mode)));
    }
};

// The arithmetic of one running lock. Moments are seconds on a clock of the caller's
// choosing; nothing here reads a clock.
struct LockSession {
    static constexpr std::array<int, 5> lengthChoices{60, 120, 180, 300, 600};
    static constexpr int defaultLength = 120;
    static constexpr double maximumLength = 900;
    static constexpr double holdToUnlock = 1.5;

    LockMode mode;
    double startedAt;
    double endsAt;

    // The length is clamped to 1 ... maximumLength seconds.
    LockSession(LockMode mode, double length, double now);

    int secondsLeft(double now) const;
    bool isFinished(double now) const;
    // Extends the lock by a minute, never beyond maximumLength from now; true when the
    // end moved.
    bool addMinute(double now);
    std::string countdownText(double now) const;

    static std::string clock(long long seconds);
    static std::string lengthTitle(long long seconds);

    bool operator==(const LockSession&) const = default;
};

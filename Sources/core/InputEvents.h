#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The one vocabulary of input events: every tap and lock surface reports what it holds in
// it, and the input blocker judges by it. A kind of event is a number; a set of kinds, as a
// tap is asked to take them, is a mask with bit n for kind n.
namespace InputEvents {

// The pointer's buttons, down and up: the left, the right, and any other.
inline constexpr std::uint32_t leftMouseDown = 1;
inline constexpr std::uint32_t leftMouseUp = 2;
inline constexpr std::uint32_t rightMouseDown = 3;
inline constexpr std::uint32_t rightMouseUp = 4;
inline constexpr std::uint32_t otherMouseDown = 25;
inline constexpr std::uint32_t otherMouseUp = 26;
// The pointer moving with no button held, and dragged with the left, the right or another.
inline constexpr std::uint32_t mouseMoved = 5;
inline constexpr std::uint32_t leftMouseDragged = 6;
inline constexpr std::uint32_t rightMouseDragged = 7;
inline constexpr std::uint32_t otherMouseDragged = 27;
// Any turn of a wheel, either way.
inline constexpr std::uint32_t scrollWheel = 22;

// An ordinary key down or up, a modifier key (Shift, Control, the lock keys) either way,
// and a system-defined key: volume, brightness and media keys, which carry the subtype
// auxControlButtons.
inline constexpr std::uint32_t keyDown = 10;
inline constexpr std::uint32_t keyUp = 11;
inline constexpr std::uint32_t flagsChanged = 12;
inline constexpr std::uint32_t systemDefined = 14;
inline constexpr std::int16_t auxControlButtons = 8;

// Every kind a keyboard makes.
inline constexpr std::array<std::uint32_t, 4> keyTypes{keyDown, keyUp, flagsChanged, systemDefined};
// The kinds of a pointer's buttons and wheel: a lock that takes any of them holds the
// pointer.
inline constexpr std::array<std::uint32_t, 7> buttonTypes{
    leftMouseDown, leftMouseUp, rightMouseDown, rightMouseUp, scrollWheel, otherMouseDown, otherMouseUp};
// Every kind a lock of the pointer takes: the buttons, drags and wheel, and the kinds of
// gestures, tablets and pressure (18 to 20, 23, 24, 29 to 34), which no tap here reports.
// Plain moves are not among them.
inline constexpr std::array<std::uint32_t, 21> pointerTypes{
    leftMouseDown, leftMouseUp, rightMouseDown, rightMouseUp, otherMouseDown, otherMouseUp,
    leftMouseDragged, rightMouseDragged, otherMouseDragged, scrollWheel,
    23, 24, 18, 19, 20, 29, 30, 31, 32, 33, 34};

// The mask bit of a kind; kinds of 64 and above have none.
constexpr std::uint64_t maskBit(std::uint32_t type) {
    return type < 64 ? std::uint64_t(1) << type : 0;
}

template <std::size_t N>
constexpr std::uint64_t mask(const std::array<std::uint32_t, N>& types) {
    std::uint64_t bits = 0;
    for (const std::uint32_t type : types)
        bits |= maskBit(type);
    return bits;
}

} // namespace InputEvents

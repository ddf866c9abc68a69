#pragma once

#include "InputEvents.h"

#include <QPointF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// One input event as a tap sees it.
struct TappedEvent {
    // In the lock's own vocabulary (InputEvents.h).
    std::uint32_t type = 0;
    // Global coordinates: origin at the top-left of the primary screen, y down (on X11
    // the root window's coordinates).
    QPointF location;
    // For system-defined events only: their subtype (InputEvents::auxControlButtons for the
    // volume, brightness and media keys). Empty when the event carries none that can be read.
    std::optional<std::int16_t> subtype;
};

// A system-wide tap on input events. Every event whose type is in the tap's mask (see
// InputEvents::maskBit) goes to the callback, which answers whether the event passes on or
// is swallowed. Destroying the tap removes it and gives all input back.
class EventTap {
public:
    enum class Verdict : std::uint8_t { pass, swallow };
    using Callback = std::function<Verdict(const TappedEvent&)>;

    // Sent to the callback whatever the mask says, when the system has switched the tap
    // off because a callback was too slow or because of user input. The tap stays off
    // until its owner enables it again.
    static constexpr std::uint32_t disabledByTimeout = 0xFFFFFFFE;
    static constexpr std::uint32_t disabledByUserInput = 0xFFFFFFFF;

    EventTap() = default;
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;
    virtual ~EventTap() = default;

    // A new tap is already enabled: it holds the input from the moment it exists.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // Whether any key of the keyboard is down right now, however it went down. False where
    // the tap cannot tell.
    virtual bool keysDown() const { return false; }
    // Takes the input back if it slipped away unannounced, for instance to another
    // program whose grab has ended since. Costs next to nothing while the input is held;
    // meant to be called about once a second, best right after whatever that turn shows.
    virtual void recheck() {}
    // Changes in place which event types the tap takes, without letting go of anything it
    // holds meanwhile. False where this tap cannot: then nothing changed.
    virtual bool setMask(std::uint64_t) { return false; }
};

// Why input could not be held, as far as anyone can tell: another program holds the
// keyboard or the pointer, this desktop cannot hold the keyboard without the pointer, or
// the session offers no way to hold input at all.
enum class InputRefusal : std::uint8_t { unavailable, keyboardInUse, pointerInUse, keyboardAlone };

// Creates a tap for the event types in `mask`, or nothing when the system refuses one.
using EventTapFactory =
    std::function<std::unique_ptr<EventTap>(std::uint64_t mask, EventTap::Callback callback)>;

// The tap of the session the process runs in (the X11 one on Linux). Nothing when input
// cannot really be blocked here: no X connection, a Wayland session, or another client
// holding the keyboard or pointer for longer than about a second.
std::unique_ptr<EventTap> createSystemEventTap(std::uint64_t mask, EventTap::Callback callback);
// Why the last system tap asked for was refused.
InputRefusal lastSystemEventTapRefusal();

// Makes ready ahead what the system tap needs, so that the first lock grabs as fast as the
// next ones. Does nothing where there is nothing to prepare.
void prepareSystemEventTap();

#pragma once

#include "EventTap.h"
#include "InputEvents.h"
#include "LockSession.h"

#include <QList>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Keeps typed keys, and in the pointer-blocking modes clicks, scrolls and gestures, from
// reaching any application while a lock runs, through one system-wide event tap. Reports
// swallowed key presses and presses on the card's Unlock button to its owner.
//
// Everything runs on the main thread; the owner's callbacks run inside the tap's callback
// and must return quickly.
class InputBlocker {
public:
    explicit InputBlocker(EventTapFactory makeTap = createSystemEventTap);
    ~InputBlocker();
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    // Installs the tap for `mode` and clears the hit areas. A tap already installed is
    // changed in place where it can be; otherwise a new tap takes the input and only then
    // does the old one go: nothing slips through between one lock and the next. False when
    // the system refused: then a tap already installed stays as it was, and none is
    // installed otherwise.
    bool start(LockMode mode);
    // Removes the tap and resets the mode, the hold and the hit areas; does nothing when
    // no tap is installed. The callbacks stay.
    void stop();
    // The lock is over, but the tap stays and goes on swallowing until stop(): nothing is
    // counted and no hold starts meanwhile. A key resting under the cloth would otherwise
    // type and repeat into the focused app the moment the lock ends.
    void endLock();
    // Whether a tap is installed, for a lock or after one.
    bool isRunning() const { return tap_ != nullptr; }
    // Whether any key is down, as the installed tap tells; false without one.
    bool keysDown() const { return tap_ && tap_->keysDown(); }

    // Makes sure the installed tap still holds the input (see EventTap::recheck).
    void recheck() {
        if (tap_)
            tap_->recheck();
    }

    // The mode of the installed tap; empty while stopped.
    std::optional<LockMode> mode() const { return mode_; }

    // The event types tapped for `mode`, as a mask of bits (1 << type).
    static std::uint64_t eventMask(LockMode mode);

    // Where a left press starts a hold (the Unlock button), in global coordinates. Empty is
    // the null rectangle, which contains nothing.
    std::optional<QRectF> holdRect;
    // Where left presses and releases pass on to the card, in global coordinates.
    QList<QRectF> passThroughRects;
    // True when a hold starts, false when it ends.
    std::function<void(bool)> onHold;
    // Once for every swallowed key press, auto-repeats included.
    std::function<void()> onBlockedKey;

private:
    EventTap::Verdict handle(const TappedEvent& event);
    EventTap::Verdict passThrough(QPointF location) const;

    EventTapFactory makeTap_;
    std::unique_ptr<EventTap> tap_;
    std::optional<LockMode> mode_;
    bool holding_ = false;
};

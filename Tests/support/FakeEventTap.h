#pragma once

#include "EventTap.h"

#include <memory>
#include <optional>
#include <vector>

// Stands in for the system's event taps: records every tap created through factory(),
// with its mask and whether it is enabled or removed, and lets a test feed events to the
// live tap and read the verdicts.
//
//     FakeEventTaps taps;
//     InputBlocker blocker(taps.factory());
//     blocker.start(LockMode::keyboard);
//     QCOMPARE(taps.send(10), EventTap::Verdict::swallow);
class FakeEventTaps {
public:
    struct Tap {
        std::uint64_t mask = 0;
        bool enabled = true;
        bool removed = false;
        // How many other taps were live when this one was made.
        int liveWhenMade = 0;
        EventTap::Callback callback;
    };

    // While true, the factory refuses to create a tap, as the system does without the
    // permission to block input.
    bool refuses = false;
    // While true, a live tap changes its mask in place when asked (EventTap::setMask), as
    // a compositor's covers do; otherwise it cannot, as an X11 grab cannot.
    bool changesInPlace = false;

    // Whether a key is down on the keyboard, as every tap reports it.
    void setKeysDown(bool down) { *keysDown_ = down; }

    EventTapFactory factory() {
        return [this](std::uint64_t mask, EventTap::Callback callback)
                   -> std::unique_ptr<EventTap> {
            if (refuses)
                return nullptr;
            auto tap = std::make_shared<Tap>();
            tap->mask = mask;
            tap->liveWhenMade = liveCount();
            tap->callback = std::move(callback);
            taps_.push_back(tap);
            return std::make_unique<Handle>(tap, keysDown_, this);
        };
    }

    // Taps that hold no input and see no event: a lock with everything but the grab.
    static EventTapFactory inert() {
        struct Inert : EventTap {
            void setEnabled(bool enabled) override { enabled_ = enabled; }
            bool isEnabled() const override { return enabled_; }
            bool enabled_ = true;
        };
        return [](std::uint64_t, EventTap::Callback) -> std::unique_ptr<EventTap> {
            return std::make_unique<Inert>();
        };
    }

    // Every tap created so far, oldest first; removed ones stay listed.
    const std::vector<std::shared_ptr<Tap>>& created() const { return taps_; }

    // How many taps exist and are not yet removed.
    int liveCount() const {
        int count = 0;
        for (const auto& tap : taps_)
            count += tap->removed ? 0 : 1;
        return count;
    }

    // The newest tap that has not been removed, or null.
    Tap* live() const {
        for (auto it = taps_.rbegin(); it != taps_.rend(); ++it) {
            if (!(*it)->removed)
                return it->get();
        }
        return nullptr;
    }

    // Delivers one event to the live tap. Empty when no tap would see it: there is none,
    // it is disabled, or the type is not in its mask (the event then reaches its target
    // untouched).
    std::optional<EventTap::Verdict> send(std::uint32_t type, QPointF location = {},
                                          std::optional<std::int16_t> subtype = {}) {
        Tap* tap = live();
        if (!tap || !tap->enabled || !(tap->mask & InputEvents::maskBit(type)))
            return std::nullopt;
        return tap->callback(TappedEvent{type, location, subtype});
    }

    // The system switches the live tap off and tells its callback with `notification`
    // (EventTap::disabledByTimeout or disabledByUserInput), whatever the mask says.
    std::optional<EventTap::Verdict> disableBySystem(std::uint32_t notification) {
        Tap* tap = live();
        if (!tap)
            return std::nullopt;
        tap->enabled = false;
        return tap->callback(TappedEvent{notification, {}, {}});
    }

private:
    class Handle : public EventTap {
    public:
        Handle(std::shared_ptr<Tap> tap, std::shared_ptr<const bool> keysDown, const FakeEventTaps* taps)
            : tap_(std::move(tap)), keysDown_(std::move(keysDown)), taps_(taps) {}
        ~Handle() override { tap_->removed = true; }
        void setEnabled(bool enabled) override { tap_->enabled = enabled; }
        bool isEnabled() const override { return tap_->enabled; }
        bool keysDown() const override { return *keysDown_; }
        bool setMask(std::uint64_t mask) override {
            if (!taps_->changesInPlace)
                return false;
            tap_->mask = mask;
            return true;
        }

    private:
        std::shared_ptr<Tap> tap_;
        std::shared_ptr<const bool> keysDown_;
        const FakeEventTaps* taps_;
    };

    std::vector<std::shared_ptr<Tap>> taps_;
    std::shared_ptr<bool> keysDown_ = std::make_shared<bool>(false);
};

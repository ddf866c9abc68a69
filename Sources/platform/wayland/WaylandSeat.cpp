// The devices' events come here first, so a listener meets neither wl_fixed_t nor raw
// key states, nor the protocol's events no surface of ours uses.
#include "WaylandSeat.h"

#include <wayland-client.h>

#include <unistd.h>

#include <algorithm>

// Turns the raw events of a seat's devices into calls on one Listener. The seat's capabilities
// event decides which devices exist; each one made there gets its own static listener table and
// the same WaylandSeat as data, through which every handler finds the Listener. Calls are made
// straight from event dispatch, in the order the events arrive, with nothing queued or grouped.
// The Listener is held by reference, so it has to outlive the dispatching of these events.
struct WaylandSeat::Callbacks {
    static Listener& listener(void* data) { return static_cast<WaylandSeat*>(data)->listener_; }

    // Each event carries the whole set of capabilities, not a change, so it is compared with the
    // devices held. With keyboard and pointer held (bits 2 and 1, value 3), a value of 1 releases
    // the keyboard and leaves the pointer alone; the same value again does nothing.
    static void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto* self = static_cast<WaylandSeat*>(data);
        const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        if (keyboard && !self->keyboard_) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard_, &keyboardListener, data);
        } else if (!keyboard && self->keyboard_) {
            wl_keyboard_release(self->keyboard_);
            self->keyboard_ = nullptr;
        }
        const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
        if (pointer && !self->pointer_) {
            self->pointer_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(self->pointer_, &pointerListener, data);
        } else if (!pointer && self->pointer_) {
            wl_pointer_release(self->pointer_);
            self->pointer_ = nullptr;
        }
        const bool touch = capabilities & WL_SEAT_CAPABILITY_TOUCH;
        if (touch && !self->touch_) {
            self->touch_ = wl_seat_get_touch(seat);
            wl_touch_add_listener(self->touch_, &touchListener, data);
        } else if (!touch && self->touch_) {
            wl_touch_release(self->touch_);
            self->touch_ = nullptr;
            // Its fingers go with it, and nothing will say they were lifted.
            listener(data).touchCancelled();
        }
    }
    static void name(void*, wl_seat*, const char*) {}

    static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size) {
        // The descriptor arrives with the event and is ours to close, even when the listener
        // ignores the keymap; otherwise each new keymap would leak one. A listener that wants the
        // contents later must map, read or duplicate it during this call.
        listener(data).keymap(format, fd, size);
        ::close(fd);
    }
    static void keyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface,
                              wl_array* keys) {
        const auto* codes = static_cast<const std::uint32_t*>(keys->data);
        // The array's size is in bytes: 8 bytes are two keys, 0 an empty span. The span points
        // into the event's own memory, so it must not be kept after the call.
        listener(data).keyboardEntered(surface, {codes, keys->size / sizeof(std::uint32_t)});
    }
    static void keyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        listener(data).keyboardLeft();
    }
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t code,
                    std::uint32_t state) {
        listener(data).key(code, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
        listener(data).modifiers(depressed, latched, locked, group);
    }
    // Does nothing, but has to be there: libwayland aborts when an event arrives whose handler is
    // null. The same goes for the other empty handlers.
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

    // wl_fixed_t counts in 256ths, so a raw 384 becomes 1.5 and fractions of a pixel are kept.
    static QPointF point(wl_fixed_t x, wl_fixed_t y) {
        return {wl_fixed_to_double(x), wl_fixed_to_double(y)};
    }
    static void pointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                             wl_fixed_t x, wl_fixed_t y) {
        listener(data).pointerEntered(surface, point(x, y), serial);
    }
    static void pointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
        listener(data).pointerLeft(surface);
    }
    static void pointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        listener(data).pointerMoved(point(x, y));
    }
    static void pointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                              std::uint32_t button, std::uint32_t state) {
        listener(data).pointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    }
    // Axis and distance are dropped, so a diagonal scroll, sent as one event for each axis, is
    // reported twice.
    static void pointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {
        listener(data).pointerScrolled();
    }
    static void pointerFrame(void*, wl_pointer*) {}
    static void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
    static void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    // Steps come along with an axis event, which has its own call; reporting them too would count
    // one scroll twice.
    static void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

    // Only this touch event names the surface. Motion and lifting carry just the id, so a listener
    // that needs the surface later has to remember it by id.
    static void touchDown(void* data, wl_touch*, std::uint32_t, std::uint32_t, wl_surface* surface,
                          std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
        listener(data).touchDown(surface, id, point(x, y));
    }
    static void touchUp(void* data, wl_touch*, std::uint32_t, std::uint32_t, std::int32_t id) {
        listener(data).touchUp(id);
    }
    static void touchMotion(void* data, wl_touch*, std::uint32_t, std::int32_t id, wl_fixed_t x,
                            wl_fixed_t y) {
        listener(data).touchMoved(id, point(x, y));
    }
    static void touchFrame(void*, wl_touch*) {}
    static void touchCancel(void* data, wl_touch*) { listener(data).touchCancelled(); }

    static constexpr wl_seat_listener seatListener{capabilities, name};
    static constexpr wl_keyboard_listener keyboardListener{keymap, keyboardEnter, keyboardLeave,
                                                           key, modifiers, repeatInfo};
    // The null is for an event newer than version 5. Devices take their version from the seat they
    // are made from, so the limit set in the constructor covers them too.
    static constexpr wl_pointer_listener pointerListener{
        pointerEnter, pointerLeave, pointerMotion, pointerButton, pointerAxis, pointerFrame,
        pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, nullptr};
    // Bound at version 5 at most: a finger's shape and orientation never come.
    static constexpr wl_touch_listener touchListener{touchDown, touchUp, touchMotion, touchFrame,
                                                     touchCancel, nullptr, nullptr};
};

WaylandSeat::WaylandSeat(wl_registry* registry, std::uint32_t name, std::uint32_t version,
                         Listener& listener)
    : listener_(listener) {
    // Binding above the announced version is a protocol error, and above 5 would bring events the
    // tables have no handler for: 9 announced binds 5, 4 announced binds 4.
    seat_ = static_cast<wl_seat*>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(seat_, &Callbacks::seatListener, this);
}

// Devices are released before the seat they came from. Unlike a touchscreen lost in
// capabilities(), this does not call touchCancelled(), so the listener hears nothing of fingers
// still down.
WaylandSeat::~WaylandSeat() {
    if (keyboard_)
        wl_keyboard_release(keyboard_);
    if (pointer_)
        wl_pointer_release(pointer_);
    if (touch_)
        wl_touch_release(touch_);
    // On this side only: the seat stays the compositor's.
    wl_seat_destroy(seat_);
}

// A null surface means no cursor image. The compositor ignores a serial that is not from the
// latest enter, and the cursor is undefined after each enter, so this is needed again every time
// the pointer comes in. Without a pointer it does nothing. The request is only queued here; it
// leaves with the connection's next flush.
void WaylandSeat::hideCursor(std::uint32_t serial) {
    if (pointer_)
        wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
}

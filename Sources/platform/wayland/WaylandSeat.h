#pragma once

#include <QPointF>

#include <cstdint>
#include <span>

struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct wl_touch;

// The seat's keyboard, pointer and touchscreen, on a connection of our own. Each is taken
// while the seat offers it and let go when the seat stops: devices come and go (a virtual
// keyboard, a Bluetooth one), and an object kept across a removal stays dead, so it is let
// go and asked for again when the capability returns. What they report goes to a Listener.
class WaylandSeat {
public:
    // What the keyboard, the pointer and the touchscreen say, over our own surfaces only.
    // Pointer positions are in the coordinates of the surface the pointer is over; a
    // finger's in those of the surface it came down on, all the while it is down.
    class Listener {
    public:
        // The keyboard's keymap, `size` bytes in `format` at `fd`, which is closed after
        // the call.
        virtual void keymap(std::uint32_t /*format*/, int /*fd*/, std::uint32_t /*size*/) {}
        // The keyboard came to `surface` with `keys` already down.
        virtual void keyboardEntered(wl_surface*, std::span<const std::uint32_t> /*keys*/) {}
        virtual void keyboardLeft() {}
        // `code` is evdev's.
        virtual void key(std::uint32_t /*code*/, bool /*down*/) {}
        virtual void modifiers(std::uint32_t /*depressed*/, std::uint32_t /*latched*/,
                               std::uint32_t /*locked*/, std::uint32_t /*group*/) {}
        // `serial` is what hideCursor() needs.
        virtual void pointerEntered(wl_surface*, QPointF /*at*/, std::uint32_t /*serial*/) {}
        virtual void pointerLeft(wl_surface*) {}
        virtual void pointerMoved(QPointF /*at*/) {}
        // `button` is evdev's.
        virtual void pointerButton(std::uint32_t /*button*/, bool /*down*/) {}
        virtual void pointerScrolled() {}
        // A finger came down on `surface`; `id` names it until it is lifted or cancelled.
        virtual void touchDown(wl_surface*, std::int32_t /*id*/, QPointF /*at*/) {}
        virtual void touchMoved(std::int32_t /*id*/, QPointF /*at*/) {}
        virtual void touchUp(std::int32_t /*id*/) {}
        // The compositor took the touch for itself (a gesture of its own), or the
        // touchscreen went: every finger down has ended without being lifted.
        virtual void touchCancelled() {}

    protected:
        ~Listener() = default;
    };

    // Binds the seat that `registry` announced as `name`; `listener` hears of its devices.
    WaylandSeat(wl_registry* registry, std::uint32_t name, std::uint32_t version,
                Listener& listener);
    ~WaylandSeat();
    WaylandSeat(const WaylandSeat&) = delete;
    WaylandSeat& operator=(const WaylandSeat&) = delete;

    wl_seat* seat() const { return seat_; }

    // No cursor over the surface the pointer entered with `serial`.
    void hideCursor(std::uint32_t serial);

private:
    // The protocols' C callbacks, each handing over to the listener.
    struct Callbacks;

    Listener& listener_;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_touch* touch_ = nullptr;
};

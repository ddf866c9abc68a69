/*
 * Turns raw X events, core or XInput, into the lock's TappedEvent: a type, a position in Qt's
 * coordinates and, for media keys, a subtype. Keys are sorted through one table shared by the
 * process, which loadKeymap must have filled before the first key event is translated and which is
 * filled again when the mapping changes. Buttons and motion need no table, but XInput events are
 * read only under the extension opcode the caller looked up earlier. Apart from translation, a
 * passed left click that X emulated can be handed to its Qt window as a posted mouse event.
 */
#include "X11EventTranslation.h"

#include "InputEvents.h"
#include "Xcb.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <array>
#include <optional>

namespace {

using namespace InputEvents;
using X11EventTranslation::fromRootPixels;
using Xcb::own;

// Decides the event type a key gets: ordinary keys become keyDown or keyUp, modifiers
// flagsChanged, media keys systemDefined.
enum class KeyKind : std::uint8_t { ordinary, modifier, media };

// Shift, Control, Caps Lock, Shift Lock, Meta, Alt, Super, Hyper, Num Lock, Mode switch
// and the ISO level and group shifts: the keys X treats as modifiers.
bool isModifierKeysym(xcb_keysym_t sym) {
    // Caps Lock (0xffe5) falls inside the first range, while Mode_switch and Num_Lock lie below it
    // and need tests of their own.
    return (sym >= 0xffe1 && sym <= 0xffee)    // Shift_L .. Hyper_R
           || (sym >= 0xfe01 && sym <= 0xfe13) // ISO_Lock .. ISO_Level5_Lock
           || sym == 0xff7e                    // Mode_switch
           || sym == 0xff7f;                   // Num_Lock
}

// Volume, mute, media transport, brightness and eject keys.
bool isMediaKeysym(xcb_keysym_t sym) {
    switch (sym) {
    case 0x1008ff02: // XF86MonBrightnessUp
    case 0x1008ff03: // XF86MonBrightnessDown
    case 0x1008ff04: // XF86KbdLightOnOff
    case 0x1008ff05: // XF86KbdBrightnessUp
    case 0x1008ff06: // XF86KbdBrightnessDown
    case 0x1008ff11: // XF86AudioLowerVolume
    case 0x1008ff12: // XF86AudioMute
    case 0x1008ff13: // XF86AudioRaiseVolume
    case 0x1008ff14: // XF86AudioPlay
    case 0x1008ff15: // XF86AudioStop
    case 0x1008ff16: // XF86AudioPrev
    case 0x1008ff17: // XF86AudioNext
    case 0x1008ff1c: // XF86AudioRecord
    case 0x1008ff2c: // XF86Eject
    case 0x1008ff31: // XF86AudioPause
    case 0x1008ff3e: // XF86AudioRewind
    case 0x1008ff97: // XF86AudioForward
    case 0x1008ffb2: // XF86AudioMicMute
        return true;
    default:
        return false;
    }
}

// Which keys are modifiers and which media keys, in the server's keyboard mapping: read
// by the first tap, again when the mapping changes.
std::optional<std::array<KeyKind, 256>>& keyKinds() {
    // Empty until the first loadKeymap, which is what keymapLoaded reports.
    static std::optional<std::array<KeyKind, 256>> kinds;
    return kinds;
}

// X reports a wheel notch as a press and a release of buttons 4 to 7, so one notch gives two
// scrollWheel events. Button 2 and those from 8 up count as other.
std::uint32_t buttonType(std::uint32_t button, bool press) {
    switch (button) {
    case 1:
        return press ? leftMouseDown : leftMouseUp;
    case 3:
        return press ? rightMouseDown : rightMouseUp;
    case 4: // wheel up, down, left and right
    case 5:
    case 6:
    case 7:
        return scrollWheel;
    default:
        return press ? otherMouseDown : otherMouseUp;
    }
}

// With several buttons held the left one wins, then the right: left and right together give
// leftMouseDragged.
std::uint32_t motionType(bool left, bool right, bool other) {
    if (left)
        return leftMouseDragged;
    if (right)
        return rightMouseDragged;
    return other ? otherMouseDragged : mouseMoved;
}

TappedEvent keyEvent(const xcb_key_press_event_t* key, bool press) {
    const QPointF at = fromRootPixels(key->root_x, key->root_y);
    // The table is dereferenced unchecked, so loadKeymap must have run. The keycode is a single
    // byte and cannot exceed the 256 entries.
    switch ((*keyKinds())[key->detail]) {
    case KeyKind::modifier:
        // Press and release give the same type here, as they do for media keys; only ordinary keys
        // tell them apart.
        return {flagsChanged, at, {}};
    case KeyKind::media:
        return {systemDefined, at, auxControlButtons};
    case KeyKind::ordinary:
        break;
    }
    return {press ? keyDown : keyUp, at, {}};
}

bool translateXInput(const xcb_ge_generic_event_t* event, std::uint8_t xinputOpcode, TappedEvent& out) {
    // Other extensions send generic events too, with event numbers of their own, so the opcode has
    // to match before the cast below. Zero means XInput is absent.
    if (xinputOpcode == 0 || event->extension != xinputOpcode)
        return false;
    const auto* device = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
    // XInput coordinates are 16.16 fixed point: 98304 / 65536 is 1.5 pixels.
    const QPointF at = fromRootPixels(device->root_x / 65536.0, device->root_y / 65536.0);
    switch (event->event_type) {
    case XCB_INPUT_BUTTON_PRESS:
    case XCB_INPUT_BUTTON_RELEASE:
        out = {buttonType(device->detail, event->event_type == XCB_INPUT_BUTTON_PRESS), at,
               {}};
        return true;
    case XCB_INPUT_MOTION: {
        // The mask of held buttons follows the fixed part of the event; bit n is button n.
        const auto* buttons = reinterpret_cast<const std::uint32_t*>(device + 1);
        // buttons_len counts 32-bit words; with none, there is no mask to read. Only the first
        // word is looked at, which covers buttons up to 31.
        const std::uint32_t held = device->buttons_len > 0 ? buttons[0] : 0;
        // Other means button 2 or 4 to 31. A mask of 0x8 has only bit 3 set and gives
        // rightMouseDragged.
        out = {motionType(held & (1u << 1), held & (1u << 3),
                          held & ((1u << 2) | (~0u << 4))),
               at, {}};
        return true;
    }
    default:
        return false;
    }
}

} // namespace

namespace X11EventTranslation {

void loadKeymap(xcb_connection_t* connection) {
    // The old table is replaced before the server answers. If the request fails, every key stays
    // ordinary and keymapLoaded still returns true.
    std::array<KeyKind, 256>& kinds = keyKinds().emplace();
    kinds.fill(KeyKind::ordinary);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    // Both ends are included: keycodes 8 to 255 make 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = own(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, count), nullptr));
    if (!reply || reply->keysyms_per_keycode == 0)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perKeycode = reply->keysyms_per_keycode;
    // The reply is one flat list, perKeycode entries for each key: 1736 keysyms at 7 per keycode
    // are 248 keys.
    const int mapped = xcb_get_keyboard_mapping_keysyms_length(reply.get()) / perKeycode;
    for (int i = 0; i < mapped && first + i < int(kinds.size()); ++i) {
        // Looks at the plain and the shifted keysym only, and the first that is a modifier or
        // media key decides. A key with an ordinary keysym plain and 0x1008ff11 shifted counts as
        // media.
        for (int level = 0; level < std::min(perKeycode, 2); ++level) {
            const xcb_keysym_t sym = syms[i * perKeycode + level];
            if (isModifierKeysym(sym))
                kinds[first + i] = KeyKind::modifier;
            else if (isMediaKeysym(sym))
                kinds[first + i] = KeyKind::media;
            else
                continue;
            break;
        }
    }
}

bool keymapLoaded() { return keyKinds().has_value(); }

std::uint8_t xinputOpcode(xcb_connection_t* connection) {
    static Xcb::PerConnection<std::uint8_t> opcodes;
    return opcodes(connection, [](xcb_connection_t* c) -> std::uint8_t {
        static constexpr char name[] = "XInputExtension";
        // The length sent leaves out the terminating null, since X strings are counted.
        auto reply = own(
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr));
        return reply && reply->present ? reply->major_opcode : 0;
    });
}

bool translate(const xcb_generic_event_t* event, std::uint8_t xinputOpcode, TappedEvent& out) {
    // The top bit only marks events sent by another client, so it is masked off. `out` is written
    // only when the result is true.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
        out = keyEvent(reinterpret_cast<const xcb_key_press_event_t*>(event), true);
        return true;
    case XCB_KEY_RELEASE:
        out = keyEvent(reinterpret_cast<const xcb_key_press_event_t*>(event), false);
        return true;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
        const bool press = (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
        out = {buttonType(button->detail, press), fromRootPixels(button->root_x, button->root_y),
               {}};
        return true;
    }
    case XCB_MOTION_NOTIFY: {
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        // Core state has bits for buttons 1 to 5 only. It holds the buttons down just before the
        // motion: 0x400, button 3, gives rightMouseDragged.
        const std::uint16_t state = motion->state;
        out = {motionType(state & XCB_BUTTON_MASK_1, state & XCB_BUTTON_MASK_3,
                          state & (XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_4
                                   | XCB_BUTTON_MASK_5)),
               fromRootPixels(motion->root_x, motion->root_y), {}};
        return true;
    }
    case XCB_GE_GENERIC:
        return translateXInput(reinterpret_cast<const xcb_ge_generic_event_t*>(event), xinputOpcode, out);
    default:
        return false;
    }
}

// Qt scales each screen by its own factor (Xft.dpi, QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS)
// about the screen's top-left corner, which both spaces share.
QPointF fromRootPixels(double x, double y) {
    const QPointF pixel(x, y);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect frame = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        // The corner is already in pixels, only the size needs scaling. A 1280x720 screen at
        // (1920, 0) with ratio 2 spans x from 1920 to 4480, and pixel (2920, 400) becomes (2420,
        // 200).
        const QRectF pixels(frame.topLeft(), QSizeF(frame.size()) * ratio);
        if (pixels.contains(pixel))
            return QPointF(frame.topLeft()) + (pixel - QPointF(frame.topLeft())) / ratio;
    }
    // A point on none of the screens is returned unscaled.
    return pixel;
}

// Returns true only when a mouse event was posted; the tap then swallows the original, so the
// posted one takes its place.
bool postEmulatedButton(const xcb_input_button_press_event_t* event) {
    const bool press = event->event_type == XCB_INPUT_BUTTON_PRESS;
    if (!(event->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED) || event->detail != 1
        || (!press && event->event_type != XCB_INPUT_BUTTON_RELEASE))
        return false;
    const QWindowList windows = QGuiApplication::allWindows();
    const auto window =
        std::find_if(windows.begin(), windows.end(), [event](const QWindow* window) {
            // winId() would create a native window where there is none, so handle() is tested
            // first.
            return window->handle() && window->winId() == event->event;
        });
    if (window == windows.end())
        return false;
    const QPointF local =
        QPointF(event->event_x / 65536.0, event->event_y / 65536.0) / (*window)->devicePixelRatio();
    // The queue takes ownership of the event. The buttons argument is the state after the event,
    // hence NoButton on release.
    QCoreApplication::postEvent(
        *window,
        new QMouseEvent(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
                        fromRootPixels(event->root_x / 65536.0, event->root_y / 65536.0),
                        Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    return true;
}

} // namespace X11EventTranslation

/*
 * Turns each call into org_kde_kwin_fake_input requests on the session's connection and ends it
 * with a display roundtrip, so the call returns once the compositor has processed them. The result
 * tells whether the connection still works, not whether a window took the input. Keys, absolute
 * motion and touch came with later versions of the interface, so these are checked against the
 * bound version before anything is sent.
 */
#include "Injector.h"

#include <cstdio>

namespace {

// KWin: org_kde_kwin_fake_input. KWin applies its own keymap to the evdev codes.
class FakeInputInjector final : public Injector {
public:
    // Needs s.fakeInput bound. The request is only queued here and goes out with the first
    // roundtrip, ahead of the input requests that follow it on the same connection.
    explicit FakeInputInjector(Session& s) : s_(s) {
        org_kde_kwin_fake_input_authenticate(s_.fakeInput, "wlinject", "test input");
    }

    bool chord(const Chord& chord) override {
        if (!keysAvailable())
            return false;
        // Modifiers go down in the order written and come up in reverse around the key: ctrl+w
        // sends ctrl down, w down, w up, ctrl up, with a single roundtrip at the end.
        for (const Modifier* m : chord.modifiers)
            key(m->code, true);
        stroke(chord.key);
        for (auto m = chord.modifiers.rbegin(); m != chord.modifiers.rend(); ++m)
            key((*m)->code, false);
        return sync();
    }

    bool type(const std::u32string& text, const UsKeyboard& keyboard) override {
        if (!keysAvailable())
            return false;
        for (const char32_t c : text) {
            // Dereferenced unchecked: the text must hold only characters the keyboard can make,
            // which main establishes through valid() before it injects anything.
            stroke(*keyboard.character(c));
            // A roundtrip per character makes the pause start after the key was handled; queued
            // requests would otherwise go out together and lose their spacing.
            if (!sync())
                return false;
            pause(pauseMs);
        }
        return true;
    }

    bool move(int x, int y) override {
        // A request above the bound version is a protocol error, which would end the connection
        // and with it all later actions.
        if (s_.fakeInputVersion < ORG_KDE_KWIN_FAKE_INPUT_POINTER_MOTION_ABSOLUTE_SINCE_VERSION) {
            std::fprintf(stderr, "wlinject: this KWin cannot place the pointer\n");
            return false;
        }
        org_kde_kwin_fake_input_pointer_motion_absolute(s_.fakeInput, wl_fixed_from_int(x),
                                                        wl_fixed_from_int(y));
        return sync();
    }

    bool button(std::uint32_t code, bool pressed) override {
        org_kde_kwin_fake_input_button(s_.fakeInput, code,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
        return sync();
    }

    bool scrollStep(int direction) override {
        org_kde_kwin_fake_input_axis(s_.fakeInput, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                     wl_fixed_from_int(direction * wheelStep));
        return sync();
    }

    // Each request is a frame of its own, as a touchscreen reports one finger.
    bool touch(Touch what, int x, int y) override {
        if (s_.fakeInputVersion < ORG_KDE_KWIN_FAKE_INPUT_TOUCH_DOWN_SINCE_VERSION) {
            std::fprintf(stderr, "wlinject: this KWin has no touchscreen to fake\n");
            return false;
        }
        switch (what) {
        case Touch::down:
            org_kde_kwin_fake_input_touch_down(s_.fakeInput, finger, wl_fixed_from_int(x),
                                               wl_fixed_from_int(y));
            break;
        case Touch::move:
            org_kde_kwin_fake_input_touch_motion(s_.fakeInput, finger, wl_fixed_from_int(x),
                                                 wl_fixed_from_int(y));
            break;
        case Touch::up:
            org_kde_kwin_fake_input_touch_up(s_.fakeInput, finger);
            break;
        case Touch::cancel:
            org_kde_kwin_fake_input_touch_cancel(s_.fakeInput);
            break;
        }
        org_kde_kwin_fake_input_touch_frame(s_.fakeInput);
        return sync();
    }

    // KWin makes the device when the client authenticates.
    void keepDevice() override { sync(); }

private:
    // Down, move and up share this id, so a later call names the finger that an earlier one put
    // down.
    static constexpr std::uint32_t finger = 0;

    bool keysAvailable() const {
        if (s_.fakeInputVersion >= ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION)
            return true;
        std::fprintf(stderr, "wlinject: this KWin cannot inject keys\n");
        return false;
    }
    void key(std::uint32_t code, bool pressed) {
        org_kde_kwin_fake_input_keyboard_key(s_.fakeInput, code,
                                             pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    // Shift wraps only this key: "A" gives shift down, 30 down, 30 up, shift up, while "a" gives
    // just the middle two.
    void stroke(const Stroke& s) {
        if (s.shift)
            key(KEY_LEFTSHIFT, true);
        key(s.code, true);
        key(s.code, false);
        if (s.shift)
            key(KEY_LEFTSHIFT, false);
    }
    // Sends what is queued and blocks for the answer; -1 means that the connection failed, also
    // through a protocol error.
    bool sync() { return wl_display_roundtrip(s_.display) != -1; }

    Session& s_;
};

} // namespace

std::unique_ptr<Injector> makeFakeInputInjector(Session& session) {
    return std::make_unique<FakeInputInjector>(session);
}

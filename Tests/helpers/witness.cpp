// witness [--geometry WxH+X+Y] [--title TITLE] [--grab keyboard|pointer] [--override-redirect]
//         [--key-state]
//
// A plain X client for leak checks: it maps a window, gives it the input focus and prints
// one line on standard output for every key and button event the window receives:
//
//     ready 0x<window id>
//     key press <keycode>        key release <keycode>
//     button press <button> <x> <y>        button release <button> <x> <y>
//
// (x and y are root coordinates). Anything that reaches this window has leaked past a
// lock. With --grab it also holds an active grab of the keyboard or the pointer on its
// window once ready (and prints "grabbed"), standing in for another client that has
// taken the input. With --override-redirect the window bypasses the window manager, as
// notification bubbles, tooltips and menus do, and maps on top of everything. With
// --key-state each key line ends with " state <mask>", the modifier and button mask the
// event carries (Lock, the Caps Lock state, is 2). It runs
// until it is killed or its X connection closes.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Geometry {
    int width = 400, height = 300, x = 100, y = 100;
};

bool parseGeometry(const char* text, Geometry& g) {
    return std::sscanf(text, "%dx%d+%d+%d", &g.width, &g.height, &g.x, &g.y) == 4
           && g.width > 0 && g.height > 0;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, std::strlen(name), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool takeGrab(xcb_connection_t* c, xcb_window_t window, const char* what) {
    std::uint8_t status = 0xff;
    if (std::strcmp(what, "keyboard") == 0) {
        auto* reply = xcb_grab_keyboard_reply(
            c,
            xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                              XCB_GRAB_MODE_ASYNC),
            nullptr);
        status = reply ? reply->status : 0xff;
        std::free(reply);
    } else {
        auto* reply = xcb_grab_pointer_reply(
            c,
            xcb_grab_pointer(c, 1, window,
                             XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE,
                             XCB_CURSOR_NONE, XCB_CURRENT_TIME),
            nullptr);
        status = reply ? reply->status : 0xff;
        std::free(reply);
    }
    if (status != XCB_GRAB_STATUS_SUCCESS) {
        std::fprintf(stderr, "witness: could not grab the %s (status %u)\n", what, status);
        return false;
    }
    std::printf("grabbed\n");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Geometry geometry;
    const char* title = "witness";
    const char* grab = nullptr;
    bool overrideRedirect = false;
    bool keyState = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--geometry") == 0 && i + 1 < argc) {
            if (!parseGeometry(argv[++i], geometry)) {
                std::fprintf(stderr, "witness: bad geometry %s\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
            title = argv[++i];
        } else if (std::strcmp(argv[i], "--grab") == 0 && i + 1 < argc
                   && (std::strcmp(argv[i + 1], "keyboard") == 0
                       || std::strcmp(argv[i + 1], "pointer") == 0)) {
            grab = argv[++i];
        } else if (std::strcmp(argv[i], "--override-redirect") == 0) {
            overrideRedirect = true;
        } else if (std::strcmp(argv[i], "--key-state") == 0) {
            keyState = true;
        } else {
            std::fprintf(stderr, "usage: witness [--geometry WxH+X+Y] [--title TITLE] "
                                 "[--grab keyboard|pointer] [--override-redirect] [--key-state]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "witness: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {
        screen->white_pixel, overrideRedirect ? 1u : 0u,
        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS
            | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
            | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(geometry.x),
                      int16_t(geometry.y), uint16_t(geometry.width), uint16_t(geometry.height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::strlen(title), title);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof "witness\0Witness", "witness\0Witness");
    // Ask the window manager to keep the requested position.
    uint32_t hints[18] = {};
    hints[0] = 1 | 2 | 4 | 8; // USPosition, USSize, PPosition, PSize
    hints[1] = uint32_t(geometry.x);
    hints[2] = uint32_t(geometry.y);
    hints[3] = uint32_t(geometry.width);
    hints[4] = uint32_t(geometry.height);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const xcb_atom_t wmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    if (wmState != XCB_ATOM_NONE && above != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, wmState, XCB_ATOM_ATOM, 32, 1,
                            &above);
    xcb_map_window(c, window);
    xcb_flush(c);

    bool ready = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            if (!ready) {
                // The window manager may hand the focus elsewhere; take it for the window,
                // so that keys nobody grabs come here.
                xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
                xcb_flush(c);
            }
            break;
        case XCB_FOCUS_IN:
            if (!ready) {
                ready = true;
                std::printf("ready 0x%x\n", window);
                if (grab && !takeGrab(c, window, grab))
                    return 1;
            }
            break;
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            std::printf("key %s %u",
                        (event->response_type & 0x7f) == XCB_KEY_PRESS ? "press" : "release",
                        key->detail);
            if (keyState)
                std::printf(" state %u", unsigned(key->state));
            std::printf("\n");
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
            std::printf("button %s %u %d %d\n",
                        (event->response_type & 0x7f) == XCB_BUTTON_PRESS ? "press" : "release",
                        button->detail, button->root_x, button->root_y);
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    return 0;
}

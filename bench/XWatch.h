#pragma once

// An X client that looks at a lock from outside, the same way for the app and its peers:
//   - whether another client holds the keyboard grab: a grab of its own that answers
//     AlreadyGrabbed, released in the same flush when it succeeded, so it steals the
//     keyboard for no longer than the server takes between two requests;
//   - windows that bypass the window manager as they are mapped and unmapped
//     (SubstructureNotify on the root);
//   - whether a Qt client has handled everything sent to it before: a _NET_WM_PING to one
//     of its windows, which Qt answers on the root in the order its events came;
//   - XTEST keys and pointer, as a user's.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <poll.h>
#include <vector>

class XWatch {
public:
    using Clock = std::chrono::steady_clock;

    struct Change {
        xcb_window_t window;
        bool mapped;
        Clock::time_point at;
    };

    ~XWatch() {
        if (c_)
            xcb_disconnect(c_);
    }

    bool open() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return false;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        // Qt answers a ping on the root for clients selecting StructureNotify there.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        protocols_ = atom("WM_PROTOCOLS");
        ping_ = atom("_NET_WM_PING");
        return true;
    }

    xcb_connection_t* connection() const { return c_; }
    int fd() const { return xcb_get_file_descriptor(c_); }

    // True while another client holds the keyboard grab.
    bool keyboardGrabbed() {
        const xcb_grab_keyboard_cookie_t cookie = xcb_grab_keyboard(
            c_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(c_, cookie, nullptr);
        const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        std::free(reply);
        return grabbed;
    }

    // Polls the grab about once a millisecond until it is `held` (or not); when it was
    // seen, or nothing after `timeoutMs`. `meanwhile` runs between polls and may give up
    // by answering false.
    std::optional<Clock::time_point> waitForGrab(bool held, int timeoutMs,
                                                 const std::function<bool()>& meanwhile = {}) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            if (keyboardGrabbed() == held)
                return Clock::now();
            if (meanwhile && !meanwhile())
                return std::nullopt;
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 1);
        }
        return std::nullopt;
    }

    // Reads what has arrived: map changes of windows that bypass the window manager, and
    // ping answers.
    void read() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            const auto now = Clock::now();
            switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY: {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (map->override_redirect)
                    changes_.push_back({map->window, true, now});
                break;
            }
            case XCB_UNMAP_NOTIFY:
                changes_.push_back({reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window, false, now});
                break;
            case XCB_CLIENT_MESSAGE: {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == protocols_ && message->data.data32[0] == ping_)
                    answered_.push_back(message->data.data32[1]);
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
    }

    // Waits until `done` holds, reading events as they come; false after `timeoutMs`.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            xcb_flush(c_);
            read();
            if (done())
                return true;
            if (Clock::now() >= deadline)
                return false;
            pollfd in{fd(), POLLIN, 0};
            ::poll(&in, 1, 2);
        }
    }

    const std::vector<Change>& changes() const { return changes_; }
    // Reads and drops what has arrived so far: window ids are reused once their client
    // has gone, so an old change must never be taken for a new window's.
    void forget() {
        xcb_flush(c_);
        sync();
        read();
        changes_.clear();
    }

    struct Size {
        int width = 0, height = 0;
    };
    Size size(xcb_window_t window) {
        xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        const Size size = reply ? Size{reply->width, reply->height} : Size{};
        std::free(reply);
        return size;
    }
    // The window's top-left corner on the root.
    std::pair<int, int> origin(xcb_window_t window) {
        xcb_translate_coordinates_reply_t* reply =
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
        const std::pair<int, int> at = reply ? std::pair<int, int>{reply->dst_x, reply->dst_y} : std::pair{-1, -1};
        std::free(reply);
        return at;
    }

    // Sends a ping to `window` and waits for its answer; false after `timeoutMs`.
    bool ping(xcb_window_t window, int timeoutMs) {
        const uint32_t id = ++pings_;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = ping_;
        message.data.data32[1] = id;
        message.data.data32[2] = window;
        xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        return waitUntil([&] {
            for (uint32_t answer : answered_)
                if (answer == id)
                    return true;
            return false;
        }, timeoutMs);
    }

    void keys(xcb_keycode_t keycode, int count) {
        for (int i = 0; i < count; ++i) {
            xcb_test_fake_input(c_, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c_, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(c_);
    }
    void moveTo(int x, int y) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(x), int16_t(y), 0);
        sync();
    }
    void button(bool press) {
        xcb_test_fake_input(c_, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        sync();
    }

    // Returns once the server has handled every request sent before.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t ping_ = 0;
    uint32_t pings_ = 0;
    std::vector<Change> changes_;
    std::vector<uint32_t> answered_;
};

// bench_grab_floor N
//
// The floor for the grab throughput: the least an X client can do to take keys, an active
// keyboard grab on the root window and a loop that counts key presses. Prints "ready"
// once the grab is held and "counted" when N presses have arrived.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const long wanted = argc == 2 ? std::atol(argv[1]) : 0;
    if (wanted <= 0) {
        std::fprintf(stderr, "usage: bench_grab_floor N\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC),
        nullptr);
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS)
        return 1;
    std::free(reply);
    std::printf("ready\n");
    std::fflush(stdout);

    long presses = 0;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS && ++presses == wanted) {
            std::printf("counted\n");
            std::fflush(stdout);
        }
        std::free(event);
    }
    return 0;
}

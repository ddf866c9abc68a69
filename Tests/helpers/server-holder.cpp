// server-holder MILLISECONDS
//
// Another X client that holds the X server (GrabServer), as some window managers do while
// they draw a window's outline during a move: while it holds it, the server serves no
// other client. Prints "held" once the grab is in effect (a round trip has come back),
// keeps it for MILLISECONDS, then releases it and prints "released" once the server has
// taken that in. Exits 1 when it cannot reach the server.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Waits for the server to have handled every request sent so far.
bool roundTrip(xcb_connection_t* c) {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool answered = reply != nullptr;
    std::free(reply);
    return answered;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: server-holder MILLISECONDS\n");
        return 2;
    }
    const long millis = std::strtol(argv[1], nullptr, 10);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "server-holder: cannot reach the X server\n");
        return 1;
    }
    xcb_grab_server(c);
    if (!roundTrip(c))
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    const timespec hold{millis / 1000, (millis % 1000) * 1'000'000};
    nanosleep(&hold, nullptr);
    xcb_ungrab_server(c);
    if (!roundTrip(c))
        return 1;
    std::printf("released\n");
    std::fflush(stdout);
    xcb_disconnect(c);
    return 0;
}

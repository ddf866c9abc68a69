#pragma once

// Small pieces every X11 stand-in needs: Qt's own connection, the root window Qt runs on,
// replies that free themselves, and answers kept for each connection.

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Xcb {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// Null on every platform plugin but xcb (offscreen tests, Wayland), and after the
// connection broke.
inline xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    return c && !xcb_connection_has_error(c) ? c : nullptr;
}

// The screen DISPLAY names (":0.1" is screen 1); Qt runs on that one. Null when the
// server has no such screen.
inline xcb_screen_t* screen(xcb_connection_t* connection) {
    int number = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &number))
        std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < number && it.rem > 1; ++i)
        xcb_screen_next(&it);
    return it.data;
}

inline xcb_window_t rootWindow(xcb_connection_t* connection) {
    const xcb_screen_t* s = screen(connection);
    return s ? s->root : xcb_window_t(XCB_WINDOW_NONE);
}

struct Display {
    xcb_connection_t* connection;
    xcb_window_t root;
};

// Qt's connection with its root window; nothing where there is no usable X connection.
inline std::optional<Display> display() {
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = rootWindow(c);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    return Display{c, root};
}

// What the server answered each connection of ours to a question asked once: the
// connections live as long as the application.
template <typename Answer>
class PerConnection {
public:
    template <typename Ask>
    Answer operator()(xcb_connection_t* connection, Ask ask) {
        for (const auto& [asked, answer] : answers_) {
            if (asked == connection)
                return answer;
        }
        return answers_.emplace_back(connection, ask(connection)).second;
    }

private:
    std::vector<std::pair<xcb_connection_t*, Answer>> answers_;
};

} // namespace Xcb

#include "ServerProbe.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>

namespace ServerProbe {

int connection() {
    static const int fd = [] {
        if (!std::getenv("DISPLAY"))
            return -1;
        // Deliberately never disconnected: xcb_disconnect shuts the socket down for every
        // process that shares it, the watchers included.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return -1;
        }
        return xcb_get_file_descriptor(c);
    }();
    return fd;
}

bool ask(int fd) {
    // GetInputFocus: no arguments, a reply of one 32-byte unit. xcb set the connection up
    // in this machine's byte order, so the length goes as a plain uint16_t.
    unsigned char request[4] = {XCB_GET_INPUT_FOCUS, 0, 0, 0};
    const std::uint16_t words = 1;
    std::memcpy(request + 2, &words, sizeof words);
    for (;;) {
        const ssize_t sent = send(fd, request, sizeof request, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent == ssize_t(sizeof request))
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        return false;
    }
}

int readAnswers(int fd, Reader& reader) {
    int answers = 0;
    unsigned char buffer[1024];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            return -1;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? answers : -1;
        }
        // The server speaks in 32-byte units; a reply and a generic event say how many
        // 4-byte words follow their first unit.
        for (ssize_t i = 0; i < n;) {
            if (reader.skip > 0) {
                const std::uint64_t take = std::min<std::uint64_t>(reader.skip, std::uint64_t(n - i));
                reader.skip -= take;
                i += ssize_t(take);
                continue;
            }
            const int take = std::min<int>(32 - reader.have, int(n - i));
            std::memcpy(reader.unit + reader.have, buffer + i, size_t(take));
            reader.have += take;
            i += take;
            if (reader.have < 32)
                continue;
            reader.have = 0;
            const unsigned char type = reader.unit[0] & 0x7f;
            if (type == XCB_GE_GENERIC || reader.unit[0] == 1) {
                std::uint32_t words = 0;
                std::memcpy(&words, reader.unit + 4, sizeof words);
                reader.skip = std::uint64_t(words) * 4;
            }
            if (reader.unit[0] == 1)
                ++answers;
        }
    }
}

} // namespace ServerProbe

// The bus wire client of the `tidymote` command (and of the app's own first look at the
// bus) against whatever a bus server may send. The input's first byte says how the client
// talks: bit 0 asks for descriptors, bits 1-2 choose the calls, bits 4-5 how many
// descriptors the server sends along with its first bytes. The rest is what the server
// sends before it stops writing. Nothing may crash, read past what came, or keep a
// descriptor once the connection is gone.
#include "BusWire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int timeoutMs = 1000;

// The lowest descriptor free now: any descriptor left open moves it.
int lowestFree() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        std::abort();
    ::close(fd);
    return fd;
}

// Sends `bytes` with `fdCount` descriptors of /dev/null attached, as far as the socket
// takes them.
void serverSends(int server, const std::uint8_t* bytes, std::size_t size, int fdCount) {
    int fds[3];
    for (int i = 0; i < fdCount; ++i)
        fds[i] = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof fds)] = {};
    iovec part{const_cast<std::uint8_t*>(bytes), size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (fdCount > 0 && size > 0) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * std::size_t(fdCount));
        cmsghdr* rights = CMSG_FIRSTHDR(&message);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int) * std::size_t(fdCount));
        std::memcpy(CMSG_DATA(rights), fds, sizeof(int) * std::size_t(fdCount));
    }
    if (size > 0) {
        [[maybe_unused]] const ssize_t sent = ::sendmsg(server, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    for (int i = 0; i < fdCount; ++i)
        ::close(fds[i]);
    ::shutdown(server, SHUT_WR);
}

void talk(BusWire& bus, int calls) {
    BusWire::Reply reply;
    char text[256];
    std::uint32_t number = 0;
    switch (calls) {
    case 0:
        bus.hello(timeoutMs);
        break;
    case 1:
    case 3: {
        BusWire::Call owner("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetNameOwner", "s");
        owner.appendString("io.tidymote.Tidymote");
        if (!bus.call(owner, timeoutMs, reply) || !reply.readString(text) || calls == 1)
            break;
        BusWire::Call uid("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetConnectionUnixUser", "s");
        uid.appendString(text);
        if (bus.call(uid, timeoutMs, reply))
            reply.readUint32(number);
        break;
    }
    case 2: {
        BusWire::Call inhibit("org.freedesktop.login1", "/org/freedesktop/login1",
                              "org.freedesktop.login1.Manager", "Inhibit", "ssss");
        for (const char* argument : {"handle-power-key", "Tidymote", "Cleaning", "block"})
            inhibit.appendString(argument);
        if (bus.call(inhibit, timeoutMs, reply)) {
            const int fd = reply.takeFileDescriptor();
            if (fd >= 0)
                ::close(fd);
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t how = data[0];
    const int freeBefore = lowestFree();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        std::abort();
    serverSends(ends[1], data + 1, size - 1, (how >> 4) & 3);
    {
        BusWire bus;
        if (bus.connectOverSocket(ends[0], timeoutMs, how & 1))
            talk(bus, (how >> 1) & 3);
    }
    ::close(ends[1]);
    if (lowestFree() != freeBefore)
        std::abort();
    return 0;
}

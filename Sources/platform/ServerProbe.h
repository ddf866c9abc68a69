#pragma once

#include <cstdint>

// Asks the display server whether it answers, for a process that must tell a server held
// by another client from an app that has hung (see LockGuardian). The app opens the
// connection; the guardian's watcher, a forked child that may only make
// async-signal-safe calls, asks and reads on it.
namespace ServerProbe {

// A connection of its own to the X server, set up and holding nothing; opened on first
// use and kept for the life of the process, so that every watcher forked later inherits
// it. -1 where there is no X server to reach. Never used for anything else: a request of
// the app's on it would mix with the watcher's.
int connection();

// What has arrived on the connection so far, between reads.
struct Reader {
    unsigned char unit[32] = {};
    int have = 0;
    std::uint64_t skip = 0;
};

// Sends one request that the server answers as soon as it serves this client.
// Async-signal-safe; false when the connection is gone.
bool ask(int fd);

// Reads what the server has sent without waiting: the number of answers among it (events
// and anything else are passed over), or -1 once the connection is closed.
// Async-signal-safe.
int readAnswers(int fd, Reader& reader);

} // namespace ServerProbe

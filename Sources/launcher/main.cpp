// `tidymote`, the command. Most of the time another Tidymote is running already and this
// process only hands it a URL or a reopen: that much is done here, speaking the bus
// protocol on the socket itself with no library but C's, so that a lock asked for from a
// shortcut or a script starts in a few milliseconds. Everything else goes to the app,
// `tidymote-app` beside this program, which takes over this process: no instance running,
// options, and any bus this does not speak plainly (the app then asks the bus itself).
//
// The rules are the app's own: only an instance of the same user is handed anything, the
// call goes to the owner that was checked, a running instance that does not answer within
// 10 seconds is reported rather than waited for, and one that is just quitting leaves the
// name to a new app. A bus that does not answer within 5 seconds is given up: the app then
// runs without it, told so that it does not wait on the bus again.
#include "BusContract.h"
#include "BusWire.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

using BusContract::interfaceName;
using BusContract::objectPath;
using BusContract::serviceName;
constexpr int answerTimeoutMs = 10'000;
// For the bus itself, which answers at once when it works; the app gives it as long.
constexpr int busTimeoutMs = 5'000;
// What tells the app that the bus did not answer in time.
constexpr const char* busSilentVariable = "TIDYMOTE_SESSION_BUS_SILENT";

void say(const char* first, const char* second = "", const char* third = "") {
    char line[1024];
    const int length = std::snprintf(line, sizeof line, "tidymote: %s%s%s\n", first, second, third);
    if (length > 0) {
        const ssize_t ignored = ::write(STDERR_FILENO, line, size_t(std::min<int>(length, sizeof line - 1)));
        (void)ignored;
    }
}

[[noreturn]] void runApp(char** argv) {
    // Beside this program, found through the kernel, never through PATH.
    char app[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", app, sizeof app);
    const char* slash = length > 0 ? static_cast<const char*>(::memrchr(app, '/', size_t(length))) : nullptr;
    static constexpr char name[] = "tidymote-app";
    if (slash && size_t(slash - app) + sizeof name + 1 <= sizeof app) {
        std::memcpy(app + (slash - app) + 1, name, sizeof name);
        ::execv(app, argv);
    }
    say("cannot start tidymote-app: ", std::strerror(errno));
    std::_Exit(EXIT_FAILURE);
}

enum class Outcome { handedOver, runApp, failed };

// What is left of `timeoutMs` from `start`.
int leftOf(long long start, int timeoutMs) {
    const long long left = start + timeoutMs - BusWire::nowMs();
    return left > 0 ? int(left) : 0;
}

// The app asks the bus itself, unless it is silent: then it is told so.
Outcome runAppAfter(const BusWire& bus) {
    if (bus.failure() == BusWire::Failure::silent)
        ::setenv(busSilentVariable, "1", 1);
    return Outcome::runApp;
}

// The unique name of the name's owner into `owner`; false when it has none or the bus
// cannot say.
bool ownerOf(BusWire& bus, int timeoutMs, char (&owner)[256]) {
    BusWire::Call call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                       "GetNameOwner", "s");
    call.appendString(serviceName);
    BusWire::Reply reply;
    return bus.call(call, timeoutMs, reply) && reply.ok && reply.readString(owner);
}

Outcome handOver(int urlCount, char** urls, char (&problem)[512]) {
    BusWire bus;
    const long long start = BusWire::nowMs();
    if (!bus.connectToSessionBus(busTimeoutMs))
        return runAppAfter(bus);

    // A bus that admits other users lets any of them take the name first: the call goes to
    // the owner that was checked, by its unique name, so that the name cannot change hands
    // in between.
    char owner[256];
    if (!ownerOf(bus, leftOf(start, busTimeoutMs), owner))
        return runAppAfter(bus);
    BusWire::Call whose("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "GetConnectionUnixUser", "s");
    whose.appendString(owner);
    BusWire::Reply uid;
    std::uint32_t ownerUid = 0;
    if (!bus.call(whose, leftOf(start, busTimeoutMs), uid) || !uid.ok || !uid.readUint32(ownerUid)) {
        std::snprintf(problem, sizeof problem,
                      "cannot tell which user owns %s on the session bus (%s); not handing the request over",
                      serviceName, uid.errorName[0] ? uid.errorName : bus.failureText());
        return Outcome::failed;
    }
    if (ownerUid != ::getuid()) {
        std::snprintf(problem, sizeof problem,
                      "%s on the session bus belongs to another user (uid %u); not handing the request over",
                      serviceName, unsigned(ownerUid));
        return Outcome::failed;
    }

    // Open(as uris, a{sv} platform data), or Activate(a{sv}) without URLs. Arguments the
    // bus cannot carry are the app's to refuse.
    BusWire::Call request(owner, objectPath, interfaceName, urlCount > 0 ? "Open" : "Activate",
                          urlCount > 0 ? "asa{sv}" : "a{sv}");
    if (urlCount > 0 && !request.appendStringArray(urlCount, urls))
        return Outcome::runApp;
    request.appendEmptyDictionary();
    // The running instance answers at once (its work is queued), unless it is stopped or
    // hung; then say so rather than wait forever.
    BusWire::Reply answer;
    if (bus.call(request, answerTimeoutMs, answer) && answer.ok)
        return Outcome::handedOver;
    // An instance that was just quitting leaves the name to a new app.
    if (!ownerOf(bus, busTimeoutMs, owner))
        return runAppAfter(bus);
    std::snprintf(problem, sizeof problem, "Tidymote is already running but did not answer (%s)",
                  answer.errorName[0] ? answer.errorName : "no reply within 10 seconds");
    return Outcome::failed;
}

} // namespace

int main(int argc, char** argv) {
    // Options are the app's: help, version, --no-lock and mistakes alike.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            runApp(argv);
    }
    char problem[512] = "";
    switch (handOver(argc - 1, argv + 1, problem)) {
    case Outcome::handedOver:
        return EXIT_SUCCESS;
    case Outcome::failed:
        say(problem);
        return EXIT_FAILURE;
    case Outcome::runApp:
        break;
    }
    runApp(argv);
}

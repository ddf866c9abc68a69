// `tidymote`, the command. Most of the time another Tidymote is running already and this
// process only hands it a URL or a reopen: that much is done here, with nothing but the bus
// library loaded, so that a lock asked for from a shortcut or a script starts in a few
// milliseconds. Anything else (no instance running, no bus, options) goes to the app
// itself, `tidymote-app` beside this program, which takes over this process.
//
// The rules are the app's own: only an instance of the same user is handed anything, the
// call goes to the owner that was checked, a running instance that does not answer within
// 10 seconds is reported rather than waited for, and one that is just quitting leaves the
// name to a new app.
#include <dbus/dbus.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* serviceName = "io.tidymote.Tidymote";
constexpr const char* objectPath = "/io/tidymote/Tidymote";
constexpr const char* interfaceName = "org.freedesktop.Application";
constexpr int answerTimeoutMs = 10'000;

void say(const std::string& line) {
    const std::string text = "tidymote: " + line + "\n";
    const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

// The app, beside this program (found through the kernel, never through PATH).
std::string appPath() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    const std::string_view path(self, size_t(length));
    const size_t slash = path.rfind('/');
    return std::string(path.substr(0, slash + 1)) + "tidymote-app";
}

[[noreturn]] void runApp(char** argv) {
    const std::string app = appPath();
    if (!app.empty())
        ::execv(app.c_str(), argv);
    say("cannot start " + (app.empty() ? std::string("tidymote-app") : app) + " ("
        + std::strerror(errno) + ")");
    std::_Exit(EXIT_FAILURE);
}

struct Error {
    DBusError error;
    Error() { dbus_error_init(&error); }
    ~Error() { dbus_error_free(&error); }
    std::string message() const {
        return dbus_error_is_set(&error) ? std::string(error.message) : std::string("no reply");
    }
};

struct MessageDeleter {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageDeleter>;

struct ConnectionCloser {
    void operator()(DBusConnection* connection) const {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

enum class Outcome { handedOver, runApp, failed };

// The unique name of the running instance; empty when there is none, or when the bus
// cannot say (the app then finds out for itself).
std::string runningOwner(DBusConnection* bus) {
    Message call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "GetNameOwner"));
    const char* name = serviceName;
    Error error;
    Message reply;
    if (call && dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        reply.reset(dbus_connection_send_with_reply_and_block(bus, call.get(), answerTimeoutMs,
                                                             &error.error));
    const char* owner = nullptr;
    if (!reply
        || !dbus_message_get_args(reply.get(), &error.error, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID))
        return {};
    return owner;
}

// Open(as uris, a{sv} platform data), or Activate(a{sv}) without URLs.
Message request(const std::string& owner, const std::vector<const char*>& urls) {
    Message call(dbus_message_new_method_call(owner.c_str(), objectPath, interfaceName,
                                              urls.empty() ? "Activate" : "Open"));
    if (!call)
        return {};
    DBusMessageIter arguments;
    dbus_message_iter_init_append(call.get(), &arguments);
    if (!urls.empty()) {
        DBusMessageIter list;
        if (!dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &list))
            return {};
        for (const char* url : urls) {
            // Arguments are not always UTF-8; the bus accepts nothing else.
            if (!dbus_validate_utf8(url, nullptr)) {
                dbus_message_iter_abandon_container(&arguments, &list);
                return {};
            }
            if (!dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &url)) {
                dbus_message_iter_abandon_container(&arguments, &list);
                return {};
            }
        }
        if (!dbus_message_iter_close_container(&arguments, &list))
            return {};
    }
    DBusMessageIter platformData;
    if (!dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &platformData)
        || !dbus_message_iter_close_container(&arguments, &platformData))
        return {};
    return call;
}

Outcome handOver(const std::vector<const char*>& urls, std::string& problem) {
    Error error;
    // The bus says hello on connecting; with no bus the app runs alone and says so.
    Connection bus(dbus_bus_get_private(DBUS_BUS_SESSION, &error.error));
    if (!bus)
        return Outcome::runApp;
    dbus_connection_set_exit_on_disconnect(bus.get(), FALSE);
    // A bus that admits other users lets any of them take the name first: the call goes to
    // the owner that was checked, by its unique name, so that the name cannot change hands
    // in between.
    const std::string owner = runningOwner(bus.get());
    if (owner.empty())
        return Outcome::runApp;
    Error uidError;
    const unsigned long uid = dbus_bus_get_unix_user(bus.get(), owner.c_str(), &uidError.error);
    if (dbus_error_is_set(&uidError.error)) {
        problem = std::string("cannot tell which user owns ") + serviceName + " on the session bus ("
                  + uidError.message() + "); not handing the request over";
        return Outcome::failed;
    }
    if (uid != ::getuid()) {
        problem = std::string(serviceName) + " on the session bus belongs to another user (uid "
                  + std::to_string(uid) + "); not handing the request over";
        return Outcome::failed;
    }

    // Arguments the bus cannot carry are the app's to refuse.
    const Message call = request(owner, urls);
    if (!call)
        return Outcome::runApp;
    // The running instance answers at once (its work is queued), unless it is stopped or
    // hung; then say so rather than wait forever.
    Error callError;
    const Message reply(dbus_connection_send_with_reply_and_block(bus.get(), call.get(), answerTimeoutMs,
                                                                   &callError.error));
    if (reply)
        return Outcome::handedOver;
    // An instance that was just quitting leaves the name to a new app.
    if (runningOwner(bus.get()).empty())
        return Outcome::runApp;
    problem = "Tidymote is already running but did not answer (" + callError.message() + ")";
    return Outcome::failed;
}

} // namespace

int main(int argc, char** argv) {
    // Options are the app's: help, version, --no-lock and mistakes alike.
    std::vector<const char*> urls;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            runApp(argv);
        urls.push_back(argv[i]);
    }
    std::string problem;
    switch (handOver(urls, problem)) {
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

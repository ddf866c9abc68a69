// Launch, hand-over and idle figures of the real binary. Run it inside a private X
// session without a window manager, so that this program itself is the system tray:
//
//   X11_SESSION_NO_WM=1 scripts/x11-session build/bench/bench_launch build/Sources/app/tidymote
//
// 1. exec to tray icon docked: from fork+exec until the app's dock request reaches the tray.
// 2. hand-over: from exec of `tidymote tidymote://lock/keyboard` (a second process) until
//    the running app logs that its keyboard grab is held.
// 3. idle: CPU time, wake-ups and resident memory of the running app over ten seconds.
#include "Samples.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Samples::median;

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// Owns the tray selection and answers nothing but dock requests.
struct Tray {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t opcode = 0;

    bool open() {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            return false;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S0");
        opcode = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
        xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
        // Announce the new tray, as trays do, so a running client would dock.
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = screen->root;
        manager.type = atom(c, "MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = window;
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&manager));
        xcb_flush(c);
        return true;
    }

    // Waits for a dock request; false after `timeoutMs`.
    bool waitForDock(int timeoutMs) {
        const auto start = Clock::now();
        while (millisSince(start) < timeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const bool dock = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
                    && reinterpret_cast<xcb_client_message_event_t*>(event)->type == opcode;
                std::free(event);
                if (dock)
                    return true;
            }
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, 5);
        }
        return false;
    }
};

struct App {
    pid_t pid = -1;
    int errors = -1; // the read end of its standard error
    std::string log;

    bool start(const std::string& binary, const std::vector<std::string>& arguments) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int failed = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        errors = pipeFds[0];
        return failed == 0;
    }

    bool waitForLog(const std::string& fragment, int timeoutMs) {
        const auto start = Clock::now();
        while (log.find(fragment) == std::string::npos) {
            const int left = timeoutMs - static_cast<int>(millisSince(start));
            if (left <= 0)
                return false;
            pollfd fd{errors, POLLIN, 0};
            if (::poll(&fd, 1, left) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(errors, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            log.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    int stop() {
        if (pid <= 0)
            return -1;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(errors);
        pid = -1;
        return status;
    }
};

// Sums a field of every thread's status file (voluntary and involuntary switches).
long long contextSwitches(pid_t pid) {
    long long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atoll(line.substr(line.find(':') + 1).c_str());
        }
    }
    return total;
}

double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // Fields 14 and 15 (utime, stime) follow the command name in parentheses.
    const size_t close = text.rfind(')');
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        const size_t end = text.find(' ', at);
        fields.push_back(text.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / sysconf(_SC_CLK_TCK);
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.substr(6).c_str());
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_launch PATH-TO-TIDYMOTE [RUNS]\n");
        return 2;
    }
    const std::string binary = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 10;

    // A settings folder where the welcome window has been seen, so launching goes straight
    // to the tray.
    char folder[] = "/tmp/bench-launch.XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    std::filesystem::create_directories(std::string(folder) + "/Tidymote");
    std::ofstream(std::string(folder) + "/Tidymote/Tidymote.conf") << "[General]\nwelcome.shown=true\n";
    ::setenv("XDG_CONFIG_HOME", folder, 1);
    ::setenv("TIDYMOTE_LOG", "debug", 1);

    Tray tray;
    if (!tray.open()) {
        std::fprintf(stderr, "bench_launch: no X display\n");
        return 1;
    }

    std::vector<double> launch;
    for (int i = 0; i < runs; ++i) {
        App app;
        const auto start = Clock::now();
        if (!app.start(binary, {"--no-lock"}) || !tray.waitForDock(10'000)) {
            std::fprintf(stderr, "bench_launch: the icon never docked\n");
            app.stop();
            return 1;
        }
        launch.push_back(millisSince(start));
        app.stop();
    }

    std::printf("exec to tray icon docked: median %.1f ms, worst %.1f ms over %d runs (target <= 150 ms)\n",
                median(launch), *std::max_element(launch.begin(), launch.end()), runs);
    std::fflush(stdout);

    // Each hand-over goes to a freshly started, settled app, so each run starts a new
    // lock rather than switching from the last one.
    std::vector<double> handover;
    for (int i = 0; i < runs; ++i) {
        App app;
        if (!app.start(binary, {"--no-lock"}) || !tray.waitForDock(10'000))
            return 1;
        ::usleep(300'000);
        const auto start = Clock::now();
        App second;
        second.start(binary, {"tidymote://lock/keyboard"});
        const bool held = app.waitForLog("blocking input: keyboard", 10'000);
        const double took = millisSince(start);
        int status = 0;
        ::waitpid(second.pid, &status, 0);
        ::close(second.errors);
        app.stop();
        if (!held) {
            std::fprintf(stderr, "bench_launch: the hand-over never locked\n%s", app.log.c_str());
            return 1;
        }
        handover.push_back(took);
    }

    std::printf("hand-over to keyboard grab held: median %.1f ms, worst %.1f ms over %d runs (target <= 100 ms)\n",
                median(handover), *std::max_element(handover.begin(), handover.end()), runs);
    std::fflush(stdout);

    App idle;
    if (!idle.start(binary, {"--no-lock"}) || !tray.waitForDock(10'000))
        return 1;
    ::sleep(2);
    const double cpuBefore = cpuSeconds(idle.pid);
    const long long switchesBefore = contextSwitches(idle.pid);
    ::sleep(10);
    const double cpu = cpuSeconds(idle.pid) - cpuBefore;
    const long long switches = contextSwitches(idle.pid) - switchesBefore;
    const long rss = residentKiB(idle.pid);
    idle.stop();

    std::printf("idle over 10 s: %.2f %% CPU, %lld context switches, %.1f MB resident (target 0 %%, <= 40 MB)\n",
                cpu * 10.0, switches, rss / 1024.0);
    std::filesystem::remove_all(folder);
    return 0;
}

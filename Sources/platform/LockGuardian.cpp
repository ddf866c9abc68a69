#include "LockGuardian.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// The watcher runs in a child forked from a multi-threaded process, so everything from
// fork() to _exit() below uses only async-signal-safe calls: no allocation, no locks, no
// stdio.

namespace {

// The watcher measures with CLOCK_MONOTONIC, which stands still during suspend: a machine
// that slept through a lock's end must not have the app killed before its own timer has
// had a chance to end the lock after waking.
double monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int length(const char* text) {
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

[[noreturn]] void act(pid_t parent, const char* why) {
    if (getppid() != parent)
        _exit(0);
    const char* line = why;
    (void)!write(STDERR_FILENO, line, size_t(length(line)));
    kill(parent, SIGKILL);
    _exit(0);
}

// Keeps only the channel (moved to descriptor 3) and standard error. Any other inherited
// descriptor matters: a copy of the app's X connection would keep the server from
// noticing the app's death, and with it from releasing the grab.
void closeInheritedDescriptors(int channel) {
    if (channel != 3) {
        dup2(channel, 3);
        if (channel > 3 || channel < 0)
            close(channel);
    }
    if (close_range(4, ~0U, 0) != 0) {
        rlimit limit{};
        const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                ? limit.rlim_cur
                                : 65536;
        for (rlim_t fd = 4; fd < last; ++fd)
            close(int(fd));
    }
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (null > STDERR_FILENO && null != 3)
            close(null);
    }
}

[[noreturn]] void watch(int channel, pid_t parent) {
    // Dies with the app even if the app is killed before it closes the socket.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(0);
    prctl(PR_SET_NAME, "tidymote-guard");
    // Its own process group: a terminal's Ctrl+Z, which stops the app, leaves it running.
    setpgid(0, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGINT, &ignore, nullptr);
    sigaction(SIGTSTP, &ignore, nullptr);
    closeInheritedDescriptors(channel);
    const int fd = 3;

    bool locked = false;
    double lastSign = 0;
    double deadline = 0;
    long long millis = 0;
    bool readingEnd = false;
    char buffer[256];
    for (;;) {
        int timeout = -1;
        if (locked) {
            const double until = std::fmin(lastSign + LockGuardian::silenceLimit, deadline);
            const double wait = std::ceil((until - monotonicNow()) * 1000.0);
            timeout = wait <= 0 ? 0 : wait > INT_MAX ? INT_MAX : int(wait);
        }
        pollfd request{fd, POLLIN, 0};
        const int ready = poll(&request, 1, timeout);
        if (ready < 0 && errno != EINTR)
            _exit(0);
        if (getppid() != parent)
            _exit(0);
        if (ready > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n == 0)
                _exit(0); // the app closed the socket: it is exiting
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                _exit(0);
            const double now = monotonicNow();
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buffer[i];
                if (readingEnd) {
                    if (c >= '0' && c <= '9' && millis < 1'000'000'000LL) {
                        millis = millis * 10 + (c - '0');
                    } else if (c == '\n') {
                        readingEnd = false;
                        locked = true;
                        deadline = now + double(millis) / 1000.0 + LockGuardian::overrunLimit;
                    }
                } else if (c == 'L') {
                    readingEnd = true;
                    millis = 0;
                } else if (c == 'U') {
                    locked = false;
                }
            }
            if (n > 0)
                lastSign = now;
        }
        if (!locked)
            continue;
        const double now = monotonicNow();
        if (now - lastSign >= LockGuardian::silenceLimit)
            act(parent, "tidymote: the app stopped responding for 3 seconds during a lock; "
                        "ending it so that the keyboard, pointer and screen are free again\n");
        if (now >= deadline)
            act(parent, "tidymote: the lock ran 5 seconds past its end; ending the app so "
                        "that the keyboard, pointer and screen are free again\n");
    }
}

} // namespace

LockGuardian::~LockGuardian() { stopWatcher(); }

void LockGuardian::stopWatcher() {
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
    if (pid_ > 0) {
        // Not yet reaped, so the id cannot have been reused by another process.
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = 0;
}

bool LockGuardian::ensureRunning() {
    if (pid_ > 0) {
        const pid_t done = waitpid(pid_, nullptr, WNOHANG);
        if (done == 0)
            return true;
        // It is gone: reaped now (or by someone else); start a new one.
        pid_ = 0;
        stopWatcher();
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        close(ends[0]);
        watch(ends[1], parent);
    }
    close(ends[1]);
    // Never block the app on a watcher that is slow or stopped itself.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    socket_ = ends[0];
    pid_ = child;
    return true;
}

void LockGuardian::send(const char* bytes, int length) {
    if (socket_ >= 0)
        (void)!::send(socket_, bytes, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool LockGuardian::guard(double secondsLeft) {
    if (!ensureRunning())
        return false;
    char message[32];
    const double millis = std::fmax(0.0, std::fmin(secondsLeft, 1e6)) * 1000.0;
    const int n = std::snprintf(message, sizeof message, "L%lld\n", (long long)std::ceil(millis));
    send(message, n);
    lastBeat_ = monotonicNow();
    return true;
}

void LockGuardian::heartbeat() {
    const double now = monotonicNow();
    if (now - lastBeat_ < heartbeatInterval)
        return;
    lastBeat_ = now;
    send(".", 1);
}

void LockGuardian::release() { send("U", 1); }

#include "LockGuardian.h"

#include "Log.h"
#include "ServerProbe.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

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

// Keeps only the channel (moved to descriptor 3), the server connection if any (moved to
// descriptor 4) and standard error. Any other inherited descriptor matters: a copy of the
// app's X connection would keep the server from noticing the app's death, and with it
// from releasing the grab. The server connection is not that one: it holds nothing.
void keepOnlyDescriptors(int channel, int server) {
    // Out of the way first, so that neither lands on the other's new number.
    const int highChannel = fcntl(channel, F_DUPFD, 5);
    const int highServer = server >= 0 ? fcntl(server, F_DUPFD, 5) : -1;
    dup2(highChannel, 3);
    const int firstToClose = highServer >= 0 && dup2(highServer, 4) == 4 ? 5 : 4;
    if (close_range(unsigned(firstToClose), ~0U, 0) != 0) {
        rlimit limit{};
        const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                ? limit.rlim_cur
                                : 65536;
        for (rlim_t fd = rlim_t(firstToClose); fd < last; ++fd)
            close(int(fd));
    }
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        if (null > STDERR_FILENO && null != 3 && null != 4)
            close(null);
    }
}

// Whether the kernel reports `pid` as stopped (by a signal or a tracer): the app can then
// answer nothing, whatever the server does.
bool stopped(pid_t pid) {
    char path[32] = "/proc/";
    int at = 6;
    char digits[12];
    int count = 0;
    for (unsigned value = unsigned(pid); value > 0 || count == 0; value /= 10)
        digits[count++] = char('0' + value % 10);
    while (count > 0)
        path[at++] = digits[--count];
    const char tail[] = "/stat";
    for (const char c : tail)
        path[at++] = c;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char stat[512];
    const ssize_t n = read(fd, stat, sizeof stat);
    close(fd);
    // "pid (name) S ...": the name may hold anything, so the state follows the last ')'.
    for (ssize_t i = n - 2; i > 0; --i) {
        if (stat[i] == ')')
            return stat[i + 2] == 'T' || stat[i + 2] == 't';
    }
    return false;
}

int millisecondsUntil(double until) {
    const double wait = std::ceil((until - monotonicNow()) * 1000.0);
    return wait <= 0 ? 0 : wait > INT_MAX ? INT_MAX : int(wait);
}

[[noreturn]] void watch(int channel, int server, pid_t parent) {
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
    keepOnlyDescriptors(channel, server);
    const int fd = 3;
    int probe = server >= 0 ? 4 : -1;
    ServerProbe::Reader reader;

    const char* const silentLine = "tidymote: the app stopped responding for 3 seconds during a lock; "
                                   "ending it so that the keyboard, pointer and screen are free again\n";
    const char* const overrunLine = "tidymote: the lock ran 5 seconds past its end; ending the app so "
                                    "that the keyboard, pointer and screen are free again\n";
    // While the server does not answer, the app is looked at this often for a stop.
    constexpr double stopCheckInterval = 0.25;

    bool locked = false;
    double lastSign = 0;
    double deadline = 0;
    // When the question now out to the server was asked; negative when none is.
    double askedAt = -1;
    // When the server last answered after a hold: the app's silence counts from there.
    double serverBack = 0;
    long long millis = 0;
    bool readingEnd = false;
    char buffer[256];
    for (;;) {
        int timeout = -1;
        if (locked) {
            const double from = std::fmax(lastSign, serverBack);
            const double judgeAt = std::fmin(from + LockGuardian::silenceLimit,
                                             std::fmax(deadline, serverBack + LockGuardian::silenceLimit));
            const bool waitingForServer = askedAt >= 0 && monotonicNow() >= judgeAt;
            timeout = millisecondsUntil(waitingForServer ? monotonicNow() + stopCheckInterval : judgeAt);
        }
        pollfd requests[2] = {{fd, POLLIN, 0}, {probe, POLLIN, 0}};
        const int ready = poll(requests, 2, timeout);
        if (ready < 0 && errno != EINTR)
            _exit(0);
        if (getppid() != parent)
            _exit(0);
        bool answeredPromptly = false;
        if (ready > 0 && requests[0].revents != 0) {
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
            if (n > 0) {
                lastSign = now;
                // The app watches for this answer (see LockGuardian::watcherUnfit).
                (void)!::send(fd, ".", 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            }
        }
        if (ready > 0 && probe >= 0 && requests[1].revents != 0) {
            const int answers = ServerProbe::readAnswers(probe, reader);
            if (answers < 0) {
                close(probe);
                probe = -1;
            } else if (answers > 0 && askedAt >= 0) {
                const double now = monotonicNow();
                if (now - askedAt < LockGuardian::promptAnswer)
                    answeredPromptly = true;
                else
                    serverBack = now;
                askedAt = -1;
            }
        }
        if (!locked)
            continue;
        const double now = monotonicNow();
        const bool silent = now - std::fmax(lastSign, serverBack) >= LockGuardian::silenceLimit;
        const bool overrun = now >= std::fmax(deadline, serverBack + LockGuardian::silenceLimit);
        if (!silent && !overrun)
            continue;
        const char* const why = silent ? silentLine : overrunLine;
        if (probe < 0 || answeredPromptly || stopped(parent))
            act(parent, why);
        if (askedAt < 0) {
            // Anything left from an earlier question says nothing about the server now.
            if (ServerProbe::readAnswers(probe, reader) < 0 || !ServerProbe::ask(probe))
                act(parent, why);
            askedAt = now;
        }
    }
}

} // namespace

LockGuardian::~LockGuardian() {
    stopWatcher();
    // Given a moment to die, which a frozen one may not: then it stays a zombie of this
    // process, which is exiting, rather than hold it up.
    for (int i = 0; i < 100 && !dying_.empty(); ++i) {
        reapDying();
        if (!dying_.empty())
            usleep(1000);
    }
}

void LockGuardian::stopWatcher() {
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
    unansweredSince_ = -1;
    if (pid_ > 0) {
        // Not yet reaped, so the id cannot have been reused by another process.
        kill(pid_, SIGKILL);
        dying_.push_back(pid_);
    }
    pid_ = 0;
    reapDying();
}

void LockGuardian::reapDying() {
    std::erase_if(dying_, [](pid_t pid) {
        pid_t reaped;
        while ((reaped = waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
        }
        return reaped != 0;
    });
}

bool LockGuardian::watcherAlive() {
    if (pid_ <= 0)
        return false;
    if (waitpid(pid_, nullptr, WNOHANG) == 0)
        return true;
    // Reaped just now (or by someone else): the id may belong to another process already,
    // so it is forgotten before anything is sent or killed.
    pid_ = 0;
    stopWatcher();
    return false;
}

const char* LockGuardian::watcherUnfit(double now) {
    if (stopped(pid_))
        return "stopped";
    char answers[64];
    ssize_t n;
    while ((n = recv(socket_, answers, sizeof answers, MSG_DONTWAIT)) > 0)
        unansweredSince_ = -1;
    if (n == 0)
        return "gone";
    if (unansweredSince_ >= 0 && now - unansweredSince_ >= answerPatience)
        return "not answering";
    return nullptr;
}

void LockGuardian::replaceWatcher(const char* why) {
    const pid_t old = pid_;
    stopWatcher();
    const bool started = ensureRunning();
    if (started)
        tellLock();
    Log::debug([&] {
        return "lock guardian " + std::to_string(old) + " " + why + ": "
               + (started ? "replaced by " + std::to_string(pid_) : std::string("no new one could be started"));
    });
}

bool LockGuardian::ensureRunning() {
    if (watcherAlive())
        return true;
    reapDying();
    // Before the fork, so that the watcher inherits it.
    const int server = serverConnection_ ? serverConnection_() : -1;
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
        watch(ends[1], server, parent);
    }
    close(ends[1]);
    // Never block the app on a watcher that is slow or stopped itself.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    socket_ = ends[0];
    pid_ = child;
    unansweredSince_ = -1;
    if (placeWatcher_)
        placeWatcher_(child);
    return true;
}

void LockGuardian::send(const char* bytes, int length) {
    if (socket_ < 0)
        return;
    (void)!::send(socket_, bytes, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (unansweredSince_ < 0)
        unansweredSince_ = monotonicNow();
}

void LockGuardian::tellLock() {
    char message[32];
    const double millis = std::fmax(0.0, std::fmin(endsAt_ - monotonicNow(), 1e6)) * 1000.0;
    const int n = std::snprintf(message, sizeof message, "L%lld\n", (long long)std::ceil(millis));
    send(message, n);
    lastBeat_ = monotonicNow();
}

bool LockGuardian::guard(double secondsLeft) {
    guarding_ = true;
    endsAt_ = monotonicNow() + std::fmin(secondsLeft, 1e6);
    if (!ensureRunning())
        return false;
    // One that stopped or froze while nothing was held is of no use to this lock.
    if (const char* why = watcherUnfit(monotonicNow())) {
        replaceWatcher(why);
        return pid_ > 0;
    }
    tellLock();
    return true;
}

void LockGuardian::heartbeat() {
    // Checked on every call, not only when writing: a stop of the app right after its
    // watcher died must find a new watcher in place.
    if (guarding_ && !watcherAlive()) {
        if (ensureRunning())
            tellLock();
        return;
    }
    const double now = monotonicNow();
    if (now - lastBeat_ < heartbeatInterval)
        return;
    if (!dying_.empty())
        reapDying();
    if (guarding_) {
        if (const char* why = watcherUnfit(now)) {
            replaceWatcher(why);
            return;
        }
    }
    lastBeat_ = now;
    send(".", 1);
}

void LockGuardian::release() {
    guarding_ = false;
    send("U", 1);
}

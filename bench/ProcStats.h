#pragma once

// What /proc says about another process, read the same way for the app and its peers:
// context switches and CPU time summed over every thread, over a window or until a process
// goes quiet, private and resident memory.

#include <cstdio>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace ProcStats {

inline std::string dir(pid_t pid) { return "/proc/" + std::to_string(pid); }

inline bool alive(pid_t pid) { return pid > 0 && std::filesystem::exists(dir(pid)); }

// Context switches and CPU of every thread of a process over a window, kept thread by
// thread: summing over the live threads alone would forget a thread that ended during the
// window (a pool thread that expired) and could even go down. Sampled often, a thread that
// ends counts what it had used at the last sample before.
class Tally {
public:
    struct Used {
        long long switches = 0, cpuNs = 0;
    };

    explicit Tally(pid_t pid) : pid_(pid) {
        sample();
        start_ = last_;
    }

    void sample() {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(dir(pid_) + "/task", error)) {
            Used used;
            std::ifstream status(task.path() / "status");
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("voluntary_ctxt_switches:", 0) == 0
                    || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                    used.switches += std::atoll(line.c_str() + line.find(':') + 1);
            std::ifstream schedstat(task.path() / "schedstat");
            if (!(schedstat >> used.cpuNs))
                continue; // ended meanwhile: keep what the last sample saw
            last_[std::atol(task.path().filename().c_str())] = used;
        }
    }

    // What every thread used since the tally began; threads born meanwhile count from 0.
    Used used() const {
        Used total;
        for (const auto& [tid, now] : last_) {
            const auto before = start_.find(tid);
            total.switches += now.switches - (before == start_.end() ? 0 : before->second.switches);
            total.cpuNs += now.cpuNs - (before == start_.end() ? 0 : before->second.cpuNs);
        }
        return total;
    }

    // The same, thread by thread, one line each: which thread of a process does the work.
    void print(std::FILE* to) const {
        for (const auto& [tid, now] : last_) {
            const auto before = start_.find(tid);
            const Used since = before == start_.end() ? Used{} : before->second;
            std::ifstream comm(dir(pid_) + "/task/" + std::to_string(tid) + "/comm");
            std::string name;
            std::getline(comm, name);
            std::fprintf(to, "  %d/%ld %s: %lld switches, %lld us\n", int(pid_), tid, name.c_str(),
                         now.switches - since.switches, (now.cpuNs - since.cpuNs) / 1000);
        }
    }

private:
    pid_t pid_;
    std::map<long, Used> start_, last_;
};

// Nanoseconds on a core, every thread summed; schedstat counts in nanoseconds where the
// stat file's clock ticks (10 ms) are far too coarse for a process that sleeps.
inline long long cpuNanoseconds(pid_t pid) {
    long long total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(dir(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long onCpu = 0;
        if (schedstat >> onCpu)
            total += onCpu;
    }
    return total;
}

// Waits until `pid` has taken no CPU for `quietMs` (it is asleep for good), at most
// `timeoutMs`.
inline bool waitQuiet(pid_t pid, int quietMs, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    long long last = cpuNanoseconds(pid);
    auto since = Clock::now();
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const long long now = cpuNanoseconds(pid);
        if (now != last) {
            last = now;
            since = Clock::now();
        } else if (Clock::now() - since >= std::chrono::milliseconds(quietMs)) {
            return true;
        }
    }
    return false;
}

// What some processes used over a window of time.
struct Window {
    std::map<pid_t, Tally::Used> used;
    double seconds = 0;
    double perSecond(pid_t pid) const { return double(used.at(pid).switches) / seconds; }
    double percent(pid_t pid) const { return 100.0 * double(used.at(pid).cpuNs) / 1e9 / seconds; }
};

// What each of `pids` used over `seconds` left idle, thread by thread on `threadsTo` where
// given. Meanwhile /proc is only read, four times a second, which wakes none of them.
inline Window idleWindow(const std::vector<pid_t>& pids, int seconds, std::FILE* threadsTo = nullptr) {
    using Clock = std::chrono::steady_clock;
    std::vector<Tally> tallies;
    for (pid_t pid : pids)
        tallies.emplace_back(pid);
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        std::this_thread::sleep_until(std::min(end, Clock::now() + std::chrono::milliseconds(250)));
        for (Tally& tally : tallies)
            tally.sample();
    }
    Window window;
    window.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (size_t i = 0; i < pids.size(); ++i)
        window.used[pids[i]] = tallies[i].used();
    if (threadsTo)
        for (const Tally& tally : tallies)
            tally.print(threadsTo);
    return window;
}

// The sum of some "Name: <n> kB" fields of smaps_rollup, in KiB; -1 when unreadable.
inline long long smapsKiB(pid_t pid, const std::vector<std::string>& fields) {
    std::ifstream rollup(dir(pid) + "/smaps_rollup");
    if (!rollup)
        return -1;
    long long total = 0;
    std::string line;
    while (std::getline(rollup, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        for (const std::string& field : fields)
            if (line.compare(0, colon, field) == 0)
                total += std::atoll(line.c_str() + colon + 1);
    }
    return total;
}

inline long long privateKiB(pid_t pid) { return smapsKiB(pid, {"Private_Clean", "Private_Dirty"}); }
inline long long residentKiB(pid_t pid) { return smapsKiB(pid, {"Rss"}); }
inline long long sharedKiB(pid_t pid) { return smapsKiB(pid, {"Shared_Clean", "Shared_Dirty"}); }

inline std::string command(pid_t pid) {
    std::ifstream comm(dir(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

inline pid_t parent(pid_t pid) {
    // Read with getline, which turns a read error into a failed stream: a process that ends
    // while its file is read makes the read fail, and libstdc++'s istreambuf_iterator
    // throws then.
    std::ifstream stat(dir(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    // After the command: the state, then the parent's id.
    return close == std::string::npos ? 0 : pid_t(std::atol(text.c_str() + close + 4));
}

// A child of `pid` whose command name is `name`, or 0.
inline pid_t childNamed(pid_t pid, const std::string& name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string id = entry.path().filename();
        if (id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t candidate = pid_t(std::atol(id.c_str()));
        if (parent(candidate) == pid && command(candidate) == name)
            return candidate;
    }
    return 0;
}

// The process at the other end of a connected local socket: the X server, for the
// socket of an X connection.
inline pid_t peerOf(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return 0;
    return credentials.pid;
}

} // namespace ProcStats

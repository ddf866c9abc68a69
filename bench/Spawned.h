/*
 * Launches a child process and keeps its pid as the one record that there is something left to
 * reap. A successful start sets the pid; running, which waitForExit polls, and stop both collect
 * the child and put the pid back to -1, after which further calls to them do nothing. The
 * destructor goes through stop, so a child lives no longer than its object.
 */
#pragma once

// A process started with posix_spawn, the same way for the app and its peers, with extra
// environment variables and its output in a file, ended with SIGTERM.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class Spawned {
public:
    Spawned() = default;
    // A copy would hold the same pid, and both destructors would signal and reap it.
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;
    ~Spawned() { stop(); }

    // `environment`: "NAME=value" entries added to (or replacing those of) this process's.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
               const std::string& output = "/dev/null") {
        output_ = output;
        std::vector<std::string> env = environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            // The name keeps its "=", so an extra "HOME=/x" replaces "HOME=/root" but not
            // "HOMEPAGE=y".
            const std::string name = text.substr(0, text.find('=') + 1);
            bool replaced = false;
            for (const std::string& extra : environment)
                replaced = replaced || extra.rfind(name, 0) == 0;
            if (!replaced)
                env.push_back(text);
        }
        // These point into the strings of env and argvCopy, so neither vector may change until the
        // spawn has returned.
        std::vector<char*> envp, args;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> argvCopy = argv;
        for (std::string& argument : argvCopy)
            args.push_back(argument.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Comes after the open, as actions run in the order added: stderr then shares the file and
        // its offset.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int failed = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            pid_ = -1;
        return !failed;
    }

    pid_t pid() const { return pid_; }

    // True while it runs; reaps it once it has ended.
    bool running() {
        if (pid_ <= 0)
            return false;
        int status = 0;
        // WNOHANG answers 0 while the child still runs. Once reaped, its pid may go to another
        // process, so it is forgotten here before stop could signal it.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    // Waits up to `timeoutMs` for it to end by itself.
    bool waitForExit(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (running()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    void stop() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        // Waiting also reaps; only a child that outlasts ten seconds is killed and waited for
        // without a limit.
        if (!waitForExit(10'000)) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    std::string output() const {
        std::ifstream file(output_);
        return std::string((std::istreambuf_iterator<char>(file)), {});
    }

private:
    pid_t pid_ = -1;
    std::string output_;
};

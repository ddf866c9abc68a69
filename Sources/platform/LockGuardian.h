#pragma once

#include <sys/types.h>

#include <vector>

// Makes sure a lock can never strand its user. While a lock holds the input and covers
// the screens, a small separate process watches the app: if the app stops answering (a
// busy loop, a deadlock, SIGSTOP) or the lock runs well past its end, it kills the app,
// and the X server then drops the app's grabs and windows at once.
//
// A thread inside the app could not do this: a stopped or deadlocked process stops all
// its threads, or keeps holding what they would need. The watcher is forked once, at the
// first lock, and kept; it is told about each lock over a socket and fed a heartbeat from
// the lock's timer. It never outlives the app (it exits when the socket closes and dies
// with its parent), and it kills nothing but the parent that forked it. Should it die
// itself, the next heartbeat starts a new one and tells it about the running lock.
//
// An app can fall silent without being at fault: while another client holds the X server
// (GrabServer, as window managers do while drawing a window's outline), the app waits for
// the server's replies and goes on when the hold ends; meanwhile the holder alone is
// served, whoever else holds the input. So before it acts on silence, the watcher asks
// the server on a connection of its own. A prompt answer means the app is the one not
// answering; no answer means the server is held, and the watcher waits for it. Once the
// server answers again, the app has silenceLimit to show a sign of life. A stopped app
// (SIGSTOP, the state the kernel reports for it) needs no question.
//
// The app watches the watcher in turn, at each heartbeat: a stopped watcher, or one that
// has not answered the heartbeats for answerPatience (a frozen one shows no stop), could
// free nobody should the app stop next, so it is killed and replaced at once. Whatever
// stops or freezes the app's whole unit (a cgroup freezer) would stop a watcher inside it
// too, so each new watcher is handed to `placeWatcher`, which can move it into a unit of
// its own (see runInScopeOfItsOwn).
class LockGuardian {
public:
    // The app must show a sign of life at least this often while a lock runs.
    static constexpr double silenceLimit = 3.0;
    // How long past the lock's own end the watcher allows before it acts.
    static constexpr double overrunLimit = 5.0;
    // How often heartbeat() actually writes.
    static constexpr double heartbeatInterval = 0.5;
    // A server that takes longer than this to answer is taken as held by another client.
    static constexpr double promptAnswer = 0.5;
    // The watcher answers every heartbeat at once; one that leaves a heartbeat unanswered
    // this long is replaced.
    static constexpr double answerPatience = 0.75;

    // `serverConnection` gives the connection the watcher asks the display server on (see
    // ServerProbe), or -1; it is called when a watcher is about to start. Unset: no
    // server is asked, and silence alone decides. `placeWatcher` is called with each new
    // watcher's process id. Unset: the watcher stays in the app's own unit.
    using ServerConnection = int (*)();
    using PlaceWatcher = void (*)(pid_t watcher);
    explicit LockGuardian(ServerConnection serverConnection = nullptr, PlaceWatcher placeWatcher = nullptr)
        : serverConnection_(serverConnection), placeWatcher_(placeWatcher) {}
    // Virtual for tests, which stand in a guardian that only records what it was told.
    virtual ~LockGuardian();
    LockGuardian(const LockGuardian&) = delete;
    LockGuardian& operator=(const LockGuardian&) = delete;

    // The input is held (or about to be) and must be let go within `secondsLeft`; call
    // again when that moves. Starts the watcher when there is none. False when it could
    // not be started.
    virtual bool guard(double secondsLeft);
    // A sign of life; cheap enough for every timer fire, it writes at most every
    // heartbeatInterval. A watcher found dead, stopped or not answering is replaced at once.
    virtual void heartbeat();
    // Nothing is held any more: the watcher goes back to waiting, whatever the app does.
    virtual void release();

    // The watcher's process id, or 0 when none runs.
    pid_t pid() const { return pid_; }

private:
    bool ensureRunning();
    bool watcherAlive();
    // Why the running watcher can guard nothing (stopped, not answering), or null.
    const char* watcherUnfit(double now);
    void replaceWatcher(const char* why);
    void tellLock();
    void send(const char* bytes, int length);
    void stopWatcher();
    void reapDying();

    ServerConnection serverConnection_;
    PlaceWatcher placeWatcher_;
    pid_t pid_ = 0;
    int socket_ = -1;
    double lastBeat_ = 0;
    // When the oldest message the watcher has not answered yet was sent; negative when it
    // has answered everything.
    double unansweredSince_ = -1;
    // Watchers killed but not yet reaped: one frozen by a cgroup freezer of the first
    // version dies only once it thaws, and the app must not wait for that.
    std::vector<pid_t> dying_;
    // The running lock's end on the monotonic clock, for a watcher that starts mid-lock.
    bool guarding_ = false;
    double endsAt_ = 0;
};

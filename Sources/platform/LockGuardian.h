#pragma once

#include <sys/types.h>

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

    // `serverConnection` gives the connection the watcher asks the display server on (see
    // ServerProbe), or -1; it is called when a watcher is about to start. Unset: no
    // server is asked, and silence alone decides.
    using ServerConnection = int (*)();
    explicit LockGuardian(ServerConnection serverConnection = nullptr)
        : serverConnection_(serverConnection) {}
    // Virtual for tests, which stand in a guardian that only records what it was told.
    virtual ~LockGuardian();
    LockGuardian(const LockGuardian&) = delete;
    LockGuardian& operator=(const LockGuardian&) = delete;

    // The input is held (or about to be) and must be let go within `secondsLeft`; call
    // again when that moves. Starts the watcher when there is none. False when it could
    // not be started.
    virtual bool guard(double secondsLeft);
    // A sign of life; cheap enough for every timer fire, it writes at most every
    // heartbeatInterval. A watcher found dead is replaced at once.
    virtual void heartbeat();
    // Nothing is held any more: the watcher goes back to waiting, whatever the app does.
    virtual void release();

    // The watcher's process id, or 0 when none runs.
    pid_t pid() const { return pid_; }

private:
    bool ensureRunning();
    bool watcherAlive();
    void tellLock();
    void send(const char* bytes, int length);
    void stopWatcher();

    ServerConnection serverConnection_;
    pid_t pid_ = 0;
    int socket_ = -1;
    double lastBeat_ = 0;
    // The running lock's end on the monotonic clock, for a watcher that starts mid-lock.
    bool guarding_ = false;
    double endsAt_ = 0;
};

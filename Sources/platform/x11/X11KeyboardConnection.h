#pragma once

#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

#include <chrono>
#include <memory>
#include <vector>

class QSocketNotifier;

// The process's own second connection to the X server, for the keyboard grab, read on
// the main thread as its socket becomes readable. Opened once the app is up (or by the
// first tap that grabs the keyboard) and kept while the application lives, so that a
// lock grabs at once.
//
// Keys come in bursts while a cloth goes over the keyboard. Within a burst the connection
// is read at most once a frame, whatever came meanwhile at once.
class X11KeyboardConnection final : public QObject {
public:
    // Who hears the events that arrive on the connection: the taps that grab on it.
    class Listener {
    public:
        // True when `event` is swallowed: then no older listener hears it.
        virtual bool handle(const xcb_generic_event_t* event) = 0;

    protected:
        ~Listener() = default;
    };

    // The connection to the server whose root window is `root`; nothing when a second
    // connection to Qt's display cannot be made.
    static X11KeyboardConnection* of(xcb_window_t root);

    ~X11KeyboardConnection() override;

    xcb_connection_t* connection() const { return connection_; }

    // An event goes to the newest listener first.
    void listen(Listener* listener);
    void forget(Listener* listener);

    // Waiting for a reply reads whatever events came before it into xcb's queue, where
    // the socket no longer tells of them: read them on the next turn of the event loop.
    void drainSoon();

private:
    explicit X11KeyboardConnection(xcb_connection_t* connection);

    void drain();

    xcb_connection_t* const connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<Listener*> listeners_;
    int generation_ = 0;
    bool drainPosted_ = false;
    std::chrono::steady_clock::time_point lastRead_;
    // Brings the notifier back after a pause in a burst.
    QTimer resume_;
};

#include "X11KeyboardConnection.h"

#include "Xcb.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cstdlib>

namespace {

using namespace std::chrono_literals;

constexpr auto burstReadInterval = 16ms;

} // namespace

X11KeyboardConnection* X11KeyboardConnection::of(xcb_window_t root) {
    static QPointer<X11KeyboardConnection> shared;
    if (shared && !xcb_connection_has_error(shared->connection()))
        return shared;
    // A broken connection is replaced only once no tap uses it any longer.
    if (shared && !shared->listeners_.empty())
        return nullptr;
    delete shared.data();
    // DISPLAY names the server Qt connected to; a root of another number would mean
    // it does not.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || Xcb::rootWindow(connection) != root) {
        xcb_disconnect(connection);
        return nullptr;
    }
    shared = new X11KeyboardConnection(connection);
    return shared;
}

X11KeyboardConnection::X11KeyboardConnection(xcb_connection_t* connection)
    : QObject(QCoreApplication::instance()), connection_(connection),
      notifier_(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection),
                                                  QSocketNotifier::Read)) {
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
    resume_.setSingleShot(true);
    resume_.setTimerType(Qt::PreciseTimer);
    connect(&resume_, &QTimer::timeout, this, [this] {
        if (!xcb_connection_has_error(connection_))
            notifier_->setEnabled(true);
        drain();
    });
}

X11KeyboardConnection::~X11KeyboardConnection() {
    notifier_.reset();
    xcb_disconnect(connection_);
}

void X11KeyboardConnection::listen(Listener* listener) {
    listeners_.push_back(listener);
    ++generation_;
}

void X11KeyboardConnection::forget(Listener* listener) {
    std::erase(listeners_, listener);
    ++generation_;
}

void X11KeyboardConnection::drainSoon() {
    if (drainPosted_)
        return;
    drainPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

void X11KeyboardConnection::drain() {
    drainPosted_ = false;
    if (resume_.isActive())
        return;
    // More so soon after the last read is a burst: the socket waits until a frame has
    // passed since, and is read once then.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRead_ < burstReadInterval) {
        notifier_->setEnabled(false);
        resume_.start(std::chrono::ceil<std::chrono::milliseconds>(burstReadInterval - (now - lastRead_)));
        return;
    }
    lastRead_ = now;
    // One read of the socket, then what it brought: the notifier tells when there is more.
    xcb_generic_event_t* event = xcb_poll_for_event(connection_);
    for (; event; event = xcb_poll_for_queued_event(connection_)) {
        // A tap may end another, or itself, while it judges the event: then the event has
        // been judged by whoever was left to judge it.
        const int generation = generation_;
        for (std::size_t i = listeners_.size(); i-- > 0 && generation == generation_;) {
            if (listeners_[i]->handle(event))
                break;
        }
        std::free(event);
    }
    // A broken connection reads as always ready: stop listening to it. Its grab is gone
    // with it, and the next tap opens a new one.
    if (xcb_connection_has_error(connection_))
        notifier_->setEnabled(false);
}

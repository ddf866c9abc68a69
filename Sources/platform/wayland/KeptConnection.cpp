// Events that reach no client (the leave of a surface a client destroyed, a button over
// nothing of ours) are dropped here; the globals and outputs stay bound for as long as the
// connection lives, and go with it.
#include "KeptConnection.h"

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace {

// The one kept connection. It is empty before the first successful get(), after a failure has been
// noticed there, and once the application has shut down.
std::shared_ptr<KeptConnection>& keptSlot() {
    static std::shared_ptr<KeptConnection> kept;
    return kept;
}

// Reads what the compositor sent, which the event loop found waiting, and dispatches it:
// one read, without the poll of wl_display_dispatch. A burst of keys costs one wake-up.
int readAndDispatch(wl_display* display) {
    // Nonzero means events are already queued, and libwayland allows no read before they are
    // dispatched. What still waits in the socket wakes the notifier again.
    if (wl_display_prepare_read(display) != 0)
        return wl_display_dispatch_pending(display);
    if (wl_display_read_events(display) < 0)
        return -1;
    return wl_display_dispatch_pending(display);
}

// A compositor may take a client that leaves pings unanswered for hung.
void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
constexpr xdg_wm_base_listener wmBaseListener{ping};

} // namespace

// Gives the kept connection, or a new one if that has failed, or null if none can be opened.
// Holders of a failed connection keep the old object; only the slot moves on.
std::shared_ptr<KeptConnection> KeptConnection::get() {
    std::shared_ptr<KeptConnection>& kept = keptSlot();
    // A compositor that went away between locks has closed the socket: reading says so.
    // (Not from inside a dispatch, which is reading already.)
    if (kept && !kept->failed() && !kept->dispatching()) {
        // A timeout of 0 only looks. A hang-up counts as ready too, and read() then ends in
        // fail(), which the next test sees.
        pollfd fd{wl_display_get_fd(kept->display()), POLLIN, 0};
        if (::poll(&fd, 1, 0) > 0)
            kept->read();
    }
    if (kept && kept->failed())
        kept.reset();
    if (kept)
        return kept;
    // Owned by a shared_ptr from the start because dispatch() calls shared_from_this(). It enters
    // the slot only once open, so a failed attempt leaves nothing behind and the next call tries
    // afresh.
    std::shared_ptr<KeptConnection> fresh(new KeptConnection);
    if (!fresh->open())
        return nullptr;
    // The static initialiser registers the routine once per process, however often the connection
    // is replaced.
    static const bool dropAtExit = [] {
        // Before the application object goes, which the reading needs.
        qAddPostRoutine([] { keptSlot().reset(); });
        return true;
    }();
    (void)dropAtExit;
    kept = std::move(fresh);
    return kept;
}

KeptConnection::KeptConnection() : connection_(*this, *this) {}

KeptConnection::~KeptConnection() {
    // The clients hold the connection: none is left.
    Q_ASSERT(clients_.empty());
    QObject::disconnect(beforeSleep_);
    // The notifiers watch the connection's descriptor, so they go before it is closed.
    delete reader_;
    delete writer_;
    if (!display())
        return;
    // Outputs and globals are proxies of the display and must be destroyed while it still exists.
    outputs_.clear();
    if (wmBase_)
        xdg_wm_base_destroy(wmBase_);
    if (inhibitManager_)
        zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(inhibitManager_);
    if (idleInhibitManager_)
        zwp_idle_inhibit_manager_v1_destroy(idleInhibitManager_);
    // connection_ closes itself after this.
}

bool KeptConnection::open() {
    if (!connection_.open())
        return false;
    const int fd = wl_display_get_fd(display());
    reader_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(reader_, &QSocketNotifier::activated, this, &KeptConnection::read);
    writer_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // A socket is writable nearly all the time, so this notifier would fire without pause if left
    // on. flush() enables it only while requests are stuck.
    writer_->setEnabled(false);
    connect(writer_, &QSocketNotifier::activated, this, &KeptConnection::flush);
    return true;
}

bool KeptConnection::failed() const {
    return failed_ || !display() || wl_display_get_error(display()) != 0;
}

void KeptConnection::add(Client& client) {
    // A client listed twice would hear of each event twice.
    if (std::find(clients_.begin(), clients_.end(), &client) != clients_.end())
        return;
    clients_.push_back(&client);
    // Requests made outside the dispatch (a drawing from a timer) leave before the event
    // loop sleeps; and events read but not dispatched yet (by a round trip somewhere) are
    // not left waiting for the next wake-up, which the descriptor would not bring.
    if (!beforeSleep_) {
        beforeSleep_ = connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                               this, [this] {
                                   if (failed())
                                       return;
                                   // Dispatching comes first, so that requests the handlers make
                                   // leave with the same flush.
                                   dispatch(wl_display_dispatch_pending);
                                   flush();
                               });
    }
}

void KeptConnection::remove(Client& client) {
    std::erase(clients_, &client);
    forget(client);
    if (clients_.empty()) {
        QObject::disconnect(beforeSleep_);
        beforeSleep_ = {};
    }
}

// Drops the routes to a client that is going, since later events would otherwise follow a dangling
// pointer. Its fingers still down lose their entries, and their later moves and lifts are ignored.
void KeptConnection::forget(Client& client) {
    if (keyboard_ == &client)
        keyboard_ = nullptr;
    if (pointer_ == &client)
        pointer_ = nullptr;
    std::erase_if(fingers_, [&](const auto& finger) { return finger.second == &client; });
}

template <typename Call>
void KeptConnection::forEachClient(Call call) {
    // Most of the time there is one, the lock's.
    if (clients_.size() == 1) {
        call(*clients_.front());
        return;
    }
    // A call may add or remove clients, so the loop runs over a copy and checks the live list
    // before each one. With A and B, if A's call removes B, B is skipped without being touched.
    // One added meanwhile is not told this time.
    const std::vector<Client*> clients = clients_;
    for (Client* client : clients) {
        if (std::find(clients_.begin(), clients_.end(), client) != clients_.end())
            call(*client);
    }
}

// The surface of an enter event can be null when it was destroyed while the event was on its way.
KeptConnection::Client* KeptConnection::ownerOf(wl_surface* surface) const {
    if (!surface)
        return nullptr;
    for (Client* client : clients_)
        if (client->owns(surface))
            return client;
    return nullptr;
}

// Runs `how`, which returns the number of events dispatched or a negative value on failure.
// Handlers may dispatch again, and dispatched() waits for the outermost level: an inner run takes
// depth_ from 2 to 1 and stays silent, the outer one from 1 to 0 and tells the clients. A failure
// is told as well, an empty run is not.
int KeptConnection::dispatch(int (*how)(wl_display*)) {
    // A client let go inside may hold the last reference.
    const std::shared_ptr<KeptConnection> alive = shared_from_this();
    ++depth_;
    const int result = how(display());
    if (--depth_ == 0 && result != 0)
        forEachClient([](Client& client) { client.dispatched(); });
    return result;
}

// Waits for one read's worth of events. True means the connection still works, also when the time
// ran out with nothing received; false means that it or the poll failed.
bool KeptConnection::waitForEvents(const QDeadlineTimer& deadline) {
    if (failed())
        return false;
    // A read can be prepared only with an empty queue. Events found queued are dispatched here but
    // do not end the wait.
    while (wl_display_prepare_read(display()) != 0) {
        if (dispatch(wl_display_dispatch_pending) < 0)
            return false;
    }
    // Requests have to leave before the sleep, or the compositor could not answer them.
    wl_display_flush(display());
    pollfd fd{wl_display_get_fd(display()), POLLIN, 0};
    const int ready = ::poll(&fd, 1, int(std::max<qint64>(0, deadline.remainingTime())));
    // A prepared read must be finished or cancelled; left open, it would block other threads that
    // read from this display.
    if (ready <= 0) {
        wl_display_cancel_read(display());
        return ready == 0;
    }
    if (wl_display_read_events(display()) < 0)
        return false;
    return dispatch(wl_display_dispatch_pending) >= 0;
}

void KeptConnection::flush() {
    if (failed())
        return;
    // EAGAIN means the socket's buffer is full. The write notifier calls this again when there is
    // room, and the flush that empties the queue switches it off.
    const bool left = wl_display_flush(display()) < 0 && errno == EAGAIN;
    writer_->setEnabled(left);
}

void KeptConnection::read() {
    if (failed())
        return;
    if (dispatch(readAndDispatch) < 0) {
        fail();
        return;
    }
    // Comes after any dispatched() of the same wake-up, and also when the read brought no event.
    // The flush then sends what the clients requested in either call.
    forEachClient([](Client& client) { client.eventsRead(); });
    flush();
}

void KeptConnection::fail() {
    // Set before the clients hear of it, so that a get() made from connectionLost() opens a new
    // connection. The notifiers stop because a closed socket stays readable and would wake the
    // loop endlessly.
    failed_ = true;
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    forEachClient([](Client& client) { client.connectionLost(); });
}

void KeptConnection::globalAdded(const WaylandConnection::Global& global) {
    if (global.is(xdg_wm_base_interface)) {
        // Version 1 has ping as its only event, which is all the listener covers.
        wmBase_ = static_cast<xdg_wm_base*>(global.bind(xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wmBase_, &wmBaseListener, nullptr);
    } else if (global.is(zwp_keyboard_shortcuts_inhibit_manager_v1_interface)) {
        inhibitManager_ = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
            global.bind(zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
    } else if (global.is(zwp_idle_inhibit_manager_v1_interface)) {
        idleInhibitManager_ = static_cast<zwp_idle_inhibit_manager_v1*>(
            global.bind(zwp_idle_inhibit_manager_v1_interface, 1));
    }
}

void KeptConnection::outputAdded(const WaylandConnection::Global& global) {
    WaylandOutput& output =
        outputs_.emplace_back(global.registry, global.name, global.version, connection_.outputLayout());
    forEachClient([&](Client& client) { client.outputAdded(output); });
}

// Globals are announced in no fixed order, so outputs may be known before the layout; those are
// described now.
void KeptConnection::outputLayoutAdded() {
    for (WaylandOutput& output : outputs_)
        output.describe(connection_.outputLayout());
}

// The name is the registry's number for a global. One that belongs to no known output is ignored.
void KeptConnection::globalRemoved(std::uint32_t name) {
    const auto output = std::find_if(outputs_.begin(), outputs_.end(),
                                     [&](const WaylandOutput& known) { return known.name() == name; });
    if (output == outputs_.end())
        return;
    // Clients receive a reference to the output, so they are told before it is erased.
    forEachClient([&](Client& client) { client.outputRemoved(*output); });
    outputs_.erase(output);
}

// Goes to all clients, not just the focused one. They share one descriptor in turn, so one that
// closed it would take it from the next.
void KeptConnection::keymap(std::uint32_t format, int fd, std::uint32_t size) {
    forEachClient([&](Client& client) { client.keymap(format, fd, size); });
}

void KeptConnection::keyboardEntered(wl_surface* surface, std::span<const std::uint32_t> keys) {
    // Null when the surface belongs to no client; keys and modifiers are then dropped until the
    // next enter.
    keyboard_ = ownerOf(surface);
    if (keyboard_)
        keyboard_->keyboardEntered(surface, keys);
}

void KeptConnection::keyboardLeft() {
    // The route is cleared before the call, so a key event dispatched from within it finds no
    // receiver.
    if (Client* client = std::exchange(keyboard_, nullptr))
        client->keyboardLeft();
}

void KeptConnection::key(std::uint32_t code, bool down) {
    if (keyboard_)
        keyboard_->key(code, down);
}

void KeptConnection::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                               std::uint32_t group) {
    if (keyboard_)
        keyboard_->modifiers(depressed, latched, locked, group);
}

void KeptConnection::pointerEntered(wl_surface* surface, QPointF at, std::uint32_t serial) {
    pointer_ = ownerOf(surface);
    if (pointer_)
        pointer_->pointerEntered(surface, at, serial);
}

void KeptConnection::pointerLeft(wl_surface* surface) {
    if (Client* client = std::exchange(pointer_, nullptr))
        client->pointerLeft(surface);
}

void KeptConnection::pointerMoved(QPointF at) {
    if (pointer_)
        pointer_->pointerMoved(at);
}

void KeptConnection::pointerButton(std::uint32_t button, bool down) {
    if (pointer_)
        pointer_->pointerButton(button, down);
}

void KeptConnection::pointerScrolled() {
    if (pointer_)
        pointer_->pointerScrolled();
}

void KeptConnection::touchDown(wl_surface* surface, std::int32_t id, QPointF at) {
    Client* client = ownerOf(surface);
    if (!client)
        return;
    // Moves and lifts carry only the finger's id, so the client is remembered here: with finger 0
    // down on A and 1 on B, each stays with its client wherever it slides. Noted before the call,
    // so that a client removed during it is forgotten again.
    fingers_[id] = client;
    client->touchDown(surface, id, at);
}

void KeptConnection::touchMoved(std::int32_t id, QPointF at) {
    const auto finger = fingers_.find(id);
    if (finger != fingers_.end())
        finger->second->touchMoved(id, at);
}

void KeptConnection::touchUp(std::int32_t id) {
    const auto finger = fingers_.find(id);
    if (finger == fingers_.end())
        return;
    Client* client = finger->second;
    // The client is copied out and the entry erased first, as the call may remove clients and so
    // change the map.
    fingers_.erase(finger);
    client->touchUp(id);
}

// A cancel names no finger and ends all of them, so clients without one hear it too.
void KeptConnection::touchCancelled() {
    fingers_.clear();
    forEachClient([](Client& client) { client.touchCancelled(); });
}

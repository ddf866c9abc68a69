#pragma once

#include "WaylandConnection.h"
#include "WaylandOutput.h"
#include "WaylandSeat.h"

#include <QObject>

#include <list>
#include <map>
#include <memory>
#include <vector>

class QDeadlineTimer;
class QSocketNotifier;
struct xdg_wm_base;
struct zwp_idle_inhibit_manager_v1;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;

// The connection to the compositor that the locks' surfaces share, opened once and kept
// open between locks: a lock then only makes its covers, on globals bound and outputs
// described already, without a connection to open and three round trips to wait for.
//
// Whatever shows on it is a Client: the covers of a lock, a notice. A client hears of the
// outputs as they come and go, of the seat's devices while they are over a surface of its
// own, and of each batch of events read; before it leaves (remove()), it destroys
// whatever it made on the connection, so that nothing of one lock stays for the next.
//
// The connection is read from the event loop all along, also with no client: the
// compositor writes to it only when outputs or devices change, so an idle connection
// costs no wake-up, and one left unread would fill up and be cut off. A connection that
// fails (the compositor went away) tells its clients; the next get() opens a new one, and
// the failed one goes with its last client.
class KeptConnection final : public QObject,
                             public std::enable_shared_from_this<KeptConnection>,
                             private WaylandConnection::Listener,
                             private WaylandSeat::Listener {
public:
    class Client : public WaylandSeat::Listener {
    public:
        // Whether `surface` is one of this client's: the keyboard, the pointer or a finger
        // that comes to it reports here until it leaves.
        virtual bool owns(wl_surface* surface) const = 0;
        // An output came, and goes; outputs there already when the client came are in
        // outputs().
        virtual void outputAdded(WaylandOutput&) {}
        virtual void outputRemoved(WaylandOutput&) {}
        // After each batch of events the event loop found waiting.
        virtual void eventsRead() {}
        // After the outermost dispatch has returned, from the event loop or waitForEvents():
        // what had to wait until libwayland was out of the listeners can be done now.
        virtual void dispatched() {}
        // The connection failed: nothing made on it shows any more.
        virtual void connectionLost() {}

    protected:
        ~Client() = default;
    };

    // The kept connection, opened now where there is none yet or the last one failed; null
    // where no compositor can be reached. The event loop's thread only.
    static std::shared_ptr<KeptConnection> get();

    ~KeptConnection() override;

    const WaylandConnection& wayland() const { return connection_; }
    wl_display* display() const { return connection_.display(); }
    std::list<WaylandOutput>& outputs() { return outputs_; }
    // Null where the compositor has none.
    xdg_wm_base* wmBase() const { return wmBase_; }
    zwp_keyboard_shortcuts_inhibit_manager_v1* shortcutsInhibitManager() const { return inhibitManager_; }
    zwp_idle_inhibit_manager_v1* idleInhibitManager() const { return idleInhibitManager_; }

    // `client` hears from the connection until it is removed.
    void add(Client& client);
    void remove(Client& client);

    // Runs one of libwayland's dispatches; see Client::dispatched().
    int dispatch(int (*how)(wl_display*));
    bool dispatching() const { return depth_ > 0; }
    // Blocks until the compositor says something, which is dispatched, or the deadline
    // passes; false when the connection failed or the deadline passed.
    bool waitForEvents(const QDeadlineTimer& deadline);
    // Sends what was asked; what the socket cannot take yet goes as soon as it can.
    void flush();

    // The compositor closed the connection, or it broke.
    bool failed() const;

private:
    KeptConnection();
    bool open();
    // Reads and dispatches what the compositor sent.
    void read();
    void fail();
    // Calls `call` on every client, also when a call removes clients.
    template <typename Call>
    void forEachClient(Call call);
    Client* ownerOf(wl_surface* surface) const;
    void forget(Client& client);

    // WaylandConnection::Listener
    void globalAdded(const WaylandConnection::Global& global) override;
    void outputAdded(const WaylandConnection::Global& global) override;
    void outputLayoutAdded() override;
    void globalRemoved(std::uint32_t name) override;

    // WaylandSeat::Listener: to the client whose surface the device is over.
    void keymap(std::uint32_t format, int fd, std::uint32_t size) override;
    void keyboardEntered(wl_surface* surface, std::span<const std::uint32_t> keys) override;
    void keyboardLeft() override;
    void key(std::uint32_t code, bool down) override;
    void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                   std::uint32_t group) override;
    void pointerEntered(wl_surface* surface, QPointF at, std::uint32_t serial) override;
    void pointerLeft(wl_surface* surface) override;
    void pointerMoved(QPointF at) override;
    void pointerButton(std::uint32_t button, bool down) override;
    void pointerScrolled() override;
    void touchDown(wl_surface* surface, std::int32_t id, QPointF at) override;
    void touchMoved(std::int32_t id, QPointF at) override;
    void touchUp(std::int32_t id) override;
    void touchCancelled() override;

    WaylandConnection connection_;
    QSocketNotifier* reader_ = nullptr;
    // Enabled while requests wait for the socket to take them.
    QSocketNotifier* writer_ = nullptr;
    QMetaObject::Connection beforeSleep_;
    bool failed_ = false;
    int depth_ = 0;
    // A list: each output's events come to its address.
    std::list<WaylandOutput> outputs_;
    xdg_wm_base* wmBase_ = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* inhibitManager_ = nullptr;
    zwp_idle_inhibit_manager_v1* idleInhibitManager_ = nullptr;

    std::vector<Client*> clients_;
    // Where the keyboard, the pointer and each finger down report.
    Client* keyboard_ = nullptr;
    Client* pointer_ = nullptr;
    std::map<std::int32_t, Client*> fingers_;
};

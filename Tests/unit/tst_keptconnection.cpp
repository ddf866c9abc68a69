#include "LockSurfaceBackends.h"

#include "WlrLayerShell.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QtTest>

#include <wayland-server.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <thread>

// The Wayland connection the locks share stays open from one lock to the next, and one
// whose compositor went away is replaced at the next lock. Against compositors of our own
// in this process, on a private socket, which offer their globals and nothing else: one
// with a layer shell, as sway's, and one whose covers would be toplevels, as GNOME's. A
// client that stayed on a compositor that went would not see the new one's globals.
class Compositor {
public:
    enum class Kind { layerShell, toplevels };

    Compositor(Kind kind, const char* socket) : display_(wl_display_create()) {
        wl_display_add_client_created_listener(display_, &clientCreated_);
        addGlobal(wl_compositor_interface, 4);
        addGlobal(wl_subcompositor_interface, 1);
        addGlobal(wl_shm_interface, 1);
        addGlobal(wl_seat_interface, 5);
        if (kind == Kind::layerShell) {
            addGlobal(zwlr_layer_shell_v1_interface, 4);
        } else {
            addGlobal(xdg_wm_base_interface, 1);
            addGlobal(zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1);
        }
        listening_ = wl_display_add_socket(display_, socket) == 0;
        wl_event_loop* loop = wl_display_get_event_loop(display_);
        wl_event_loop_add_fd(loop, wake_, WL_EVENT_READABLE, [](int, std::uint32_t, void*) { return 0; }, nullptr);
        thread_ = std::thread([this, loop] {
            while (!stopping_) {
                wl_display_flush_clients(display_);
                wl_event_loop_dispatch(loop, -1);
            }
        });
    }
    // Every client's connection closes with it.
    ~Compositor() {
        stopping_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
        thread_.join();
        wl_display_destroy_clients(display_);
        wl_display_destroy(display_);
        ::close(wake_);
    }

    bool listening() const { return listening_; }
    // How many clients ever connected.
    int clients() const { return clients_; }

private:
    // Bound globals take no requests: what the app asks here sends none.
    static void bind(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        wl_resource_create(client, static_cast<const wl_interface*>(data), int(version), id);
    }
    void addGlobal(const wl_interface& interface, int version) {
        wl_global_create(display_, &interface, version, const_cast<wl_interface*>(&interface), bind);
    }
    static void counted(wl_listener* listener, void*) {
        Compositor* self = wl_container_of(listener, self, clientCreated_);
        ++self->clients_;
    }

    wl_display* display_;
    // Wakes the loop to stop.
    const int wake_ = ::eventfd(0, EFD_CLOEXEC);
    std::atomic<bool> stopping_{false};
    wl_listener clientCreated_{{}, counted};
    std::atomic<int> clients_{0};
    bool listening_ = false;
    std::thread thread_;
};

class TestKeptConnection : public QObject {
    Q_OBJECT

    QTemporaryDir runtime_;
    const char* socket_ = "tidymote-test-0";

private slots:
    void initTestCase() {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        qputenv("WAYLAND_DISPLAY", socket_);
    }

    // Every question and every lock's covers go over the one connection.
    void locks_shareOneConnection() {
        Compositor sway(Compositor::Kind::layerShell, socket_);
        QVERIFY(sway.listening());
        QVERIFY(waylandCanHoldLocks());
        QVERIFY(waylandHoldsKeyboardAlone());
        for (int lock = 0; lock < 3; ++lock) {
            std::unique_ptr<LockSurface> covers = createWaylandLockSurface();
            QVERIFY(covers);
            QVERIFY(covers->holdsKeyboardAlone());
        }
        QVERIFY(waylandHoldsKeyboardAlone());
        QCOMPARE(sway.clients(), 1);
    }

    // The compositor went and another took its place: what a lock can hold is the new
    // one's, with or without a lock surface left on the old connection.
    void compositorGone_nextLockTalksToTheNewOne_data() {
        QTest::addColumn<bool>("surfaceLeft");
        QTest::newRow("between locks") << false;
        QTest::newRow("with a lock's surface still on the old connection") << true;
    }
    void compositorGone_nextLockTalksToTheNewOne() {
        QFETCH(bool, surfaceLeft);
        std::unique_ptr<LockSurface> left;
        {
            Compositor sway(Compositor::Kind::layerShell, socket_);
            QVERIFY(sway.listening());
            QVERIFY(waylandHoldsKeyboardAlone());
            if (surfaceLeft) {
                left = createWaylandLockSurface();
                QVERIFY(left);
            }
        }
        Compositor gnome(Compositor::Kind::toplevels, socket_);
        QVERIFY(gnome.listening());
        QVERIFY(waylandCanHoldLocks());
        QVERIFY(!waylandHoldsKeyboardAlone());
        std::unique_ptr<LockSurface> covers = createWaylandLockSurface();
        QVERIFY(covers);
        QVERIFY(!covers->holdsKeyboardAlone());
        QCOMPARE(gnome.clients(), 1);
        // The surface left on the old connection still goes cleanly.
        left.reset();
    }

    // No compositor at all: nothing to lock with, and no connection kept.
    void noCompositor_holdsNothing() {
        QVERIFY(!waylandCanHoldLocks());
        QVERIFY(!createWaylandLockSurface());
        Compositor sway(Compositor::Kind::layerShell, socket_);
        QVERIFY(sway.listening());
        QVERIFY(waylandCanHoldLocks());
    }
};

QTEST_MAIN(TestKeptConnection)
#include "tst_keptconnection.moc"

#pragma once

#include "WaylandSeat.h"

#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;
struct wl_compositor;
struct wl_display;
struct wl_interface;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

// A connection of our own to the compositor (not Qt's, which may not even be a Wayland
// one), with what every surface of ours binds on it: the compositor and its subsurfaces,
// shared memory, the layer shell, the viewporter, fractional scales, where outputs sit in
// the layout, and the seat. Everything else the registry says goes to a Listener: the
// surface's own globals, its outputs, what goes away. Destroying it closes the connection:
// whatever a surface made on it must go first, but for the buffers of makeShmBuffer(),
// which go with it.
class WaylandConnection {
public:
    // A global as the registry announced it; `name` is the registry's name for it.
    struct Global {
        wl_registry* registry;
        std::uint32_t name;
        const char* interface;
        std::uint32_t version;

        bool is(const wl_interface& kind) const;
        // Binds it as `kind`, at version `highest` or the compositor's own where that is lower.
        void* bind(const wl_interface& kind, std::uint32_t highest) const;
    };

    class Listener {
    public:
        // A global not among these.
        virtual void globalAdded(const Global&) {}
        // An output (see WaylandOutput).
        virtual void outputAdded(const Global& output) = 0;
        // Where outputs sit can be asked now, also of those announced before (see
        // WaylandOutput::describe()).
        virtual void outputLayoutAdded() = 0;
        // The global `name` went; the seat and these globals stay bound.
        virtual void globalRemoved(std::uint32_t name) = 0;

    protected:
        ~Listener() = default;
    };

    // Not connected yet: see open(). The seat's devices will report to `input`.
    WaylandConnection(Listener& listener, WaylandSeat::Listener& input);
    ~WaylandConnection();
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    // Connects to the session's compositor, binds what its registry announces, and waits
    // until the outputs have said where they are. False where there is no compositor to
    // reach.
    bool open();

    // Reads the connection from Qt's event loop: `read` runs whenever the compositor has
    // sent something, and `beforeSleep` each time the loop is about to wait, which is
    // where requests made from anywhere (a render from a timer) should leave. Both run
    // until `owner` goes; it also owns the notifier returned, which stops the reading when
    // disabled.
    QSocketNotifier* readFromEventLoop(QObject* owner, std::function<void()> read,
                                       std::function<void()> beforeSleep);

    // Null until open() succeeds.
    wl_display* display() const { return display_; }
    // Whether there are surfaces, subsurfaces, shared memory and a seat: what any surface
    // of ours needs.
    bool hasEssentials() const { return compositor_ && subcompositor_ && shm_ && seat_; }

    wl_compositor* compositor() const { return compositor_; }
    wl_subcompositor* subcompositor() const { return subcompositor_; }
    wl_shm* shm() const { return shm_; }
    // Null where the compositor has none (GNOME).
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    zxdg_output_manager_v1* outputLayout() const { return outputLayout_; }
    wp_viewporter* viewporter() const { return viewporter_; }
    // Null where the compositor tells no scales but whole ones.
    wp_fractional_scale_manager_v1* fractionalScale() const { return fractionalScale_; }
    WaylandSeat* seat() const { return seat_.get(); }

private:
    struct Callbacks;

    Listener& listener_;
    WaylandSeat::Listener& input_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zxdg_output_manager_v1* outputLayout_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale_ = nullptr;
    std::unique_ptr<WaylandSeat> seat_;
};

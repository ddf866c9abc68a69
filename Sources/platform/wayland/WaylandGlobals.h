#pragma once

#include "WaylandSeat.h"

#include <cstdint>
#include <memory>

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wp_viewporter;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

// What every surface of ours binds on its own connection to the compositor: the
// compositor and its subsurfaces, shared memory, the layer shell, the viewporter, where
// outputs sit in the layout, and the seat. Everything else the registry says goes to a
// Listener: the surface's own globals, its outputs, what goes away.
//
// Destroy it before the connection closes: it lets its objects go on this side.
class WaylandGlobals {
public:
    class Listener {
    public:
        // A global not among these, announced as `name`.
        virtual void globalAdded(wl_registry*, std::uint32_t /*name*/, const char* /*interface*/,
                                 std::uint32_t /*version*/) {}
        // An output, announced as `name` (see WaylandOutput).
        virtual void outputAdded(wl_registry*, std::uint32_t name, std::uint32_t version) = 0;
        // Where outputs sit can be asked now, also of those announced before (see
        // WaylandOutput::describe()).
        virtual void outputLayoutAdded() = 0;
        // The global `name` went; the seat and these globals stay bound.
        virtual void globalRemoved(std::uint32_t name) = 0;

    protected:
        ~Listener() = default;
    };

    // The seat's devices report to `input`.
    WaylandGlobals(Listener& listener, WaylandSeat::Listener& input);
    ~WaylandGlobals();
    WaylandGlobals(const WaylandGlobals&) = delete;
    WaylandGlobals& operator=(const WaylandGlobals&) = delete;

    // Binds what the registry of `display` announces, and waits until the outputs have
    // said where they are.
    void bind(wl_display* display);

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
    WaylandSeat* seat() const { return seat_.get(); }

private:
    struct Callbacks;

    Listener& listener_;
    WaylandSeat::Listener& input_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zxdg_output_manager_v1* outputLayout_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    std::unique_ptr<WaylandSeat> seat_;
};

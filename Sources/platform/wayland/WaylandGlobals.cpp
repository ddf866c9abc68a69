// Each global is bound at the highest version this code speaks, or the compositor's own
// where that is lower. Only the first seat counts: the compositors we run on have one.
#include "WaylandGlobals.h"

#include "WlrLayerShell.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

// Turns a compositor's registry announcements into bound protocol objects, and passes on to a
// Listener what it does not keep. bind() starts it: the registry's events reach the static
// callbacks here, which get their WaylandGlobals back through the data pointer and fill its fields
// or call the Listener. Those calls happen inside bind()'s roundtrips and again whenever the
// display is dispatched later.
struct WaylandGlobals::Callbacks {
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<WaylandGlobals*>(data);
        const auto is = [&](const wl_interface& kind) { return std::strcmp(interface, kind.name) == 0; };
        const auto bind = [&](const wl_interface& kind, std::uint32_t highest) {
            // Asking for more than was announced is a protocol error, which ends the connection.
            // With a highest of 4, an announced 6 binds at 4 and an announced 3 at 3.
            return wl_registry_bind(registry, name, &kind, std::min(version, highest));
        };
        if (is(wl_compositor_interface)) {
            self->compositor_ = static_cast<wl_compositor*>(bind(wl_compositor_interface, 4));
        } else if (is(wl_subcompositor_interface)) {
            self->subcompositor_ = static_cast<wl_subcompositor*>(bind(wl_subcompositor_interface, 1));
        } else if (is(wl_shm_interface)) {
            self->shm_ = static_cast<wl_shm*>(bind(wl_shm_interface, 1));
        } else if (is(wl_seat_interface)) {
            if (!self->seat_)
                self->seat_ = std::make_unique<WaylandSeat>(registry, name, version, self->input_);
        } else if (is(zwlr_layer_shell_v1_interface)) {
            self->layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(zwlr_layer_shell_v1_interface, 4));
        } else if (is(zxdg_output_manager_v1_interface)) {
            self->outputLayout_ = static_cast<zxdg_output_manager_v1*>(bind(zxdg_output_manager_v1_interface, 2));
            // Announcements come in no fixed order, so outputs may already be known without a
            // layout. The field is set first because the listener may read it through
            // outputLayout().
            self->listener_.outputLayoutAdded();
        } else if (is(wp_viewporter_interface)) {
            self->viewporter_ = static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1));
        } else if (is(wl_output_interface)) {
            self->listener_.outputAdded(registry, name, version);
        } else {
            self->listener_.globalAdded(registry, name, interface, version);
        }
    }
    static void globalRemove(void* data, wl_registry*, std::uint32_t name) {
        static_cast<WaylandGlobals*>(data)->listener_.globalRemoved(name);
    }

    static constexpr wl_registry_listener listener{global, globalRemove};
};

// Both are kept as references, so they must outlive this object.
WaylandGlobals::WaylandGlobals(Listener& listener, WaylandSeat::Listener& input)
    : listener_(listener), input_(input) {}

WaylandGlobals::~WaylandGlobals() {
    // Left to member destruction, the seat would go only after the registry it was bound from.
    seat_.reset();
    // On this side only: the globals stay the compositor's.
    for (void* global : {static_cast<void*>(compositor_), static_cast<void*>(subcompositor_),
                         static_cast<void*>(shm_), static_cast<void*>(layerShell_),
                         static_cast<void*>(outputLayout_), static_cast<void*>(viewporter_),
                         static_cast<void*>(registry_)}) {
        // Null where the global was never announced or bind() never ran; wl_proxy_destroy does not
        // take null.
        if (global)
            wl_proxy_destroy(static_cast<wl_proxy*>(global));
    }
}

void WaylandGlobals::bind(wl_display* display) {
    registry_ = wl_display_get_registry(display);
    // Added before the first roundtrip, since libwayland drops events for an object without a
    // listener. Binds sent while one roundtrip is dispatched are answered by the next.
    wl_registry_add_listener(registry_, &Callbacks::listener, this);
    // Globals first, then what the outputs say of themselves.
    for (int i = 0; i < 3; ++i)
        wl_display_roundtrip(display);
}

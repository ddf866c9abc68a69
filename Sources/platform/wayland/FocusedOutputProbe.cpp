/*
 * Learns an output by showing a tiny surface and waiting for its enter event. The constructor
 * commits without a buffer, the configure that follows attaches one, and the enter event then
 * passes the output to the callback, whose emptiness doubles as the finished flag.
 */
#include "FocusedOutputProbe.h"

#include "LayerSurface.h"
#include "ShmBuffer.h"
#include "WaylandConnection.h"

#include "WlrLayerShell.h"

#include <QImage>

#include <wayland-client.h>

struct FocusedOutputProbe::Callbacks {
    static void enter(void* data, wl_surface*, wl_output* output) {
        auto* self = static_cast<FocusedOutputProbe*>(data);
        // Emptied before the call, so later enters do nothing and done() is already true inside
        // the callback. The local copy also lets the callback destroy the probe.
        if (const auto found = std::exchange(self->found_, nullptr))
            found(output);
    }
    static void leave(void*, wl_surface*, wl_output*) {}
    static constexpr wl_surface_listener listener{enter, leave};
};

FocusedOutputProbe::FocusedOutputProbe(const WaylandConnection& connection,
                                       std::function<void(wl_output*)> found)
    : connection_(connection), found_(std::move(found)) {
    surface_ = wl_compositor_create_surface(connection.compositor());
    wl_surface_add_listener(surface_, &Callbacks::listener, this);
    wl_region* nothing = wl_compositor_create_region(connection.compositor());
    wl_surface_set_input_region(surface_, nothing);
    wl_region_destroy(nothing);
    layer_ = std::make_unique<LayerSurface>(connection.layerShell(), surface_, nullptr,
                                            "tidymote-focus");
    zwlr_layer_surface_v1_set_size(layer_->layer(), 1, 1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_->layer(), ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // Shown, and so placed, once it has a buffer.
    layer_->onConfigure = [this](QSize) {
        // If no buffer can be had, nothing is committed and done() stays false.
        if (attachColor(connection_.shm(), surface_, nullptr, QSize(1, 1), Qt::transparent))
            wl_surface_commit(surface_);
    };
    // The layer shell wants this first commit without a buffer; its configure must arrive before
    // one is attached.
    wl_surface_commit(surface_);
}

FocusedOutputProbe::~FocusedOutputProbe() {
    // The layer role has to go before the surface it was given to.
    layer_.reset();
    wl_surface_destroy(surface_);
}

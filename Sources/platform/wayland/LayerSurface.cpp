// A configure is acknowledged before its owner hears of it, so that whatever the owner
// commits in answer already counts as the configured surface.
#include "LayerSurface.h"

#include "WlrLayerShell.h"

struct LayerSurface::Callbacks {
    // The owner's callbacks run from copies: an owner may destroy this surface in them.
    static void configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                          std::uint32_t width, std::uint32_t height) {
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        if (const auto onConfigure = static_cast<LayerSurface*>(data)->onConfigure)
            onConfigure(QSize(int(width), int(height)));
    }
    static void closed(void* data, zwlr_layer_surface_v1*) {
        if (const auto onClosed = static_cast<LayerSurface*>(data)->onClosed)
            onClosed();
    }

    static constexpr zwlr_layer_surface_v1_listener listener{configure, closed};
};

LayerSurface::LayerSurface(zwlr_layer_shell_v1* shell, wl_surface* surface, wl_output* output,
                           const char* role)
    : layer_(zwlr_layer_shell_v1_get_layer_surface(shell, surface, output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, role)) {
    zwlr_layer_surface_v1_add_listener(layer_, &Callbacks::listener, this);
}

LayerSurface::~LayerSurface() {
    zwlr_layer_surface_v1_destroy(layer_);
}

void LayerSurface::coverOutput() {
    zwlr_layer_surface_v1_set_anchor(
        layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                    | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
}

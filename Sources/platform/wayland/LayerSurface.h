#pragma once

#include <QSize>

#include <functional>

struct wl_output;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

// A surface's place on the overlay layer of the layer shell, above every window and panel,
// on one output. Each configure the compositor sends is acknowledged here and handed on;
// destroying this takes the surface off the layer.
class LayerSurface {
public:
    // `role` is the namespace the compositor knows the surface by.
    LayerSurface(zwlr_layer_shell_v1* shell, wl_surface* surface, wl_output* output,
                 const char* role);
    ~LayerSurface();
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    // The whole output, over the panels along its edges too, with the keyboard while it
    // shows.
    void coverOutput();

    // For the rest of the protocol: anchors, margins, keyboard interactivity.
    zwlr_layer_surface_v1* layer() const { return layer_; }

    // The compositor gave the surface `size`; a side of 0 leaves it to the surface.
    std::function<void(QSize size)> onConfigure;
    // The compositor took the surface off the layer (its output is going). The owner may
    // destroy this from here.
    std::function<void()> onClosed;

private:
    struct Callbacks;

    zwlr_layer_surface_v1* layer_;
};

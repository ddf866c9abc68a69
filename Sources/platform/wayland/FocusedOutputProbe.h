#pragma once

#include <functional>
#include <memory>

class LayerSurface;
class WaylandConnection;
struct wl_output;
struct wl_surface;

// Finds the output the compositor counts as focused, the one the user works on: a clear
// surface of one pixel, taking no input, put on the layer shell without an output, which
// the compositor then places on its focused output and says so as the surface enters it.
// Needs the layer shell. Destroying it takes the surface away.
class FocusedOutputProbe {
public:
    // `found` hears once which output it is, from inside the connection's event handling.
    FocusedOutputProbe(const WaylandConnection& connection, std::function<void(wl_output*)> found);
    ~FocusedOutputProbe();
    FocusedOutputProbe(const FocusedOutputProbe&) = delete;
    FocusedOutputProbe& operator=(const FocusedOutputProbe&) = delete;

    // Whether `found` has been told.
    bool done() const { return !found_; }

private:
    struct Callbacks;

    const WaylandConnection& connection_;
    std::function<void(wl_output*)> found_;
    wl_surface* surface_ = nullptr;
    std::unique_ptr<LayerSurface> layer_;
};

// Both descriptions of an output write the same frame: wl_output's own first, then, where
// the compositor has it, xdg-output's, which is the layout's and comes later. wl_output
// alone tells the output's pixels and its scale.
#include "WaylandOutput.h"

#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>

// Keeps an output's frame, mode, quarter turn and scale up to date from compositor events. The
// constructor binds the output and gives its own address to the callbacks, so the values are
// filled in only when the connection's events are dispatched. Position and size can come from two
// protocol objects, and once describe() has made the second, wl_output's mode no longer writes the
// frame's size.
struct WaylandOutput::Callbacks {
    static WaylandOutput& of(void* data) { return *static_cast<WaylandOutput*>(data); }

    static void geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                         std::int32_t, std::int32_t, const char*, const char*, std::int32_t transform) {
        of(data).frame_.moveTopLeft(QPoint(x, y));
        // Odd transforms are the quarter turns, flipped or not: 1 (90 degrees) counts, 2 (180
        // degrees) does not.
        of(data).turned_ = transform % 2 == 1;
    }
    static void mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                     std::int32_t height, std::int32_t) {
        if (!(flags & WL_OUTPUT_MODE_CURRENT))
            return;
        of(data).mode_ = QSize(width, height);
        // From the moment logical_ exists the size is left to logicalSize(), even before its first
        // event.
        if (!of(data).logical_)
            of(data).frame_.setSize(QSize(width, height));
    }
    static void done(void*, wl_output*) {}
    static void scale(void* data, wl_output*, std::int32_t factor) { of(data).scale_ = std::max(1, factor); }

    static void logicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        of(data).frame_.moveTopLeft(QPoint(x, y));
    }
    static void logicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
        of(data).frame_.setSize(QSize(width, height));
    }
    static void logicalDone(void*, zxdg_output_v1*) {}
    static void logicalName(void*, zxdg_output_v1*, const char*) {}
    static void logicalDescription(void*, zxdg_output_v1*, const char*) {}

    // The nulls stand for events newer than version 2, the highest the constructor binds.
    static constexpr wl_output_listener outputListener{geometry, mode, done, scale, nullptr, nullptr};
    static constexpr zxdg_output_v1_listener logicalListener{logicalPosition, logicalSize, logicalDone,
                                                             logicalName, logicalDescription};
};

WaylandOutput::WaylandOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version,
                             zxdg_output_manager_v1* layout)
    : name_(name) {
    output_ = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
    wl_output_add_listener(output_, &Callbacks::outputListener, this);
    describe(layout);
}

QSize WaylandOutput::pixelSize() const {
    // The mode is reported unrotated: 1920x1080 on an output turned by 90 degrees gives 1080x1920.
    return turned_ ? mode_.transposed() : mode_;
}

WaylandOutput::~WaylandOutput() {
    if (logical_)
        zxdg_output_v1_destroy(logical_);
    wl_output_destroy(output_);
}

void WaylandOutput::describe(zxdg_output_manager_v1* layout) {
    // A second xdg-output for the same output would overwrite the pointer to the first.
    if (!layout || logical_)
        return;
    logical_ = zxdg_output_manager_v1_get_xdg_output(layout, output_);
    zxdg_output_v1_add_listener(logical_, &Callbacks::logicalListener, this);
}

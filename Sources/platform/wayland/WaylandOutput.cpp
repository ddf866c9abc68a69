// Both descriptions of an output write the same frame: wl_output's own first, then, where
// the compositor has it, xdg-output's, which is the layout's and comes later.
#include "WaylandOutput.h"

#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>

namespace {

QRect& frameOf(void* data) {
    return *static_cast<QRect*>(data);
}

void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                    std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
    frameOf(data).moveTopLeft(QPoint(x, y));
}
void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                std::int32_t height, std::int32_t) {
    if (flags & WL_OUTPUT_MODE_CURRENT)
        frameOf(data).setSize(QSize(width, height));
}
void outputDone(void*, wl_output*) {}
void outputScale(void*, wl_output*, std::int32_t) {}

void logicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    frameOf(data).moveTopLeft(QPoint(x, y));
}
void logicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    frameOf(data).setSize(QSize(width, height));
}
void logicalDone(void*, zxdg_output_v1*) {}
void logicalName(void*, zxdg_output_v1*, const char*) {}
void logicalDescription(void*, zxdg_output_v1*, const char*) {}

constexpr wl_output_listener outputListener{outputGeometry, outputMode, outputDone, outputScale,
                                            nullptr, nullptr};
constexpr zxdg_output_v1_listener logicalListener{logicalPosition, logicalSize, logicalDone,
                                                  logicalName, logicalDescription};

} // namespace

WaylandOutput::WaylandOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version,
                             zxdg_output_manager_v1* layout)
    : name_(name) {
    output_ = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
    wl_output_add_listener(output_, &outputListener, &frame_);
    describe(layout);
}

WaylandOutput::~WaylandOutput() {
    if (logical_)
        zxdg_output_v1_destroy(logical_);
    wl_output_destroy(output_);
}

void WaylandOutput::describe(zxdg_output_manager_v1* layout) {
    if (!layout || logical_)
        return;
    logical_ = zxdg_output_manager_v1_get_xdg_output(layout, output_);
    zxdg_output_v1_add_listener(logical_, &logicalListener, &frame_);
}

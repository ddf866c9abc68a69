#pragma once

// The outputs of a Wayland session and where each stands in the output layout, for the
// test clients. The place comes from xdg-output: wlroots reports 0,0 for every output in
// wl_output's own geometry event.

#include <wayland-client.h>

#include "xdg-output-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

struct OutputPlace {
    wl_output* output = nullptr;
    int x = 0, y = 0, width = 0, height = 0; // logical pixels
    int scale = 1; // wl_output's
};

class OutputLayout {
public:
    // Takes the globals it needs from the registry; answers whether `interface` was one.
    bool bind(wl_registry* registry, std::uint32_t name, const char* interface) {
        if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto output = std::make_unique<Output>();
            output->place.output = static_cast<wl_output*>(
                wl_registry_bind(registry, name, &wl_output_interface, 2));
            wl_output_add_listener(output->place.output, &outputListener, output.get());
            outputs_.push_back(std::move(output));
            return true;
        }
        if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
            manager_ = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
            return true;
        }
        return false;
    }

    // Asks every output bound so far for its place and waits for the answers; false when
    // the compositor has no xdg-output.
    bool fetch(wl_display* display) {
        if (!manager_)
            return false;
        for (auto& o : outputs_) {
            if (o->xdgOutput)
                continue;
            o->xdgOutput = zxdg_output_manager_v1_get_xdg_output(manager_, o->place.output);
            zxdg_output_v1_add_listener(o->xdgOutput, &listener, o.get());
        }
        return wl_display_roundtrip(display) != -1;
    }

    // Leftmost first, then topmost.
    std::vector<OutputPlace> places() const {
        std::vector<OutputPlace> places;
        for (const auto& o : outputs_)
            places.push_back(o->place);
        std::sort(places.begin(), places.end(), [](const OutputPlace& a, const OutputPlace& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        return places;
    }

    const OutputPlace* find(const wl_output* output) const {
        for (const auto& o : outputs_)
            if (o->place.output == output)
                return &o->place;
        return nullptr;
    }

private:
    struct Output {
        OutputPlace place;
        zxdg_output_v1* xdgOutput = nullptr;
    };

    static void position(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        auto* o = static_cast<Output*>(data);
        o->place.x = x;
        o->place.y = y;
    }
    static void size(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        auto* o = static_cast<Output*>(data);
        o->place.width = width;
        o->place.height = height;
    }
    static void done(void*, zxdg_output_v1*) {}
    // Bound at version 1: name and description never come.
    static constexpr zxdg_output_v1_listener listener = {position, size, done, nullptr, nullptr};

    static void geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                         const char*, int32_t) {}
    static void mode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
    static void outputDone(void*, wl_output*) {}
    static void scale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->place.scale = factor; }
    // Bound at version 2: name and description never come.
    static constexpr wl_output_listener outputListener = {geometry, mode, outputDone, scale, nullptr, nullptr};

    zxdg_output_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
};

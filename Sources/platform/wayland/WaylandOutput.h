#pragma once

#include <QRect>

#include <cstdint>

struct wl_output;
struct wl_registry;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

// An output the compositor announced, and its frame: where it sits in the compositor's
// layout and how large it is, in logical pixels, kept as the compositor tells it. The
// compositor's events come to its address, so it is neither copied nor moved (keep it in
// a std::list). Destroying it lets the output go.
class WaylandOutput {
public:
    // Binds the output that `registry` announced as `name`. `layout`, where the compositor
    // has one (see describe()), tells where the output sits.
    WaylandOutput(wl_registry* registry, std::uint32_t name, std::uint32_t version,
                  zxdg_output_manager_v1* layout);
    ~WaylandOutput();
    WaylandOutput(const WaylandOutput&) = delete;
    WaylandOutput& operator=(const WaylandOutput&) = delete;

    // Has `layout` tell where the output sits in the layout, as the compositor places it
    // (the position in wl_output's own geometry is not reliably the layout's). The
    // constructor asks already where it has a layout: this is for one announced after the
    // output. Only the first call asks.
    void describe(zxdg_output_manager_v1* layout);

    // The registry's name for the output, which its removal names.
    std::uint32_t name() const { return name_; }
    wl_output* output() const { return output_; }
    const QRect& frame() const { return frame_; }
    // How many pixels the output shows, across and down as the layout has it (rotated as
    // the output is); empty until the compositor says.
    QSize pixelSize() const;
    // The whole-number scale the compositor asks surfaces on the output to be drawn at.
    int scale() const { return scale_; }

private:
    // The protocols' C callbacks, each writing here.
    struct Callbacks;

    std::uint32_t name_;
    wl_output* output_ = nullptr;
    zxdg_output_v1* logical_ = nullptr;
    QRect frame_;
    QSize mode_;
    // Turned a quarter: its pixels run across the layout's height.
    bool turned_ = false;
    int scale_ = 1;
};

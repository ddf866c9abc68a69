#pragma once

#include "LayerSurface.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <functional>
#include <list>
#include <memory>
#include <optional>

class KeptConnection;
class WaylandConnection;
class WaylandOutput;
struct wl_output;
struct wl_surface;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zwp_idle_inhibit_manager_v1;
struct zwp_idle_inhibitor_v1;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;
struct zwp_keyboard_shortcuts_inhibitor_v1;

// The surfaces a Wayland lock puts over the outputs, one on each: an overlay cover of the
// layer shell with the keyboard, where the compositor has a layer shell; a fullscreen
// toplevel elsewhere (GNOME); or, for a notice shown without holding anything, one small
// overlay just the notice's size, which never takes the keyboard. Every cover of a lock
// holds the desktop's shortcuts (an inhibitor) and, where the compositor offers it, keeps
// the session from going idle. The owner says how they look (black or clear, taking the
// pointer or letting it through); this makes them, paints them, and says which is where.
//
// Made by the lock surface for one lock or notice, on the connection it holds, which
// outlives this; destroying it destroys every surface it made. The event loop's thread only.
class WaylandCovers {
public:
    // An output, and the cover on it while there is one.
    struct Output {
        Output(WaylandCovers* owner, WaylandOutput& screen) : owner(owner), screen(&screen) {}
        WaylandCovers* owner;
        // The connection's, which outlives this.
        WaylandOutput* screen;
        wl_surface* surface = nullptr;
        // Where the top-left corner of that surface is, in the layout: the output's own, or
        // a notice's.
        QPoint origin;
        std::unique_ptr<LayerSurface> layer;
        xdg_surface* shellSurface = nullptr;
        xdg_toplevel* toplevel = nullptr;
        // The size the last toplevel configure asked for, applied with its surface configure.
        QSize pendingSize;
        zwp_keyboard_shortcuts_inhibitor_v1* inhibitor = nullptr;
        bool inhibiting = false;
        zwp_idle_inhibitor_v1* idleInhibitor = nullptr;
        wp_viewport* viewport = nullptr;
        // The surface's size as the compositor configured it, in the surface's coordinates.
        QSize size;
        // How many of those go to one of the layout's, which some compositors count in the
        // output's pixels (GNOME's, scaling by whole numbers).
        double ratio = 1;
        bool configured = false;

        // From the layout to the surface, and back.
        QPointF toSurface(QPointF global) const { return (global - QPointF(origin)) * ratio; }
        QPointF fromSurface(QPointF local) const { return QPointF(origin) + local / ratio; }

        const QRect& frame() const;
        wl_output* output() const;
        QSize pixelSize() const;
        int scale() const;
    };

    // How the covers look: black or clear, and whether they take the pointer.
    struct Look {
        bool black = false;
        bool takesPointer = false;
    };

    // Covers of a lock, or, with `notice`, the one overlay of a notice shown at that frame.
    // Knows the outputs `kept` knows already.
    explicit WaylandCovers(KeptConnection& kept, std::optional<QRect> notice = std::nullopt);
    ~WaylandCovers();
    WaylandCovers(const WaylandCovers&) = delete;
    WaylandCovers& operator=(const WaylandCovers&) = delete;

    // Covers every output (a notice: the output it is on), or the one the compositor has
    // just added; `keepAwake` keeps the session from going idle under them.
    void coverAll(bool keepAwake);
    void outputAdded(WaylandOutput& screen, bool cover, bool keepAwake);
    // Takes the cover off an output the compositor removed; false when it was not known.
    bool outputRemoved(WaylandOutput& screen);

    // Paints every configured cover in `look`, and each one configured later.
    void paint(const Look& look);

    // Asks the compositor again for the keyboard on every layer cover: some let a click or
    // a new window take it from an exclusive layer surface. The answer comes with a later
    // batch of events.
    void askKeyboardBack();

    // What the shell's protocols said of the covers.
    std::function<void(Output&)> onConfigured;
    // Before a cover goes (its output went, or the compositor took it).
    std::function<void(Output&)> onUncovering;

    std::list<Output>& outputs() { return outputs_; }
    const std::list<Output>& outputs() const { return outputs_; }
    bool empty() const { return outputs_.empty(); }
    // The output whose cover is `surface`; null for other surfaces.
    const Output* find(wl_surface* surface) const;
    // The output whose frame holds `global`.
    const Output* outputAt(QPointF global) const;
    // The configured cover on the output that holds `frame`'s centre, or else any.
    Output* outputFor(const QRect& frame);
    // Whether `surface` is a cover whose inhibitor the desktop let hold its shortcuts.
    bool inhibits(wl_surface* surface) const;

private:
    void cover(Output& output, bool keepAwake);
    void uncover(Output& output);
    void putOnLayer(Output& output, const char* role);
    void makeOverlay(Output& output);
    void makeNoticeOverlay(Output& output);
    void makeFullscreenWindow(Output& output);
    void inhibit(Output& output);
    void configure(Output& output, QSize size);
    void paint(Output& output);

    struct Callbacks;

    const WaylandConnection& connection_;
    xdg_wm_base* const wmBase_;
    zwp_keyboard_shortcuts_inhibit_manager_v1* const inhibitManager_;
    zwp_idle_inhibit_manager_v1* const idleInhibitManager_;
    const std::optional<QRect> notice_;
    // A list: the protocol callbacks hold on to each output's address.
    std::list<Output> outputs_;
    Look look_;
    // Whether the desktop let an inhibitor of these covers hold its shortcuts.
    bool inhibitorGranted_ = false;
};

/*
 * Shows a surface on each output, or a notice only where its centre lies, painted black or clear.
 * cover() creates the surface in one of three shapes and commits it empty; the compositor answers
 * with a configure, and configure() then records the size, paints and calls onConfigured. The C
 * listeners and the layer's callbacks keep the address of an Output, so an element of outputs_
 * must not move while it is covered. Teardown goes through uncover(), which leaves the Output
 * ready to be covered again.
 */
#include "WaylandCovers.h"

#include "AppIdentity.h"

#include "KeptConnection.h"
#include "ShmBuffer.h"

#include "WlrLayerShell.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QColor>

#include <wayland-client.h>

#include <algorithm>

// What fullscreen covers call themselves: the desktop remembers permissions by this id.
static constexpr const char* appId = AppIdentity::desktopFileId;

// These read through to the WaylandOutput at each call, so a changed layout or scale is seen
// without copying it; `screen` must outlive the Output.
const QRect& WaylandCovers::Output::frame() const { return screen->frame(); }
wl_output* WaylandCovers::Output::output() const { return screen->output(); }
QSize WaylandCovers::Output::pixelSize() const { return screen->pixelSize(); }
int WaylandCovers::Output::scale() const { return screen->scale(); }

// The C callbacks of the shell's protocols, each handing over to the covers.
struct WaylandCovers::Callbacks {
    // This event ends a configure sequence: the size came just before in toplevelConfigure(). The
    // acknowledgement goes out first, so that the commit in paint() counts as the answer to it.
    static void shellSurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial) {
        auto* output = static_cast<Output*>(data);
        xdg_surface_ack_configure(output->shellSurface, serial);
        output->owner->configure(*output, output->pendingSize);
    }
    // Only remembered here: the size takes effect with the xdg_surface configure that follows.
    static void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                  wl_array*) {
        static_cast<Output*>(data)->pendingSize = QSize(width, height);
    }
    // A cover is not a window the user closes: Alt+F4 does nothing.
    static void toplevelClose(void*, xdg_toplevel*) {}
    static void inhibitorActive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
        auto* output = static_cast<Output*>(data);
        output->inhibiting = true;
        // The desktop said yes: the other covers may ask now.
        WaylandCovers* self = output->owner;
        self->inhibitorGranted_ = true;
        // Covers that have an inhibitor already are passed over by inhibit(), so repeated grants
        // create nothing twice.
        for (Output& other : self->outputs_)
            if (other.toplevel)
                self->inhibit(other);
    }
    // The inhibitor object stays, so inhibit() will not ask a second time; the flag turns true
    // again if the desktop reactivates it.
    static void inhibitorInactive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
        static_cast<Output*>(data)->inhibiting = false;
    }

    static constexpr xdg_surface_listener shellSurface{shellSurfaceConfigure};
    // The null entries are events of later protocol versions. libwayland aborts when an event
    // meets a null entry, so wmBase_ has to be bound at a version that does not send them.
    static constexpr xdg_toplevel_listener toplevel{toplevelConfigure, toplevelClose, nullptr, nullptr};
    static constexpr zwp_keyboard_shortcuts_inhibitor_v1_listener inhibitor{inhibitorActive,
                                                                           inhibitorInactive};
};

// Makes an Output for each known screen but no surface yet. connection_ refers into `kept`, which
// must therefore outlive the covers.
WaylandCovers::WaylandCovers(KeptConnection& kept, std::optional<QRect> notice)
    : connection_(kept.wayland()), wmBase_(kept.wmBase()), inhibitManager_(kept.shortcutsInhibitManager()),
      idleInhibitManager_(kept.idleInhibitManager()), notice_(notice) {
    for (WaylandOutput& screen : kept.outputs())
        outputs_.emplace_back(this, screen);
}

// The handles are plain pointers that nothing else frees, so each cover is taken down while the
// connection is still open.
WaylandCovers::~WaylandCovers() {
    for (Output& output : outputs_)
        uncover(output);
}

void WaylandCovers::coverAll(bool keepAwake) {
    for (Output& output : outputs_)
        cover(output, keepAwake);
}

void WaylandCovers::outputAdded(WaylandOutput& screen, bool cover, bool keepAwake) {
    Output& output = outputs_.emplace_back(this, screen);
    // The parameter `cover` hides the method of that name, hence `this->`.
    if (cover)
        this->cover(output, keepAwake);
}

bool WaylandCovers::outputRemoved(WaylandOutput& screen) {
    const auto output = std::find_if(outputs_.begin(), outputs_.end(),
                                     [&](const Output& known) { return known.screen == &screen; });
    if (output == outputs_.end())
        return false;
    // Before the erase, because the listeners point at this element and onUncovering may still ask
    // it for its frame.
    uncover(*output);
    outputs_.erase(output);
    return true;
}

// Does nothing for an output that has a surface, so coverAll() may be repeated and fills in only
// the missing ones.
void WaylandCovers::cover(Output& output, bool keepAwake) {
    if (output.surface)
        return;
    // A notice that straddles two outputs shows only on the one with its centre; the others keep a
    // null surface.
    if (notice_ && !output.frame().contains(notice_->center()))
        return;
    output.surface = wl_compositor_create_surface(connection_.compositor());
    wl_surface_set_user_data(output.surface, &output);
    // Where the surface's top left corner sits in the global layout, for a notice as well as for a
    // whole cover.
    output.origin = notice_ ? notice_->topLeft() : output.frame().topLeft();
    if (notice_)
        makeNoticeOverlay(output);
    else if (connection_.layerShell())
        makeOverlay(output);
    else
        makeFullscreenWindow(output);
    // An inhibitor counts while its surface is visible.
    if (idleInhibitManager_ && keepAwake)
        output.idleInhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(idleInhibitManager_, output.surface);
    if (connection_.viewporter())
        output.viewport = wp_viewporter_get_viewport(connection_.viewporter(), output.surface);
    // This commit carries no buffer on purpose: both shells send the first configure only after
    // it, and a buffer attached earlier would be a protocol error.
    wl_surface_commit(output.surface);
}

// Puts the output's surface on the overlay layer as `role`.
void WaylandCovers::putOnLayer(Output& output, const char* role) {
    // The callbacks capture `output` by reference. onClosed destroys the very LayerSurface that
    // calls it, which works because LayerSurface runs its callbacks from copies.
    output.layer = std::make_unique<LayerSurface>(connection_.layerShell(), output.surface, output.output(), role);
    output.layer->onConfigure = [this, &output](QSize size) { configure(output, size); };
    // The compositor took a cover away (its output is going): nothing to show there.
    output.layer->onClosed = [this, &output] { uncover(output); };
}

void WaylandCovers::makeOverlay(Output& output) {
    putOnLayer(output, "tidymote-cover");
    output.layer->coverOutput();
    // Any cover may end up with the keyboard, so each holds the desktop's shortcuts.
    if (inhibitManager_)
        output.inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
            inhibitManager_, output.surface, connection_.seat()->seat());
}

void WaylandCovers::makeNoticeOverlay(Output& output) {
    putOnLayer(output, "tidymote-notice");
    zwlr_layer_surface_v1* layer = output.layer->layer();
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed from the output's own corner, whatever panels claim along its edges.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    // Margins count from the output's corner, not the layout's: a notice at (2020, 40) on an
    // output that starts at (1920, 0) gets a top margin of 40 and a left one of 100.
    const QPoint at = output.origin - output.frame().topLeft();
    zwlr_layer_surface_v1_set_margin(layer, at.y(), 0, 0, at.x());
    zwlr_layer_surface_v1_set_size(layer, std::uint32_t(notice_->width()), std::uint32_t(notice_->height()));
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

void WaylandCovers::makeFullscreenWindow(Output& output) {
    output.shellSurface = xdg_wm_base_get_xdg_surface(wmBase_, output.surface);
    xdg_surface_add_listener(output.shellSurface, &Callbacks::shellSurface, &output);
    output.toplevel = xdg_surface_get_toplevel(output.shellSurface);
    xdg_toplevel_add_listener(output.toplevel, &Callbacks::toplevel, &output);
    xdg_toplevel_set_app_id(output.toplevel, appId);
    xdg_toplevel_set_title(output.toplevel, "Tidymote");
    xdg_toplevel_set_fullscreen(output.toplevel, output.output());
    // Each cover needs its own: the one with the keyboard is whichever the desktop chose.
    // GNOME's shell asks the user about each request it cannot answer from memory, so the
    // first cover asks alone, and the others once it has the answer.
    const bool asking = std::any_of(outputs_.begin(), outputs_.end(), [](const Output& other) {
        // With three outputs, the first finds no inhibitor and asks; the second and third find it
        // unanswered and wait for inhibitorActive(). After one grant, later covers ask at once.
        return other.inhibitor && !other.inhibiting;
    });
    if (!asking || inhibitorGranted_)
        inhibit(output);
}

void WaylandCovers::inhibit(Output& output) {
    if (output.inhibitor || !output.surface)
        return;
    output.inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
        inhibitManager_, output.surface, connection_.seat()->seat());
    zwp_keyboard_shortcuts_inhibitor_v1_add_listener(output.inhibitor, &Callbacks::inhibitor, &output);
}

// Safe to repeat, since each handle is cleared at the end. The order matters: what was made from
// the surface goes before it, and the toplevel before its xdg_surface, as the protocols demand.
void WaylandCovers::uncover(Output& output) {
    // First of all, while the surface and everything on it still exist for the callee to use.
    if (output.surface && onUncovering)
        onUncovering(output);
    if (output.viewport)
        wp_viewport_destroy(output.viewport);
    if (output.inhibitor)
        zwp_keyboard_shortcuts_inhibitor_v1_destroy(output.inhibitor);
    if (output.idleInhibitor)
        zwp_idle_inhibitor_v1_destroy(output.idleInhibitor);
    output.layer.reset();
    if (output.toplevel)
        xdg_toplevel_destroy(output.toplevel);
    if (output.shellSurface)
        xdg_surface_destroy(output.shellSurface);
    if (output.surface)
        wl_surface_destroy(output.surface);
    output.viewport = nullptr;
    output.inhibitor = nullptr;
    output.idleInhibitor = nullptr;
    output.toplevel = nullptr;
    output.shellSurface = nullptr;
    output.inhibiting = false;
    output.surface = nullptr;
    output.configured = false;
}

// The compositor configured the cover at `size`, acknowledged already.
void WaylandCovers::configure(Output& output, QSize size) {
    // A toplevel left to choose its own size takes its output's.
    output.size = size.isEmpty() ? output.frame().size() : size;
    // Surface units per layout unit: a cover configured 2560 wide on a frame 1920 wide gives about
    // 1.33. A notice is smaller than its output, so its width says nothing about this.
    if (!notice_ && output.frame().width() > 0)
        output.ratio = double(output.size.width()) / output.frame().width();
    // Has to be set before paint(), which skips outputs not configured yet.
    output.configured = true;
    paint(output);
    if (onConfigured)
        onConfigured(output);
}

// The look is kept, so that an output configured later comes up in it too.
void WaylandCovers::paint(const Look& look) {
    look_ = look;
    for (Output& output : outputs_)
        paint(output);
}

void WaylandCovers::paint(Output& output) {
    if (!output.configured || output.size.isEmpty())
        return;
    const QColor color = look_.black ? QColor(Qt::black) : QColor(Qt::transparent);
    // A cover spans its output's pixels; a notice's overlay only its own.
    const QSize pixels = notice_ ? QSize() : output.pixelSize();
    // With a viewport, 2560 by 1440 pixels need a buffer of just 5 by 45, stretched 512 and 32
    // times. On failure nothing is committed, and the surface keeps its former picture and
    // regions.
    if (!attachColor(connection_.shm(), output.surface, output.viewport, output.size, color, pixels))
        return;
    wl_region* input = wl_compositor_create_region(connection_.compositor());
    // Left empty, the region lets pointer and touch through to what lies below; a notice takes
    // them whatever the look says.
    if (look_.takesPointer || notice_)
        wl_region_add(input, 0, 0, output.size.width(), output.size.height());
    wl_surface_set_input_region(output.surface, input);
    // The compositor copied the region when it was set, so ours can go at once.
    wl_region_destroy(input);
    // Set either way: a cover that turns clear (a switch, the end with keys down) must not
    // stay declared opaque, or the compositor keeps drawing it black.
    wl_region* opaque = wl_compositor_create_region(connection_.compositor());
    if (look_.black)
        wl_region_add(opaque, 0, 0, output.size.width(), output.size.height());
    wl_surface_set_opaque_region(output.surface, opaque);
    wl_region_destroy(opaque);
    // The buffer and both regions are pending state until here, so they change together.
    wl_surface_commit(output.surface);
}

void WaylandCovers::askKeyboardBack() {
    for (Output& output : outputs_) {
        if (!output.layer)
            continue;
        // Interactivity is pending state too: without a commit in between, only the last value
        // would count and the compositor would see no change. Giving the keyboard up and claiming
        // it again makes a new request. Fullscreen windows have no layer and are skipped.
        zwlr_layer_surface_v1_set_keyboard_interactivity(output.layer->layer(),
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        wl_surface_commit(output.surface);
        zwlr_layer_surface_v1_set_keyboard_interactivity(output.layer->layer(),
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        wl_surface_commit(output.surface);
    }
}

const WaylandCovers::Output* WaylandCovers::find(wl_surface* surface) const {
    // Outputs without a cover have a null surface, which a null argument would otherwise match.
    if (!surface)
        return nullptr;
    for (const Output& output : outputs_)
        if (output.surface == surface)
            return &output;
    return nullptr;
}

// Looks at frames only, so the output found may have no cover. QRectF counts its edges as inside:
// on an edge two outputs share, the earlier one in the list wins.
const WaylandCovers::Output* WaylandCovers::outputAt(QPointF global) const {
    for (const Output& output : outputs_)
        if (QRectF(output.frame()).contains(global))
            return &output;
    return nullptr;
}

WaylandCovers::Output* WaylandCovers::outputFor(const QRect& frame) {
    // The output with the frame's centre is preferred; failing that, any configured one will do,
    // and null means none is configured yet.
    for (Output& output : outputs_)
        if (output.configured && output.frame().contains(frame.center()))
            return &output;
    for (Output& output : outputs_)
        if (output.configured)
            return &output;
    return nullptr;
}

// Only fullscreen windows listen to their inhibitor, so this is false for a cover on the layer,
// even one that holds an inhibitor.
bool WaylandCovers::inhibits(wl_surface* surface) const {
    const Output* output = find(surface);
    return output && output->inhibiting;
}

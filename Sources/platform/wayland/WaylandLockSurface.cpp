// The lock surface where a Wayland compositor owns the input: whoever owns the covering
// surfaces gets the keys. On its own connection to the compositor (not Qt's, which may
// not even be a Wayland one), it puts one overlay layer-shell cover on every output, with
// exclusive keyboard interactivity and a shortcuts inhibitor, so that every key, desktop
// shortcuts included, comes here. Where the compositor offers it, each cover also keeps the
// session from going idle while it shows. In the keyboard-only lock the covers take no pointer
// input, so clicks reach other apps; in the pointer locks they take it all.
//
// The card is a subsurface of the cover on its output (two overlay surfaces have no
// defined stacking order): the real card widget, never shown as a window of its own, is
// rendered into shared-memory buffers, and pointer events on it are handed to its buttons
// once the judge lets them pass.
//
// Where the compositor has no layer shell (GNOME), the covers are fullscreen toplevels
// instead, one per output. Those cannot leave the pointer to other apps, so only the
// pointer-blocking locks are held there, and their hold on the keys rests on the shortcuts
// inhibitors: one the user switched off (Super+Esc) loses the lock.
//
// A lock is held only once a cover has the keyboard (and there, an inhibitor is active).
// If the keyboard leaves every cover and cannot be taken back, the lock is lost, and the
// owner hears of it.
#include "LockSurfaceBackends.h"
#include "ShortcutsPermission.h"

#include "WlrLayerShell.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <set>

namespace {

constexpr auto keyboardPatience = std::chrono::milliseconds(1000);
// What fullscreen covers call themselves: the desktop remembers permissions by this id.
constexpr char appId[] = "io.tidymote.Tidymote";
// The card is drawn at most this often: a burst of keys must not keep the event loop
// from answering the compositor.
constexpr int renderInterval = 16;

bool isModifierKey(std::uint32_t key) {
    switch (key) {
    case KEY_LEFTCTRL: case KEY_RIGHTCTRL: case KEY_LEFTSHIFT: case KEY_RIGHTSHIFT:
    case KEY_LEFTALT: case KEY_RIGHTALT: case KEY_LEFTMETA: case KEY_RIGHTMETA:
    case KEY_CAPSLOCK: case KEY_NUMLOCK: case KEY_FN:
        return true;
    default:
        return false;
    }
}

bool isMediaKey(std::uint32_t key) {
    switch (key) {
    case KEY_MUTE: case KEY_VOLUMEDOWN: case KEY_VOLUMEUP: case KEY_PLAYPAUSE:
    case KEY_PLAYCD: case KEY_PAUSECD: case KEY_STOPCD: case KEY_NEXTSONG:
    case KEY_PREVIOUSSONG: case KEY_REWIND: case KEY_FASTFORWARD: case KEY_EJECTCD:
    case KEY_BRIGHTNESSDOWN: case KEY_BRIGHTNESSUP: case KEY_KBDILLUMDOWN:
    case KEY_KBDILLUMUP: case KEY_KBDILLUMTOGGLE: case KEY_MICMUTE: case KEY_RECORD:
        return true;
    default:
        return false;
    }
}

// Types of the lock's event vocabulary (see TappedEvent).
constexpr std::uint32_t leftDown = 1, leftUp = 2, rightDown = 3, rightUp = 4, otherDown = 25,
                        otherUp = 26, wheel = 22, keyDown = 10, keyUp = 11, flagsChanged = 12,
                        systemDefined = 14;
constexpr std::int16_t auxControlButtons = 8;

class WaylandLockSurface;

struct Output {
    WaylandLockSurface* owner = nullptr;
    std::uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* logical = nullptr;
    // Where the output sits in the compositor's layout, and its size, in logical pixels.
    QRect frame;
    wl_surface* surface = nullptr;
    // Where the top-left corner of that surface is, in the layout: the output's own, or a
    // notice's.
    QPoint origin;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* shellSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    // The size the last toplevel configure asked for, applied with its surface configure.
    QSize pendingSize;
    zwp_keyboard_shortcuts_inhibitor_v1* inhibitor = nullptr;
    bool inhibiting = false;
    zwp_idle_inhibitor_v1* idleInhibitor = nullptr;
    wp_viewport* viewport = nullptr;
    QSize size;
    bool configured = false;
};

class WaylandLockSurface final : public QObject, public LockSurface {
public:
    WaylandLockSurface() = default;
    ~WaylandLockSurface() override {
        // Its owner never lets it go from inside its own event handling.
        Q_ASSERT(dispatching_ == 0);
        dispatching_ = 0;
        release();
    }

    // Connects and looks at what the compositor offers; false when it cannot hold a lock.
    bool connect() {
        display_ = wl_display_connect(nullptr);
        if (!display_)
            return false;
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &registryListener, this);
        // Globals first, then what the outputs say of themselves.
        for (int i = 0; i < 3; ++i)
            wl_display_roundtrip(display_);
        return compositor_ && subcompositor_ && shm_ && seat_
               && (layerShell_ || (wmBase_ && inhibitManager_));
    }

    // Whether the keyboard alone can be locked: only covers of the layer shell can let the
    // pointer through to other apps while they keep the keys.
    bool holdsKeyboardAlone() const override { return layerShell_ != nullptr; }

    InputRefusal refusal() const override { return refusal_; }

    // Once: a lock that changes what it holds changes it through its tap (see setMask).
    std::unique_ptr<EventTap> holdInput(std::uint64_t mask, EventTap::Callback judge) override {
        refusal_ = InputRefusal::unavailable;
        if (!display_ || outputs_.empty() || holding_)
            return nullptr;
        if (!holdsKeyboardAlone() && !(mask & pointerMask())) {
            refusal_ = InputRefusal::keyboardAlone;
            return nullptr;
        }
        // A remembered no: GNOME's shell would leave the covers up and the keys free.
        if (!holdsKeyboardAlone() && ShortcutsPermission::remembered() == ShortcutsPermission::Answer::denied)
            return nullptr;
        mask_ = mask;
        judge_ = std::move(judge);
        holding_ = true;
        for (Output& output : outputs_)
            makeCover(output);
        wl_display_flush(display_);
        // The lock is held once a cover has the keyboard, and not before.
        const QDeadlineTimer deadline(keyboardPatience);
        while (!isHeld() && !deadline.hasExpired()) {
            if (!waitForEvents(deadline))
                break;
        }
        if (!isHeld()) {
            // GNOME's shell asks the user first whether the covers may hold the desktop's
            // shortcuts, and keeps the keys meanwhile: the answer comes later. Elsewhere the
            // keyboard went to someone else: another program's exclusive surface.
            if (holdsKeyboardAlone()) {
                release();
                refusal_ = InputRefusal::keyboardInUse;
                return nullptr;
            }
            awaiting_ = true;
            // The shell writes the user's answer to the permission store; a no comes only
            // there.
            permission_ = new ShortcutsPermission(this);
            permission_->onAnswer = [this](ShortcutsPermission::Answer answer) {
                if (awaiting_ && answer == ShortcutsPermission::Answer::denied)
                    lose();
            };
        }
        listen();
        return std::make_unique<Tap>(this);
    }

    // One surface of the layer shell, just the panel's size, where the panel is: it takes
    // clicks on the panel and never the keyboard.
    bool showPassive(QWidget* panel, const QRect& frame) override {
        if (!display_ || !layerShell_ || holding_ || passiveFrame_)
            return false;
        passiveFrame_ = frame;
        for (Output& output : outputs_)
            makeCover(output);
        listen();
        show(panel, false, false);
        placeCard(frame);
        wl_display_flush(display_);
        return true;
    }

    // Reads what the compositor says as it comes, from the event loop.
    void listen() {
        if (notifier_)
            return;
        notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
        // Requests made from anywhere (a render from a timer) leave before the loop sleeps.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         this, [this] {
                             if (display_)
                                 dispatchWith(wl_display_dispatch_pending);
                             if (display_)
                                 wl_display_flush(display_);
                         });
    }

    void show(QWidget* card, bool blackout, bool) override {
        // Covers already stay above every window here: they are overlay surfaces.
        card_ = card;
        black_ = blackout;
        hidden_ = false;
        // Never a window of its own: laid out and kept up to date, drawn into the subsurface.
        card_->setAttribute(Qt::WA_DontShowOnScreen);
        card_->installEventFilter(this);
        if (cardFrame_)
            card_->move(cardFrame_->topLeft());
        card_->show();
        for (Output& output : outputs_)
            paintCover(output);
        attachCard();
        wl_display_flush(display_);
    }

    void placeCard(const QRect& frame) override {
        cardFrame_ = frame;
        if (card_)
            card_->move(frame.topLeft());
        attachCard();
    }

    void raiseCard() override {
        if (cardSubsurface_)
            wl_subsurface_place_above(cardSubsurface_, cardOn_->surface);
        render();
    }

    // Outputs are covered as the compositor announces them.
    void coverNewScreens() override {}

    std::vector<Cover> covers() const override {
        std::vector<Cover> covers;
        for (const Output& output : outputs_)
            if (output.surface && black_)
                covers.push_back({output.frame, quintptr(output.surface)});
        return covers;
    }

    std::optional<QPointF> pointer() const override { return pointer_; }

    bool awaitsPermission() const override { return awaiting_; }

    // The covers keep the keyboard, clear and without the card, and let the pointer go.
    void hideWindows() override {
        if (!display_)
            return;
        hidden_ = true;
        black_ = false;
        if (card_) {
            card_->removeEventFilter(this);
            card_->hide();
        }
        card_ = nullptr;
        detachCard();
        for (Output& output : outputs_)
            paintCover(output);
        wl_display_flush(display_);
    }

    bool showsCardAsWindow() const override { return false; }

private:
    // What the blocker owns: destroying it gives the input back.
    class Tap final : public EventTap {
    public:
        explicit Tap(WaylandLockSurface* surface) : surface_(surface) {}
        ~Tap() override {
            if (surface_)
                surface_->release();
        }
        // The covers hold the input as long as they exist; there is nothing to switch.
        void setEnabled(bool) override {}
        bool isEnabled() const override { return surface_ && surface_->holding_; }
        // As far as the compositor has told the covers, which hold the keyboard.
        bool keysDown() const override { return surface_ && !surface_->keysDown_.empty(); }
        bool setMask(std::uint64_t mask) override { return surface_ && surface_->changeMask(mask); }

    private:
        QPointer<WaylandLockSurface> surface_;
    };

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == card_ && event->type() == QEvent::UpdateRequest)
            scheduleRender();
        return false;
    }

    // The covers take the pointer, or let it through, and the judge hears of the new
    // types; the keyboard stays where it is all along. False where the keyboard cannot be
    // held without the pointer.
    bool changeMask(std::uint64_t mask) {
        if (!display_ || !holding_)
            return false;
        if (!holdsKeyboardAlone() && !(mask & pointerMask())) {
            refusal_ = InputRefusal::keyboardAlone;
            return false;
        }
        mask_ = mask;
        for (Output& output : outputs_)
            paintCover(output);
        wl_display_flush(display_);
        return true;
    }

    // Runs one of libwayland's dispatches, whose listeners may end up letting this surface
    // go (a click on the card that ends the lock): closing the connection under the
    // dispatch would pull the display from under libwayland, so a release asked for
    // meanwhile waits until the outermost dispatch has returned. Check display_ after.
    int dispatchWith(int (*dispatch)(wl_display*)) {
        ++dispatching_;
        const int result = dispatch(display_);
        if (--dispatching_ == 0 && releasePending_)
            release();
        return result;
    }

    // Blocks until the compositor says something or the deadline passes.
    bool waitForEvents(const QDeadlineTimer& deadline) {
        while (display_ && wl_display_prepare_read(display_) != 0)
            dispatchWith(wl_display_dispatch_pending);
        if (!display_)
            return false;
        wl_display_flush(display_);
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        const int ready = ::poll(&fd, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready <= 0) {
            wl_display_cancel_read(display_);
            return ready == 0;
        }
        if (wl_display_read_events(display_) < 0)
            return false;
        return dispatchWith(wl_display_dispatch_pending) >= 0 && display_;
    }

    void readEvents() {
        if (!display_)
            return;
        const int dispatched = dispatchWith(wl_display_dispatch);
        if (!display_)
            return;
        if (dispatched < 0) {
            lose();
            return;
        }
        // Judged after the whole batch: some compositors move the keyboard between our own
        // covers with a leave and an enter on every click.
        if (awaiting_) {
            if (isHeld()) {
                awaiting_ = false;
                if (onHeld)
                    onHeld();
            }
        } else if (holding_ && !isHeld()) {
            takeKeyboardBack();
        }
        if (display_)
            wl_display_flush(display_);
    }

    // Some compositors let a click or a new window take the keyboard from an exclusive
    // layer surface; asking for exclusive interactivity again brings it back.
    void takeKeyboardBack() {
        // A toplevel cannot ask for the keyboard back, and the user's own escape from the
        // inhibitor is final.
        if (!holdsKeyboardAlone()) {
            lose();
            return;
        }
        for (Output& output : outputs_) {
            if (!output.layer)
                continue;
            zwlr_layer_surface_v1_set_keyboard_interactivity(
                output.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
            wl_surface_commit(output.surface);
            zwlr_layer_surface_v1_set_keyboard_interactivity(
                output.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
            wl_surface_commit(output.surface);
        }
        const QDeadlineTimer deadline(std::chrono::milliseconds(200));
        while (!keyboardFocus_ && !deadline.hasExpired() && display_) {
            if (!waitForEvents(deadline))
                break;
        }
        if (!keyboardFocus_)
            lose();
    }

    // Whether a cover has the keyboard, and where the covers are toplevels, holds the
    // desktop's shortcuts too.
    bool isHeld() const {
        if (!keyboardFocus_)
            return false;
        if (holdsKeyboardAlone())
            return true;
        const auto* output = static_cast<const Output*>(wl_surface_get_user_data(keyboardFocus_));
        return output && output->inhibiting;
    }

    void lose() {
        if (!holding_)
            return;
        holding_ = false;
        awaiting_ = false;
        if (onLost)
            onLost();
    }

    void makeCover(Output& output) {
        if (output.surface || !(holding_ || passiveFrame_))
            return;
        if (passiveFrame_ && !output.frame.contains(passiveFrame_->center()))
            return;
        output.surface = wl_compositor_create_surface(compositor_);
        wl_surface_set_user_data(output.surface, &output);
        output.origin = passiveFrame_ ? passiveFrame_->topLeft() : output.frame.topLeft();
        if (passiveFrame_)
            makePassiveOverlay(output);
        else if (layerShell_)
            makeOverlay(output);
        else
            makeFullscreenWindow(output);
        // Nobody types through a lock, and a session gone idle would blank or lock the
        // screen under it; an inhibitor counts while its surface is visible.
        if (idleInhibitManager_ && holding_)
            output.idleInhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(idleInhibitManager_,
                                                                              output.surface);
        if (viewporter_)
            output.viewport = wp_viewporter_get_viewport(viewporter_, output.surface);
        wl_surface_commit(output.surface);
    }

    void makeOverlay(Output& output) {
        output.layer = zwlr_layer_shell_v1_get_layer_surface(
            layerShell_, output.surface, output.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
            "tidymote-cover");
        zwlr_layer_surface_v1_add_listener(output.layer, &layerListener, &output);
        zwlr_layer_surface_v1_set_anchor(output.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP
                                                           | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                                                           | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT
                                                           | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            output.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        // Any cover may end up with the keyboard, so each holds the desktop's shortcuts.
        if (inhibitManager_)
            output.inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
                inhibitManager_, output.surface, seat_);
    }

    void makePassiveOverlay(Output& output) {
        output.layer = zwlr_layer_shell_v1_get_layer_surface(
            layerShell_, output.surface, output.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
            "tidymote-notice");
        zwlr_layer_surface_v1_add_listener(output.layer, &layerListener, &output);
        zwlr_layer_surface_v1_set_anchor(output.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP
                                                           | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        // Placed from the output's own corner, whatever panels claim along its edges.
        zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
        const QPoint at = output.origin - output.frame.topLeft();
        zwlr_layer_surface_v1_set_margin(output.layer, at.y(), 0, 0, at.x());
        zwlr_layer_surface_v1_set_size(output.layer, std::uint32_t(passiveFrame_->width()),
                                       std::uint32_t(passiveFrame_->height()));
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            output.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    }

    void makeFullscreenWindow(Output& output) {
        output.shellSurface = xdg_wm_base_get_xdg_surface(wmBase_, output.surface);
        xdg_surface_add_listener(output.shellSurface, &shellSurfaceListener, &output);
        output.toplevel = xdg_surface_get_toplevel(output.shellSurface);
        xdg_toplevel_add_listener(output.toplevel, &toplevelListener, &output);
        xdg_toplevel_set_app_id(output.toplevel, appId);
        xdg_toplevel_set_title(output.toplevel, "Tidymote");
        xdg_toplevel_set_fullscreen(output.toplevel, output.output);
        // Each cover needs its own: the one with the keyboard is whichever the desktop chose.
        // GNOME's shell asks the user about each request it cannot answer from memory, so
        // the first cover asks alone, and the others once it has the answer.
        const bool asking = std::any_of(outputs_.begin(), outputs_.end(), [](const Output& other) {
            return other.inhibitor && !other.inhibiting;
        });
        if (!asking || inhibitorGranted_)
            inhibit(output);
    }

    void inhibit(Output& output) {
        if (output.inhibitor || !output.surface)
            return;
        output.inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
            inhibitManager_, output.surface, seat_);
        zwp_keyboard_shortcuts_inhibitor_v1_add_listener(output.inhibitor, &inhibitorListener, &output);
    }

    // Where the output sits in the layout, as the compositor places it (the position in
    // wl_output's own geometry is not reliably the layout's).
    void describe(Output& output) {
        if (!outputManager_ || output.logical)
            return;
        output.logical = zxdg_output_manager_v1_get_xdg_output(outputManager_, output.output);
        zxdg_output_v1_add_listener(output.logical, &logicalListener, &output);
    }

    void forget(Output& output) {
        destroyCover(output);
        if (output.logical)
            zxdg_output_v1_destroy(output.logical);
        if (output.output)
            wl_output_destroy(output.output);
        output.logical = nullptr;
        output.output = nullptr;
    }

    void destroyCover(Output& output) {
        if (cardOn_ == &output)
            detachCard();
        if (output.viewport)
            wp_viewport_destroy(output.viewport);
        if (output.inhibitor)
            zwp_keyboard_shortcuts_inhibitor_v1_destroy(output.inhibitor);
        if (output.idleInhibitor)
            zwp_idle_inhibitor_v1_destroy(output.idleInhibitor);
        if (output.layer)
            zwlr_layer_surface_v1_destroy(output.layer);
        if (output.toplevel)
            xdg_toplevel_destroy(output.toplevel);
        if (output.shellSurface)
            xdg_surface_destroy(output.shellSurface);
        if (output.surface)
            wl_surface_destroy(output.surface);
        if (keyboardFocus_ == output.surface)
            keyboardFocus_ = nullptr;
        if (pointerFocus_ == output.surface)
            pointerFocus_ = nullptr;
        output.viewport = nullptr;
        output.inhibitor = nullptr;
        output.idleInhibitor = nullptr;
        output.layer = nullptr;
        output.toplevel = nullptr;
        output.shellSurface = nullptr;
        output.inhibiting = false;
        output.surface = nullptr;
        output.configured = false;
    }

    void configure(Output& output, std::uint32_t serial, int width, int height) {
        if (output.layer)
            zwlr_layer_surface_v1_ack_configure(output.layer, serial);
        else
            xdg_surface_ack_configure(output.shellSurface, serial);
        // A toplevel left to choose its own size takes its output's.
        output.size = width > 0 && height > 0 ? QSize(width, height) : output.frame.size();
        output.configured = true;
        paintCover(output);
        attachCard();
    }

    // A buffer of `size` filled by `fill`, released by the compositor when done with it.
    wl_buffer* makeBuffer(QSize size, const std::function<void(QImage&)>& fill) {
        const int stride = size.width() * 4;
        const size_t bytes = size_t(stride) * size_t(size.height());
        const int fd = memfd_create("tidymote", MFD_CLOEXEC);
        if (fd < 0)
            return nullptr;
        if (ftruncate(fd, off_t(bytes)) < 0) {
            ::close(fd);
            return nullptr;
        }
        void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            ::close(fd);
            return nullptr;
        }
        {
            QImage image(static_cast<uchar*>(pixels), size.width(), size.height(), stride,
                         QImage::Format_ARGB32_Premultiplied);
            fill(image);
        }
        munmap(pixels, bytes);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int(bytes));
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                                      WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
        ::close(fd);
        wl_buffer_add_listener(buffer, &bufferListener, nullptr);
        return buffer;
    }

    void paintCover(Output& output) {
        if (!output.configured || output.size.isEmpty())
            return;
        const QColor color = black_ ? QColor(Qt::black) : QColor(Qt::transparent);
        // One pixel stretched over the output where the compositor can scale; a whole
        // output's worth of pixels otherwise.
        const QSize bufferSize = output.viewport ? QSize(1, 1) : output.size;
        wl_buffer* buffer = makeBuffer(bufferSize, [&](QImage& image) { image.fill(color); });
        if (!buffer)
            return;
        if (output.viewport)
            wp_viewport_set_destination(output.viewport, output.size.width(), output.size.height());
        wl_region* input = wl_compositor_create_region(compositor_);
        if (((mask_ & pointerMask()) && !hidden_) || passiveFrame_)
            wl_region_add(input, 0, 0, output.size.width(), output.size.height());
        wl_surface_set_input_region(output.surface, input);
        wl_region_destroy(input);
        // Set either way: a cover that turns clear (a switch, the end with keys down) must
        // not stay declared opaque, or the compositor keeps drawing it black.
        wl_region* opaque = wl_compositor_create_region(compositor_);
        if (black_)
            wl_region_add(opaque, 0, 0, output.size.width(), output.size.height());
        wl_surface_set_opaque_region(output.surface, opaque);
        wl_region_destroy(opaque);
        wl_surface_attach(output.surface, buffer, 0, 0);
        wl_surface_damage(output.surface, 0, 0, output.size.width(), output.size.height());
        wl_surface_commit(output.surface);
    }

    static std::uint64_t pointerMask() {
        std::uint64_t mask = 0;
        for (std::uint32_t type : {leftDown, leftUp, rightDown, rightUp, otherDown, otherUp, wheel})
            mask |= EventTap::maskBit(type);
        return mask;
    }

    Output* outputFor(const QRect& frame) {
        for (Output& output : outputs_)
            if (output.configured && output.frame.contains(frame.center()))
                return &output;
        for (Output& output : outputs_)
            if (output.configured)
                return &output;
        return nullptr;
    }

    // Puts the card's subsurface on the cover of the output its frame is on.
    void attachCard() {
        if (!card_ || !cardFrame_ || !(holding_ || passiveFrame_) || hidden_)
            return;
        Output* output = outputFor(*cardFrame_);
        if (!output)
            return;
        if (cardOn_ != output) {
            detachCard();
            if (!cardSurface_)
                cardSurface_ = wl_compositor_create_surface(compositor_);
            cardSubsurface_ = wl_subcompositor_get_subsurface(subcompositor_, cardSurface_,
                                                              output->surface);
            wl_subsurface_set_desync(cardSubsurface_);
            cardOn_ = output;
        }
        const QPoint at = cardFrame_->topLeft() - output->origin;
        wl_subsurface_set_position(cardSubsurface_, at.x(), at.y());
        render();
    }

    void detachCard() {
        if (cardSubsurface_)
            wl_subsurface_destroy(cardSubsurface_);
        cardSubsurface_ = nullptr;
        cardOn_ = nullptr;
    }

    void scheduleRender() {
        if (renderPending_)
            return;
        renderPending_ = true;
        QTimer::singleShot(renderInterval, this, [this] {
            renderPending_ = false;
            render();
        });
    }

    void render() {
        if (!card_ || !cardSurface_ || !cardOn_)
            return;
        const QSize size = card_->size();
        wl_buffer* buffer = makeBuffer(size, [&](QImage& image) {
            image.fill(Qt::transparent);
            card_->render(&image, QPoint(), QRegion(),
                          QWidget::DrawWindowBackground | QWidget::DrawChildren);
        });
        if (!buffer)
            return;
        wl_surface_attach(cardSurface_, buffer, 0, 0);
        wl_surface_damage(cardSurface_, 0, 0, size.width(), size.height());
        wl_surface_commit(cardSurface_);
        // The subsurface's position is applied with its parent's next commit.
        wl_surface_commit(cardOn_->surface);
        wl_display_flush(display_);
    }

    void release() {
        if (!display_)
            return;
        holding_ = false;
        awaiting_ = false;
        judge_ = nullptr;
        if (dispatching_ > 0) {
            releasePending_ = true;
            return;
        }
        releasePending_ = false;
        delete permission_;
        permission_ = nullptr;
        if (notifier_) {
            notifier_->setEnabled(false);
            notifier_->deleteLater();
            notifier_ = nullptr;
        }
        if (card_) {
            card_->removeEventFilter(this);
            card_->hide();
        }
        detachCard();
        if (cardSurface_)
            wl_surface_destroy(cardSurface_);
        cardSurface_ = nullptr;
        for (Output& output : outputs_)
            forget(output);
        outputs_.clear();
        // Closing the connection drops everything else the compositor keeps for us.
        wl_display_flush(display_);
        wl_display_disconnect(display_);
        display_ = nullptr;
    }

    // Where an event on `surface` at `local` is, in global coordinates.
    QPointF globalAt(wl_surface* surface, QPointF local) const {
        if (surface && surface == cardSurface_ && cardFrame_)
            return QPointF(cardFrame_->topLeft()) + local;
        for (const Output& output : outputs_)
            if (output.surface == surface)
                return QPointF(output.origin) + local;
        return local;
    }

    // Asks the judge, when the type is tapped; untapped events pass.
    bool passes(std::uint32_t type, QPointF at) {
        if (!(mask_ & EventTap::maskBit(type)) || !judge_)
            return true;
        const EventTap::Callback judge = judge_;
        return judge({type, at, type == systemDefined ? std::optional<std::int16_t>(auxControlButtons)
                                                      : std::nullopt})
               == EventTap::Verdict::pass;
    }

    void key(std::uint32_t code, std::uint32_t state) {
        const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
        if (down)
            keysDown_.insert(code);
        else
            keysDown_.erase(code);
        const std::uint32_t type = isModifierKey(code) ? flagsChanged
                                   : isMediaKey(code)  ? systemDefined
                                   : down              ? keyDown
                                                       : keyUp;
        // Every key that comes here reaches nobody else; the judge counts it.
        passes(type, pointer_.value_or(QPointF()));
    }

    void pointerButton(std::uint32_t button, std::uint32_t state) {
        const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
        const std::uint32_t type = button == BTN_LEFT    ? (down ? leftDown : leftUp)
                                   : button == BTN_RIGHT ? (down ? rightDown : rightUp)
                                                         : (down ? otherDown : otherUp);
        const QPointF at = pointer_.value_or(QPointF());
        if (!passes(type, at) || pointerFocus_ != cardSurface_ || !card_ || button != BTN_LEFT)
            return;
        const QPoint local = (at - QPointF(cardFrame_->topLeft())).toPoint();
        QWidget* target = down ? card_->childAt(local) : pressed_.data();
        if (!target)
            target = card_;
        QMouseEvent event(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                          QPointF(target->mapFrom(card_, local)), at, at, Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QPointer<WaylandLockSurface> self(this);
        QCoreApplication::sendEvent(target, &event);
        if (self)
            pressed_ = down ? target : nullptr;
    }

    // The C callbacks of the protocols, each handing over to the surface.
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<WaylandLockSurface*>(data);
        const auto bind = [&](const wl_interface* kind, std::uint32_t highest) {
            return wl_registry_bind(registry, name, kind, std::min(version, highest));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
            self->subcompositor_ = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
            self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            wl_seat_add_listener(self->seat_, &seatListener, self);
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
            self->layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
            self->wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
            xdg_wm_base_add_listener(self->wmBase_, &wmBaseListener, self);
        } else if (std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) == 0) {
            self->inhibitManager_ = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
                bind(&zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
            self->idleInhibitManager_ = static_cast<zwp_idle_inhibit_manager_v1*>(
                bind(&zwp_idle_inhibit_manager_v1_interface, 1));
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
            self->outputManager_ = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
            for (Output& output : self->outputs_)
                self->describe(output);
        } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
            self->viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            Output& output = self->outputs_.emplace_back();
            output.owner = self;
            output.name = name;
            output.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
            wl_output_add_listener(output.output, &outputListener, &output);
            self->describe(output);
            // An output plugged in during a lock is covered at once.
            self->makeCover(output);
        }
    }

    static void globalRemoved(void* data, wl_registry*, std::uint32_t name) {
        auto* self = static_cast<WaylandLockSurface*>(data);
        for (auto it = self->outputs_.begin(); it != self->outputs_.end(); ++it) {
            if (it->name != name)
                continue;
            self->forget(*it);
            self->outputs_.erase(it);
            self->attachCard();
            return;
        }
    }

    static void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                               std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
        static_cast<Output*>(data)->frame.moveTopLeft(QPoint(x, y));
    }
    static void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                           std::int32_t height, std::int32_t) {
        if (flags & WL_OUTPUT_MODE_CURRENT)
            static_cast<Output*>(data)->frame.setSize(QSize(width, height));
    }
    static void outputDone(void*, wl_output*) {}
    static void logicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        static_cast<Output*>(data)->frame.moveTopLeft(QPoint(x, y));
    }
    static void logicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
        static_cast<Output*>(data)->frame.setSize(QSize(width, height));
    }
    static void logicalDone(void*, zxdg_output_v1*) {}
    static void logicalName(void*, zxdg_output_v1*, const char*) {}
    static void logicalDescription(void*, zxdg_output_v1*, const char*) {}
    static void outputScale(void*, wl_output*, std::int32_t) {}

    static void seatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto* self = static_cast<WaylandLockSurface*>(data);
        // Devices come and go (a virtual keyboard, a Bluetooth one); an object kept across a
        // removal stays dead, so let it go and ask again when the capability returns.
        const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        if (keyboard && !self->keyboard_) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard_, &keyboardListener, self);
        } else if (!keyboard && self->keyboard_) {
            wl_keyboard_release(self->keyboard_);
            self->keyboard_ = nullptr;
        }
        const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
        if (pointer && !self->pointerDevice_) {
            self->pointerDevice_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(self->pointerDevice_, &pointerListener, self);
        } else if (!pointer && self->pointerDevice_) {
            wl_pointer_release(self->pointerDevice_);
            self->pointerDevice_ = nullptr;
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}

    static void keymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { ::close(fd); }
    static void keyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array* keys) {
        auto* self = static_cast<WaylandLockSurface*>(data);
        if (surface && wl_surface_get_user_data(surface))
            self->keyboardFocus_ = surface;
        // The keys already down when the focus came to us.
        self->keysDown_.clear();
        const auto* codes = static_cast<const std::uint32_t*>(keys->data);
        self->keysDown_.insert(codes, codes + keys->size / sizeof(std::uint32_t));
    }
    static void keyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        auto* self = static_cast<WaylandLockSurface*>(data);
        self->keyboardFocus_ = nullptr;
        self->keysDown_.clear();
    }
    static void keyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                            std::uint32_t state) {
        static_cast<WaylandLockSurface*>(data)->key(key, state);
    }
    static void modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t) {}
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

    static void pointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                             wl_fixed_t x, wl_fixed_t y) {
        auto* self = static_cast<WaylandLockSurface*>(data);
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        self->pointerFocus_ = surface;
        self->pointer_ = self->globalAt(surface, QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)));
    }
    static void pointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
        static_cast<WaylandLockSurface*>(data)->pointerFocus_ = nullptr;
    }
    static void pointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        auto* self = static_cast<WaylandLockSurface*>(data);
        self->pointer_ = self->globalAt(self->pointerFocus_,
                                        QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)));
    }
    static void pointerButtonEvent(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                                   std::uint32_t button, std::uint32_t state) {
        static_cast<WaylandLockSurface*>(data)->pointerButton(button, state);
    }
    static void pointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {
        auto* self = static_cast<WaylandLockSurface*>(data);
        self->passes(wheel, self->pointer_.value_or(QPointF()));
    }
    static void pointerFrame(void*, wl_pointer*) {}
    static void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
    static void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

    static void layerConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial,
                               std::uint32_t width, std::uint32_t height) {
        auto* output = static_cast<Output*>(data);
        output->owner->configure(*output, serial, int(width), int(height));
    }
    static void layerClosed(void* data, zwlr_layer_surface_v1*) {
        // The compositor took a cover away (its output is going): nothing to show there.
        auto* output = static_cast<Output*>(data);
        output->owner->destroyCover(*output);
    }

    static void ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
    static void shellSurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial) {
        auto* output = static_cast<Output*>(data);
        output->owner->configure(*output, serial, output->pendingSize.width(), output->pendingSize.height());
    }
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
        WaylandLockSurface* self = output->owner;
        self->inhibitorGranted_ = true;
        for (Output& other : self->outputs_)
            if (other.toplevel)
                self->inhibit(other);
    }
    static void inhibitorInactive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
        static_cast<Output*>(data)->inhibiting = false;
    }

    static void bufferRelease(void*, wl_buffer* buffer) { wl_buffer_destroy(buffer); }

    static constexpr wl_registry_listener registryListener{global, globalRemoved};
    static constexpr wl_output_listener outputListener{outputGeometry, outputMode, outputDone, outputScale,
                                                       nullptr, nullptr};
    static constexpr zxdg_output_v1_listener logicalListener{logicalPosition, logicalSize, logicalDone,
                                                             logicalName, logicalDescription};
    static constexpr wl_seat_listener seatListener{seatCapabilities, seatName};
    static constexpr wl_keyboard_listener keyboardListener{keymap, keyboardEnter, keyboardLeave,
                                                           keyboardKey, modifiers, repeatInfo};
    static constexpr wl_pointer_listener pointerListener{
        pointerEnter, pointerLeave, pointerMotion, pointerButtonEvent, pointerAxis, pointerFrame,
        pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, nullptr};
    static constexpr zwlr_layer_surface_v1_listener layerListener{layerConfigure, layerClosed};
    static constexpr wl_buffer_listener bufferListener{bufferRelease};
    static constexpr xdg_wm_base_listener wmBaseListener{ping};
    static constexpr xdg_surface_listener shellSurfaceListener{shellSurfaceConfigure};
    static constexpr xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, nullptr,
                                                            nullptr};
    static constexpr zwp_keyboard_shortcuts_inhibitor_v1_listener inhibitorListener{inhibitorActive,
                                                                                   inhibitorInactive};

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointerDevice_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* inhibitManager_ = nullptr;
    zwp_idle_inhibit_manager_v1* idleInhibitManager_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    // A list: the protocol callbacks hold on to each output's address.
    std::list<Output> outputs_;

    std::uint64_t mask_ = 0;
    EventTap::Callback judge_;
    bool holding_ = false;
    InputRefusal refusal_ = InputRefusal::unavailable;
    // How deep inside libwayland's dispatch this surface is, and whether it was let go
    // meanwhile (see dispatchWith).
    int dispatching_ = 0;
    bool releasePending_ = false;
    // The covers are up, but the desktop is asking the user whether they may hold the keys.
    bool awaiting_ = false;
    // Watches the desktop's answer while the covers wait for it.
    ShortcutsPermission* permission_ = nullptr;
    // Whether the desktop let an inhibitor of these covers hold its shortcuts.
    bool inhibitorGranted_ = false;
    bool black_ = false;
    // The lock has ended; the covers stay only while keys are down.
    bool hidden_ = false;
    // Where the panel shown without holding anything is (see showPassive).
    std::optional<QRect> passiveFrame_;
    wl_surface* keyboardFocus_ = nullptr;
    std::set<std::uint32_t> keysDown_;
    wl_surface* pointerFocus_ = nullptr;
    std::optional<QPointF> pointer_;

    QPointer<QWidget> card_;
    std::optional<QRect> cardFrame_;
    wl_surface* cardSurface_ = nullptr;
    wl_subsurface* cardSubsurface_ = nullptr;
    Output* cardOn_ = nullptr;
    QPointer<QWidget> pressed_;
    bool renderPending_ = false;
};

} // namespace

std::unique_ptr<LockSurface> createWaylandLockSurface() {
    auto surface = std::make_unique<WaylandLockSurface>();
    if (!surface->connect())
        return nullptr;
    return surface;
}

bool waylandCanHoldLocks() {
    return WaylandLockSurface().connect();
}

bool waylandHoldsKeyboardAlone() {
    WaylandLockSurface surface;
    return surface.connect() && surface.holdsKeyboardAlone();
}

// The lock surface where a Wayland compositor owns the input: whoever owns the covering
// surfaces gets the keys. On a connection of our own to the compositor (not Qt's, which may
// not even be a Wayland one), kept open between locks (see KeptConnection), it puts one
// overlay layer-shell cover on every output, with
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
// owner hears of it. So it is when the keyboard keeps leaving: another client is fighting
// for it, and gets keys between the rounds.
#include "InputEvents.h"
#include "LockSurfaceBackends.h"
#include "Log.h"
#include "ShortcutsPermission.h"

#include "FocusedOutputProbe.h"
#include "KeptConnection.h"
#include "LayerSurface.h"
#include "ShmBuffer.h"
#include "WidgetSubsurface.h"

#include "WlrLayerShell.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#include "AppIdentity.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <list>
#include <memory>
#include <set>
#include <utility>

namespace {

constexpr auto keyboardPatience = std::chrono::milliseconds(1000);
// The keyboard may leave the covers now and then and be taken back at once: on KWin a click
// on another window takes it. More often than this within fightWindow, another client is
// taking it back each time: no key can be known to stay ours, since some reach that client
// between the rounds.
constexpr int keyboardLeavesAllowed = 3;
constexpr auto fightWindow = std::chrono::seconds(1);
// What fullscreen covers call themselves: the desktop remembers permissions by this id.
constexpr const char* appId = AppIdentity::desktopFileId;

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

// Kinds of the lock's event vocabulary, by short names.
using namespace InputEvents;
constexpr std::uint32_t leftDown = leftMouseDown, leftUp = leftMouseUp, rightDown = rightMouseDown,
                        rightUp = rightMouseUp, otherDown = otherMouseDown, otherUp = otherMouseUp,
                        wheel = scrollWheel;

class WaylandLockSurface;

// Whether the compositor on `kept` offers what a lock needs: covers of its layer shell, or
// fullscreen toplevels whose shortcuts can be inhibited.
bool canHoldLocks(const KeptConnection& kept) {
    return kept.wayland().hasEssentials()
           && (kept.wayland().layerShell() || (kept.wmBase() && kept.shortcutsInhibitManager()));
}

// An output, and the cover on it while there is one.
struct Output {
    Output(WaylandLockSurface* owner, WaylandOutput& screen) : owner(owner), screen(&screen) {}
    WaylandLockSurface* owner;
    // The connection's, which outlives this.
    WaylandOutput* screen;
    wl_surface* surface = nullptr;
    // Where the top-left corner of that surface is, in the layout: the output's own, or a
    // notice's.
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

    const QRect& frame() const { return screen->frame(); }
    wl_output* output() const { return screen->output(); }
    QSize pixelSize() const { return screen->pixelSize(); }
    int scale() const { return screen->scale(); }
};

class WaylandLockSurface final : public QObject,
                                 public LockSurface,
                                 public KeptConnection::Client {
public:
    WaylandLockSurface() = default;
    ~WaylandLockSurface() override {
        // Its owner never lets it go from inside its own event handling.
        Q_ASSERT(!kept_ || !kept_->dispatching());
        releaseNow();
    }

    // Takes the kept connection and looks at what the compositor offers; false when it
    // cannot hold a lock.
    bool connect() {
        kept_ = KeptConnection::get();
        if (!kept_ || !canHoldLocks(*kept_)) {
            kept_.reset();
            return false;
        }
        connection_ = &kept_->wayland();
        hasLayerShell_ = connection_->layerShell() != nullptr;
        wmBase_ = kept_->wmBase();
        inhibitManager_ = kept_->shortcutsInhibitManager();
        idleInhibitManager_ = kept_->idleInhibitManager();
        kept_->add(*this);
        for (WaylandOutput& screen : kept_->outputs())
            outputs_.emplace_back(this, screen);
        return true;
    }

    // Whether the keyboard alone can be locked: only covers of the layer shell can let the
    // pointer through to other apps while they keep the keys.
    bool holdsKeyboardAlone() const override { return hasLayerShell_; }

    InputRefusal refusal() const override { return refusal_; }

    // Once: a lock that changes what it holds changes it through its tap (see setMask).
    std::unique_ptr<EventTap> holdInput(std::uint64_t mask, EventTap::Callback judge) override {
        refusal_ = InputRefusal::unavailable;
        if (!display() || outputs_.empty() || holding_)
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
        // Asked before the covers take the keyboard, which may move the focus.
        if (hasLayerShell_) {
            focusProbe_ = std::make_unique<FocusedOutputProbe>(*connection_, [this](wl_output* found) {
                focusedOutput_ = found;
                if (!pointerSeen_ && onActiveScreen)
                    onActiveScreen();
            });
        }
        for (Output& output : outputs_)
            makeCover(output);
        kept_->flush();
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
        if (!display() || !hasLayerShell_ || holding_ || passiveFrame_)
            return false;
        passiveFrame_ = frame;
        for (Output& output : outputs_)
            makeCover(output);
        listen();
        show(panel, false, false);
        placeCard(frame);
        kept_->flush();
        return true;
    }

    // Hears from now on what the compositor says as it comes, from the event loop.
    void listen() { listening_ = true; }

    void show(QWidget* card, bool blackout, bool) override {
        // Covers already stay above every window here: they are overlay surfaces.
        card_ = card;
        black_ = blackout;
        hidden_ = false;
        if (!cardView_)
            cardView_ = std::make_unique<WidgetSubsurface>(*connection_);
        cardView_->setWidget(card_);
        if (cardFrame_)
            card_->move(cardFrame_->topLeft());
        card_->show();
        for (Output& output : outputs_)
            paintCover(output);
        attachCard();
        kept_->flush();
    }

    void placeCard(const QRect& frame) override {
        cardFrame_ = frame;
        if (card_)
            card_->move(frame.topLeft());
        attachCard();
    }

    void raiseCard() override {
        if (cardView_)
            cardView_->raise();
    }

    // Outputs are covered as the compositor announces them.
    void coverNewScreens() override {}

    std::vector<Cover> covers() const override {
        std::vector<Cover> covers;
        for (const Output& output : outputs_)
            if (output.surface && black_)
                covers.push_back({output.frame(), quintptr(output.surface)});
        return covers;
    }

    // A finger down stands in for the pointer: held on Unlock, it is what the hold follows.
    std::optional<QPointF> pointer() const override {
        return finger_ ? std::optional<QPointF>(finger_->at) : pointer_;
    }

    double cardScale(const QRect& screen) const override {
        const Output* output = outputAt(QRectF(screen).center());
        return output && output->ratio > 0 ? 1 / output->ratio : 1;
    }

    // The pointer's output once it has come over a cover; before that the output the
    // compositor counts as focused. (Which cover gets the keyboard says nothing: every one
    // asks for it, and compositors pick one of their own.)
    std::optional<QRect> activeScreen() const override {
        const Output* output = nullptr;
        if (pointerSeen_) {
            output = outputAt(*pointer_);
        } else {
            for (const Output& known : outputs_)
                if (known.output() == focusedOutput_)
                    output = &known;
        }
        return output ? std::optional<QRect>(output->frame()) : std::nullopt;
    }

    bool awaitsPermission() const override { return awaiting_; }

    // The covers keep the keyboard, clear and without the card, and let the pointer go.
    void hideWindows() override {
        if (!display())
            return;
        hidden_ = true;
        black_ = false;
        if (card_) {
            cardView_->setWidget(nullptr);
            card_->hide();
        }
        card_ = nullptr;
        detachCard();
        for (Output& output : outputs_)
            paintCover(output);
        kept_->flush();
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

    // The covers take the pointer, or let it through, and the judge hears of the new
    // types; the keyboard stays where it is all along. False where the keyboard cannot be
    // held without the pointer.
    bool changeMask(std::uint64_t mask) {
        if (!display() || !holding_)
            return false;
        if (!holdsKeyboardAlone() && !(mask & pointerMask())) {
            refusal_ = InputRefusal::keyboardAlone;
            return false;
        }
        mask_ = mask;
        for (Output& output : outputs_)
            paintCover(output);
        kept_->flush();
        return true;
    }

    // Null before the connection is taken and once this is released.
    wl_display* display() const { return connection_ ? connection_->display() : nullptr; }

    // Blocks until the compositor says something or the deadline passes.
    bool waitForEvents(const QDeadlineTimer& deadline) {
        return kept_->waitForEvents(deadline) && display();
    }

    // The listeners of a dispatch may end up letting this surface go (a click on the card
    // that ends the lock): destroying the covers and the card under the dispatch would pull
    // them from under the code that is handling their events, so a release asked for
    // meanwhile waits until the outermost dispatch has returned.
    void dispatched() override {
        if (releasePending_)
            releaseNow();
    }

    void connectionLost() override { lose(); }

    bool owns(wl_surface* surface) const override {
        if (surface == cardSurface())
            return true;
        return std::any_of(outputs_.begin(), outputs_.end(),
                           [&](const Output& output) { return output.surface == surface; });
    }

    void eventsRead() override {
        if (!listening_ || !display())
            return;
        // Judged after the whole batch: some compositors move the keyboard between our own
        // covers with a leave and an enter on every click.
        if (awaiting_) {
            if (isHeld()) {
                awaiting_ = false;
                if (onHeld)
                    onHeld();
            }
        } else if (holding_) {
            judgeKeyboard();
        }
        if (focusProbe_ && focusProbe_->done())
            focusProbe_.reset();
    }

    // Whether the keyboard has left the covers since the last batch, and if so, what then.
    // A leave counts once, however many batches it takes to come back.
    void judgeKeyboard() {
        const bool held = isHeld();
        const bool left = !held && (heldWhenJudged_ || enteredSinceJudged_);
        heldWhenJudged_ = held;
        enteredSinceJudged_ = false;
        if (held) {
            if (keyboardDue_)
                keyboardDue_->stop();
            return;
        }
        if (!left)
            return;
        if (keyboardFought()) {
            Log::debug([] {
                return "the keyboard left the lock's covers " + std::to_string(keyboardLeavesAllowed + 1)
                       + " times within a second: another program is fighting for it";
            });
            lose();
            return;
        }
        takeKeyboardBack();
    }

    // Notes that the keyboard has left every cover; whether it has done so more often within
    // fightWindow than a user's clicks would make it.
    bool keyboardFought() {
        const auto now = std::chrono::steady_clock::now();
        keyboardLeaves_.push_back(now);
        while (now - keyboardLeaves_.front() > fightWindow)
            keyboardLeaves_.pop_front();
        return int(keyboardLeaves_.size()) > keyboardLeavesAllowed;
    }

    // Some compositors let a click or a new window take the keyboard from an exclusive
    // layer surface; asking for exclusive interactivity again brings it back. The answer
    // comes with a later batch, later still on a busy machine: without the keyboard back
    // within keyboardPatience, the lock is lost.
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
                output.layer->layer(), ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
            wl_surface_commit(output.surface);
            zwlr_layer_surface_v1_set_keyboard_interactivity(
                output.layer->layer(), ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
            wl_surface_commit(output.surface);
        }
        if (!keyboardDue_) {
            keyboardDue_ = new QTimer(this);
            keyboardDue_->setSingleShot(true);
            keyboardDue_->setInterval(keyboardPatience);
            QObject::connect(keyboardDue_, &QTimer::timeout, this, [this] {
                if (holding_ && !isHeld())
                    lose();
            });
        }
        keyboardDue_->start();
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
        if (passiveFrame_ && !output.frame().contains(passiveFrame_->center()))
            return;
        output.surface = wl_compositor_create_surface(connection_->compositor());
        wl_surface_set_user_data(output.surface, &output);
        output.origin = passiveFrame_ ? passiveFrame_->topLeft() : output.frame().topLeft();
        if (passiveFrame_)
            makePassiveOverlay(output);
        else if (hasLayerShell_)
            makeOverlay(output);
        else
            makeFullscreenWindow(output);
        // Nobody types through a lock, and a session gone idle would blank or lock the
        // screen under it; an inhibitor counts while its surface is visible.
        if (idleInhibitManager_ && holding_)
            output.idleInhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(idleInhibitManager_,
                                                                              output.surface);
        if (connection_->viewporter())
            output.viewport = wp_viewporter_get_viewport(connection_->viewporter(), output.surface);
        wl_surface_commit(output.surface);
    }

    // Puts the output's surface on the overlay layer as `role`.
    void putOnLayer(Output& output, const char* role) {
        output.layer = std::make_unique<LayerSurface>(connection_->layerShell(), output.surface,
                                                      output.output(), role);
        output.layer->onConfigure = [this, &output](QSize size) { configure(output, size); };
        // The compositor took a cover away (its output is going): nothing to show there.
        output.layer->onClosed = [this, &output] { destroyCover(output); };
    }

    void makeOverlay(Output& output) {
        putOnLayer(output, "tidymote-cover");
        output.layer->coverOutput();
        // Any cover may end up with the keyboard, so each holds the desktop's shortcuts.
        if (inhibitManager_)
            output.inhibitor = zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(
                inhibitManager_, output.surface, connection_->seat()->seat());
    }

    void makePassiveOverlay(Output& output) {
        putOnLayer(output, "tidymote-notice");
        zwlr_layer_surface_v1* layer = output.layer->layer();
        zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP
                                                    | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        // Placed from the output's own corner, whatever panels claim along its edges.
        zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
        const QPoint at = output.origin - output.frame().topLeft();
        zwlr_layer_surface_v1_set_margin(layer, at.y(), 0, 0, at.x());
        zwlr_layer_surface_v1_set_size(layer, std::uint32_t(passiveFrame_->width()),
                                       std::uint32_t(passiveFrame_->height()));
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    }

    void makeFullscreenWindow(Output& output) {
        output.shellSurface = xdg_wm_base_get_xdg_surface(wmBase_, output.surface);
        xdg_surface_add_listener(output.shellSurface, &shellSurfaceListener, &output);
        output.toplevel = xdg_surface_get_toplevel(output.shellSurface);
        xdg_toplevel_add_listener(output.toplevel, &toplevelListener, &output);
        xdg_toplevel_set_app_id(output.toplevel, appId);
        xdg_toplevel_set_title(output.toplevel, "Tidymote");
        xdg_toplevel_set_fullscreen(output.toplevel, output.output());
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
            inhibitManager_, output.surface, connection_->seat()->seat());
        zwp_keyboard_shortcuts_inhibitor_v1_add_listener(output.inhibitor, &inhibitorListener, &output);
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
        output.layer.reset();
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
        output.toplevel = nullptr;
        output.shellSurface = nullptr;
        output.inhibiting = false;
        output.surface = nullptr;
        output.configured = false;
    }

    // The compositor configured the cover at `size`, acknowledged already.
    void configure(Output& output, QSize size) {
        // A toplevel left to choose its own size takes its output's.
        output.size = size.isEmpty() ? output.frame().size() : size;
        if (!passiveFrame_ && output.frame().width() > 0)
            output.ratio = double(output.size.width()) / output.frame().width();
        output.configured = true;
        paintCover(output);
        attachCard();
    }

    void paintCover(Output& output) {
        if (!output.configured || output.size.isEmpty())
            return;
        const QColor color = black_ ? QColor(Qt::black) : QColor(Qt::transparent);
        // A cover spans its output's pixels; a notice's overlay only its own.
        const QSize pixels = passiveFrame_ ? QSize() : output.pixelSize();
        if (!attachColor(connection_->shm(), output.surface, output.viewport, output.size, color, pixels))
            return;
        wl_region* input = wl_compositor_create_region(connection_->compositor());
        if (((mask_ & pointerMask()) && !hidden_) || passiveFrame_)
            wl_region_add(input, 0, 0, output.size.width(), output.size.height());
        wl_surface_set_input_region(output.surface, input);
        wl_region_destroy(input);
        // Set either way: a cover that turns clear (a switch, the end with keys down) must
        // not stay declared opaque, or the compositor keeps drawing it black.
        wl_region* opaque = wl_compositor_create_region(connection_->compositor());
        if (black_)
            wl_region_add(opaque, 0, 0, output.size.width(), output.size.height());
        wl_surface_set_opaque_region(output.surface, opaque);
        wl_region_destroy(opaque);
        wl_surface_commit(output.surface);
    }

    static std::uint64_t pointerMask() {
        std::uint64_t mask = 0;
        for (std::uint32_t type : {leftDown, leftUp, rightDown, rightUp, otherDown, otherUp, wheel})
            mask |= maskBit(type);
        return mask;
    }

    Output* outputFor(const QRect& frame) {
        for (Output& output : outputs_)
            if (output.configured && output.frame().contains(frame.center()))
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
        cardOn_ = output;
        // Centred where the layout has it: where the cover counts in other units than the
        // layout, the card keeps the size it is drawn at.
        const QPointF centre = output->toSurface(QRectF(*cardFrame_).center());
        cardView_->place(output->surface, (centre - QPointF(cardFrame_->width(), cardFrame_->height()) / 2).toPoint(),
                         output->scale());
    }

    void detachCard() {
        if (cardView_)
            cardView_->detach();
        cardOn_ = nullptr;
    }

    // Where the card is drawn; null until it is first placed.
    wl_surface* cardSurface() const { return cardView_ ? cardView_->surface() : nullptr; }

    void release() {
        if (!display())
            return;
        holding_ = false;
        awaiting_ = false;
        judge_ = nullptr;
        if (kept_->dispatching())
            releasePending_ = true;
        else
            releaseNow();
    }

    // Destroys everything this made on the connection, which stays open for the next lock.
    void releaseNow() {
        if (!display())
            return;
        holding_ = false;
        awaiting_ = false;
        judge_ = nullptr;
        releasePending_ = false;
        listening_ = false;
        delete permission_;
        permission_ = nullptr;
        cardView_.reset();
        cardOn_ = nullptr;
        focusProbe_.reset();
        if (card_)
            card_->hide();
        for (Output& output : outputs_)
            destroyCover(output);
        outputs_.clear();
        kept_->flush();
        kept_->remove(*this);
        kept_.reset();
        connection_ = nullptr;
        wmBase_ = nullptr;
        inhibitManager_ = nullptr;
        idleInhibitManager_ = nullptr;
    }

    // The output whose frame holds `global`.
    const Output* outputAt(QPointF global) const {
        for (const Output& output : outputs_)
            if (QRectF(output.frame()).contains(global))
                return &output;
        return nullptr;
    }

    // Where an event on `surface` at `local` is, in global coordinates.
    QPointF globalAt(wl_surface* surface, QPointF local) const {
        if (surface && surface == cardSurface() && cardFrame_)
            return QPointF(cardFrame_->topLeft()) + local;
        for (const Output& output : outputs_)
            if (output.surface == surface)
                return output.fromSurface(local);
        return local;
    }

    // Asks the judge, when the type is tapped; untapped events pass.
    bool passes(std::uint32_t type, QPointF at) {
        if (!(mask_ & maskBit(type)) || !judge_)
            return true;
        const EventTap::Callback judge = judge_;
        return judge({type, at, type == systemDefined ? std::optional<std::int16_t>(auxControlButtons)
                                                      : std::nullopt})
               == EventTap::Verdict::pass;
    }

    void key(std::uint32_t code, bool down) override {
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

    void pointerButton(std::uint32_t button, bool down) override {
        const std::uint32_t type = button == BTN_LEFT    ? (down ? leftDown : leftUp)
                                   : button == BTN_RIGHT ? (down ? rightDown : rightUp)
                                                         : (down ? otherDown : otherUp);
        const QPointF at = pointer_.value_or(QPointF());
        if (passes(type, at) && button == BTN_LEFT && pointerFocus_
            && pointerFocus_ == cardSurface())
            pressCard(at, down);
    }

    // A left press or release at `at` on the card, which the judge let pass, for the card's
    // widget there (a release for the one that took the press).
    void pressCard(QPointF at, bool down) {
        if (!card_)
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

    // Outputs as the compositor adds and removes them.
    void outputAdded(WaylandOutput& screen) override {
        Output& output = outputs_.emplace_back(this, screen);
        // An output plugged in during a lock is covered at once.
        makeCover(output);
    }
    void outputRemoved(WaylandOutput& screen) override {
        const auto output = std::find_if(outputs_.begin(), outputs_.end(),
                                         [&](const Output& known) { return known.screen == &screen; });
        if (output == outputs_.end())
            return;
        destroyCover(*output);
        outputs_.erase(output);
        attachCard();
    }

    // What the keyboard and the pointer say.
    void keyboardEntered(wl_surface* surface, std::span<const std::uint32_t> keys) override {
        if (surface && wl_surface_get_user_data(surface)) {
            keyboardFocus_ = surface;
            enteredSinceJudged_ = true;
        }
        // The keys already down when the focus came to us.
        keysDown_.clear();
        keysDown_.insert(keys.begin(), keys.end());
    }
    void keyboardLeft() override {
        keyboardFocus_ = nullptr;
        keysDown_.clear();
    }
    void pointerEntered(wl_surface* surface, QPointF at, std::uint32_t serial) override {
        connection_->seat()->hideCursor(serial);
        pointerFocus_ = surface;
        pointer_ = globalAt(surface, at);
        if (!std::exchange(pointerSeen_, true) && onActiveScreen)
            onActiveScreen();
    }
    void pointerLeft(wl_surface*) override { pointerFocus_ = nullptr; }
    void pointerMoved(QPointF at) override { pointer_ = globalAt(pointerFocus_, at); }
    void pointerScrolled() override { passes(wheel, pointer_.value_or(QPointF())); }

    // The first finger down is the left button, down and up where it is, so that the judge
    // and the card meet a tap as a click and a finger resting on Unlock as a held button;
    // meanwhile pointer() is where the finger is, so a finger that slides off Unlock ends
    // the hold as the pointer's drift does. Fingers that come while it is down only rest on
    // the covers. Touches reach us where clicks do: everywhere in the pointer locks, only on
    // the card in the keyboard lock.
    void touchDown(wl_surface* surface, std::int32_t id, QPointF at) override {
        if (finger_)
            return;
        const QPointF global = globalAt(surface, at);
        const bool onCard = surface && surface == cardSurface();
        finger_ = Finger{id, surface, global, onCard};
        if (passes(leftDown, global) && onCard)
            pressCard(global, true);
    }
    void touchMoved(std::int32_t id, QPointF at) override {
        if (finger_ && finger_->id == id)
            finger_->at = globalAt(finger_->surface, at);
    }
    void touchUp(std::int32_t id) override {
        if (!finger_ || finger_->id != id)
            return;
        const Finger finger = *std::exchange(finger_, std::nullopt);
        if (passes(leftUp, finger.at) && finger.onCard)
            pressCard(finger.at, false);
    }
    // No click: the judge hears the button go up, which ends a hold, and the card's pressed
    // widget sees it go up away from itself, as when the pointer is dragged off a button
    // before it is let go.
    void touchCancelled() override {
        if (!finger_)
            return;
        const Finger finger = *std::exchange(finger_, std::nullopt);
        passes(leftUp, finger.at);
        QWidget* target = pressed_.data();
        pressed_ = nullptr;
        if (!finger.onCard || !target || !card_)
            return;
        const QPoint away(-1, -1);
        const QPointF global = QPointF(cardFrame_->topLeft()) + QPointF(target->mapTo(card_, away));
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(away), global, global, Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }

    // The C callbacks of the shell's protocols, each handing over to the surface.
    static void shellSurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial) {
        auto* output = static_cast<Output*>(data);
        xdg_surface_ack_configure(output->shellSurface, serial);
        output->owner->configure(*output, output->pendingSize);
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

    static constexpr xdg_surface_listener shellSurfaceListener{shellSurfaceConfigure};
    static constexpr xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, nullptr,
                                                            nullptr};
    static constexpr zwp_keyboard_shortcuts_inhibitor_v1_listener inhibitorListener{inhibitorActive,
                                                                                   inhibitorInactive};

    // Held from connect() until the release; connection_ is its, meanwhile.
    std::shared_ptr<KeptConnection> kept_;
    const WaylandConnection* connection_ = nullptr;
    // Whether the compositor has a layer shell, answered also once this is released.
    bool hasLayerShell_ = false;
    // The connection's globals, meanwhile.
    xdg_wm_base* wmBase_ = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* inhibitManager_ = nullptr;
    zwp_idle_inhibit_manager_v1* idleInhibitManager_ = nullptr;
    // Whether what the compositor says is heard as it comes (see listen()).
    bool listening_ = false;
    // A list: the protocol callbacks hold on to each output's address.
    std::list<Output> outputs_;

    std::uint64_t mask_ = 0;
    EventTap::Callback judge_;
    bool holding_ = false;
    InputRefusal refusal_ = InputRefusal::unavailable;
    // Let go inside a dispatch (see dispatched()).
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
    // When the keyboard last left every cover, within fightWindow.
    std::deque<std::chrono::steady_clock::time_point> keyboardLeaves_;
    // Whether a cover had the keyboard after the last batch, and whether one has had it
    // since, however briefly.
    bool heldWhenJudged_ = true;
    bool enteredSinceJudged_ = false;
    // Runs while the keyboard is asked back (see takeKeyboardBack).
    QTimer* keyboardDue_ = nullptr;
    std::set<std::uint32_t> keysDown_;
    wl_surface* pointerFocus_ = nullptr;
    std::optional<QPointF> pointer_;
    // Whether the pointer has come over one of our surfaces yet.
    bool pointerSeen_ = false;
    // Finds the output the compositor counts as focused, until it has.
    std::unique_ptr<FocusedOutputProbe> focusProbe_;
    wl_output* focusedOutput_ = nullptr;
    // The finger that acts as the left button (see touchDown), while it is down: the
    // surface it came down on, which its moves are relative to, where it is in global
    // coordinates, and whether that surface is the card.
    struct Finger {
        std::int32_t id;
        wl_surface* surface;
        QPointF at;
        bool onCard;
    };
    std::optional<Finger> finger_;

    QPointer<QWidget> card_;
    std::optional<QRect> cardFrame_;
    std::unique_ptr<WidgetSubsurface> cardView_;
    Output* cardOn_ = nullptr;
    QPointer<QWidget> pressed_;
};

} // namespace

std::unique_ptr<LockSurface> createWaylandLockSurface() {
    auto surface = std::make_unique<WaylandLockSurface>();
    if (!surface->connect())
        return nullptr;
    return surface;
}

bool waylandCanHoldLocks() {
    const std::shared_ptr<KeptConnection> kept = KeptConnection::get();
    return kept && canHoldLocks(*kept);
}

bool waylandHoldsKeyboardAlone() {
    const std::shared_ptr<KeptConnection> kept = KeptConnection::get();
    return kept && canHoldLocks(*kept) && kept->wayland().layerShell();
}

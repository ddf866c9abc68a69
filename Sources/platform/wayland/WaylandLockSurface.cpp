// The lock surface where a Wayland compositor owns the input: whoever owns the covering
// surfaces gets the keys. On a connection of our own to the compositor (not Qt's, which may
// not even be a Wayland one), kept open between locks (see KeptConnection), it puts one
// overlay layer-shell cover on every output, with
// exclusive keyboard interactivity and a shortcuts inhibitor, so that every key, desktop
// shortcuts included, comes here. Where the compositor offers it, each cover also keeps the
// session from going idle while it shows. In the keyboard-only lock the covers take no pointer
// input, so clicks reach other apps; in the pointer locks they take it all.
//
// The covers themselves are WaylandCovers'; this holds the lock with them: whether the
// keyboard is ours, what the seat's devices do over them, and the card.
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
#include "KeyboardHold.h"
#include "WaylandCovers.h"
#include "WidgetSubsurface.h"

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
#include <memory>
#include <set>
#include <utility>

namespace {

constexpr auto keyboardPatience = std::chrono::milliseconds(1000);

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

// Whether the compositor on `kept` offers what a lock needs: covers of its layer shell, or
// fullscreen toplevels whose shortcuts can be inhibited.
bool canHoldLocks(const KeptConnection& kept) {
    return kept.wayland().hasEssentials()
           && (kept.wayland().layerShell() || (kept.wmBase() && kept.shortcutsInhibitManager()));
}

using Output = WaylandCovers::Output;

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
        hasLayerShell_ = connection().layerShell() != nullptr;
        kept_->add(*this);
        return true;
    }

    // Whether the keyboard alone can be locked: only covers of the layer shell can let the
    // pointer through to other apps while they keep the keys.
    bool holdsKeyboardAlone() const override { return hasLayerShell_; }

    InputRefusal refusal() const override { return refusal_; }

    // Once: a lock that changes what it holds changes it through its tap (see setMask).
    std::unique_ptr<EventTap> holdInput(std::uint64_t mask, EventTap::Callback judge) override {
        refusal_ = InputRefusal::unavailable;
        if (!display() || kept_->outputs().empty() || holding_ || covers_)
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
            focusProbe_ = std::make_unique<FocusedOutputProbe>(connection(), [this](wl_output* found) {
                focusedOutput_ = found;
                if (!pointerSeen_ && onActiveScreen)
                    onActiveScreen();
            });
        }
        makeCovers(std::nullopt);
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
        if (!display() || !hasLayerShell_ || holding_ || covers_)
            return false;
        passiveFrame_ = frame;
        makeCovers(frame);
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
            cardView_ = std::make_unique<WidgetSubsurface>(connection());
        cardView_->setWidget(card_);
        if (cardFrame_)
            card_->move(cardFrame_->topLeft());
        card_->show();
        paintCovers();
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
        if (covers_ && black_)
            for (const Output& output : covers_->outputs())
                if (output.surface)
                    covers.push_back({output.frame(), quintptr(output.surface)});
        return covers;
    }

    // A finger down stands in for the pointer: held on Unlock, it is what the hold follows.
    std::optional<QPointF> pointer() const override {
        return finger_ ? std::optional<QPointF>(finger_->at) : pointer_;
    }

    double cardScale(const QRect& screen) const override {
        const Output* output = covers_ ? covers_->outputAt(QRectF(screen).center()) : nullptr;
        return output && output->ratio > 0 ? 1 / output->ratio : 1;
    }

    // The pointer's output once it has come over a cover; before that the output the
    // compositor counts as focused. (Which cover gets the keyboard says nothing: every one
    // asks for it, and compositors pick one of their own.)
    std::optional<QRect> activeScreen() const override {
        if (!covers_)
            return std::nullopt;
        const Output* output = nullptr;
        if (pointerSeen_) {
            output = covers_->outputAt(*pointer_);
        } else {
            for (const Output& known : covers_->outputs())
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
        paintCovers();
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
        paintCovers();
        kept_->flush();
        return true;
    }

    // Null before the connection is taken and once this is released.
    wl_display* display() const { return kept_ ? kept_->display() : nullptr; }
    // Only while the connection is held.
    const WaylandConnection& connection() const { return kept_->wayland(); }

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
        return surface == cardSurface() || (covers_ && covers_->find(surface));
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
    void judgeKeyboard() {
        switch (keyboard_.judge(isHeld(), KeyboardHold::Clock::now())) {
        case KeyboardHold::Verdict::held:
            if (keyboardDue_)
                keyboardDue_->stop();
            return;
        case KeyboardHold::Verdict::away:
            return;
        case KeyboardHold::Verdict::askBack:
            takeKeyboardBack();
            return;
        case KeyboardHold::Verdict::fought:
            Log::debug([] {
                return "the keyboard left the lock's covers " + std::to_string(KeyboardHold::leavesAllowed + 1)
                       + " times within a second: another program is fighting for it";
            });
            lose();
            return;
        }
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
        covers_->askKeyboardBack();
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
        return holdsKeyboardAlone() || (covers_ && covers_->inhibits(keyboardFocus_));
    }

    void lose() {
        if (!holding_)
            return;
        holding_ = false;
        awaiting_ = false;
        if (onLost)
            onLost();
    }

    // The covers of a lock, or with `notice`, the notice's one overlay.
    void makeCovers(std::optional<QRect> notice) {
        covers_ = std::make_unique<WaylandCovers>(*kept_, notice);
        covers_->onConfigured = [this](Output&) { attachCard(); };
        covers_->onUncovering = [this](Output& output) {
            if (cardOn_ == &output)
                detachCard();
            if (keyboardFocus_ == output.surface)
                keyboardFocus_ = nullptr;
            if (pointerFocus_ == output.surface)
                pointerFocus_ = nullptr;
        };
        covers_->paint(look());
        // Nobody types through a lock, and a session gone idle would blank or lock the
        // screen under it.
        covers_->coverAll(holding_);
    }

    WaylandCovers::Look look() const {
        return {black_, (mask_ & pointerMask()) && !hidden_};
    }

    void paintCovers() {
        if (covers_)
            covers_->paint(look());
    }

    static std::uint64_t pointerMask() {
        std::uint64_t mask = 0;
        for (std::uint32_t type : {leftDown, leftUp, rightDown, rightUp, otherDown, otherUp, wheel})
            mask |= maskBit(type);
        return mask;
    }

    // Puts the card's subsurface on the cover of the output its frame is on.
    void attachCard() {
        if (!card_ || !cardFrame_ || !covers_ || hidden_)
            return;
        Output* output = covers_->outputFor(*cardFrame_);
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
        if (!kept_->dispatching()) {
            releaseNow();
            return;
        }
        // Meanwhile nothing is held or judged.
        holding_ = false;
        awaiting_ = false;
        judge_ = nullptr;
        releasePending_ = true;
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
        covers_.reset();
        kept_->flush();
        kept_->remove(*this);
        kept_.reset();
    }

    // Where an event on `surface` at `local` is, in global coordinates.
    QPointF globalAt(wl_surface* surface, QPointF local) const {
        if (surface && surface == cardSurface() && cardFrame_)
            return QPointF(cardFrame_->topLeft()) + local;
        if (const Output* output = covers_ ? covers_->find(surface) : nullptr)
            return output->fromSurface(local);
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
        // An output plugged in during a lock is covered at once.
        if (covers_)
            covers_->outputAdded(screen, holding_ || passiveFrame_, holding_);
    }
    void outputRemoved(WaylandOutput& screen) override {
        if (covers_ && covers_->outputRemoved(screen))
            attachCard();
    }

    // What the keyboard and the pointer say.
    void keyboardEntered(wl_surface* surface, std::span<const std::uint32_t> keys) override {
        if (covers_ && covers_->find(surface)) {
            keyboardFocus_ = surface;
            keyboard_.entered();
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
        connection().seat()->hideCursor(serial);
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

    // Held from connect() until the release.
    std::shared_ptr<KeptConnection> kept_;
    // Whether the compositor has a layer shell, answered also once this is released.
    bool hasLayerShell_ = false;
    // Whether what the compositor says is heard as it comes (see listen()).
    bool listening_ = false;
    // From the lock's start or the notice's to the release.
    std::unique_ptr<WaylandCovers> covers_;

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
    bool black_ = false;
    // The lock has ended; the covers stay only while keys are down.
    bool hidden_ = false;
    // Where the panel shown without holding anything is (see showPassive).
    std::optional<QRect> passiveFrame_;
    wl_surface* keyboardFocus_ = nullptr;
    KeyboardHold keyboard_;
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

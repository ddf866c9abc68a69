// The lock surface on GNOME Shell with Tidymote's extension running. The keyboard lock is
// the shell's own (see ShellKeyboardLock): no window gets a key while the pointer stays
// free for every app, and the shell draws the card, from the card widget's texts, above
// every window. The locks that take the pointer too are the Wayland covers' (see
// WaylandLockSurface), as where the extension is missing.
//
// A switch between the two hands over with nothing let go in between: to the covers once
// they hold (meanwhile the shell keeps the keys), from the covers once the shell holds
// (meanwhile they keep the keys and the pointer).
//
// The keyboard lock is held once the shell says so: until then the surface awaits the
// desktop, as covers do while GNOME asks the user about them.
#include "InputEvents.h"
#include "LockSurfaceBackends.h"
#include "ShellKeyboardLock.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// Any button or wheel kind marks a lock that holds the pointer.
constexpr std::uint64_t pointerMask = InputEvents::mask(InputEvents::buttonTypes);

// Lets `doomed` go on a later turn of the event loop: it may be inside its own event
// handling now.
template <typename T>
void letGoLater(std::unique_ptr<T> doomed) {
    if (doomed)
        QTimer::singleShot(0, [gone = std::shared_ptr<T>(std::move(doomed))] {});
}

class GnomeShellLockSurface final : public QObject, public LockSurface {
public:
    ~GnomeShellLockSurface() override {
        coversTap_.reset();
        if (keys_)
            retireKeys();
    }

    std::unique_ptr<EventTap> holdInput(std::uint64_t mask, EventTap::Callback judge) override {
        refusal_ = InputRefusal::unavailable;
        if (holding_)
            return nullptr;
        judge_ = std::move(judge);
        if (mask & pointerMask) {
            if (!holdWithCovers(mask, false))
                return nullptr;
        } else {
            holdWithShell();
        }
        mask_ = mask;
        holding_ = true;
        return std::make_unique<Tap>(this);
    }

    InputRefusal refusal() const override { return refusal_; }
    bool holdsKeyboardAlone() const override { return true; }

    bool awaitsPermission() const override {
        if (coversTap_)
            return covers_->awaitsPermission();
        return keys_ && !keys_->isHeld();
    }

    void show(QWidget* card, bool blackout, bool keepOnTop) override {
        card_ = card;
        hidden_ = false;
        if (shellHolds())
            drawCard();
        else if (coversTap_)
            covers_->show(card, blackout, keepOnTop);
    }

    void placeCard(const QRect& frame) override {
        if (coversTap_)
            covers_->placeCard(frame);
    }

    void raiseCard() override {
        if (coversTap_)
            covers_->raiseCard();
    }

    void coverNewScreens() override {
        if (coversTap_)
            covers_->coverNewScreens();
    }

    std::vector<Cover> covers() const override {
        return coversTap_ ? covers_->covers() : std::vector<Cover>();
    }

    void hideWindows() override {
        hidden_ = true;
        forgetCard();
        if (keys_)
            keys_->hideCard();
        if (coversTap_)
            covers_->hideWindows();
    }

    // GNOME's compositor has no surface that shows without taking the keyboard.
    bool showPassive(QWidget*, const QRect&) override { return false; }

    bool showsCardAsWindow() const override { return false; }

    std::optional<QPointF> pointer() const override {
        return coversTap_ ? covers_->pointer() : std::nullopt;
    }

    double cardScale(const QRect& screen) const override {
        return coversTap_ ? covers_->cardScale(screen) : 1;
    }

    std::optional<QRect> activeScreen() const override {
        return coversTap_ ? covers_->activeScreen() : std::nullopt;
    }

    std::optional<DrawnFrames> drawnCard() const override {
        if (!shellHolds() || hidden_ || !drawn_)
            return std::nullopt;
        return placed_.value_or(DrawnFrames());
    }

private:
    class Tap final : public EventTap {
    public:
        explicit Tap(GnomeShellLockSurface* surface) : surface_(surface) {}
        ~Tap() override {
            if (surface_)
                surface_->release();
        }
        void setEnabled(bool) override {}
        bool isEnabled() const override { return surface_ && surface_->holding_; }
        // The shell tells presses only, so keys down are known only where the covers hold.
        bool keysDown() const override { return surface_ && surface_->coversTap_ && surface_->coversTap_->keysDown(); }
        void recheck() override {
            if (!surface_)
                return;
            if (surface_->keys_)
                surface_->keys_->renew();
            if (surface_->coversTap_)
                surface_->coversTap_->recheck();
        }
        bool setMask(std::uint64_t mask) override { return surface_ && surface_->changeMask(mask); }

    private:
        QPointer<GnomeShellLockSurface> surface_;
    };

    // The keyboard lock is the shell's, and it has said yes.
    bool shellHolds() const { return keys_ && keys_->isHeld() && !coversTap_; }

    bool changeMask(std::uint64_t mask) {
        if (!holding_)
            return false;
        const bool pointer = mask & pointerMask;
        if (pointer && coversTap_ && !keys_) {
            if (!coversTap_->setMask(mask)) {
                refusal_ = covers_->refusal();
                return false;
            }
        } else if (pointer) {
            if (!holdWithCovers(mask, true))
                return false;
            forgetCard();
            retireKeys();
        } else if (!keys_) {
            // Once the shell holds, the covers go (see shellHeld).
            holdWithShell();
        }
        mask_ = mask;
        return true;
    }

    void holdWithShell() {
        keys_ = std::make_unique<ShellKeyboardLock>();
        keysSeen_ = 0;
        shellSaidYes_ = false;
        placed_.reset();
        keys_->onHeld = [this] { shellHeld(); };
        keys_->onLost = [this](const QString&) { shellLost(); };
        keys_->onKeys = [this](quint32 count) {
            // Every press counts, also those the shell told of together.
            while (keysSeen_ < count) {
                ++keysSeen_;
                if (judge_)
                    judge_({InputEvents::keyDown, QPointF(), std::nullopt});
            }
        };
        keys_->onButton = [this](const QString& button) {
            if (!card_ || !drawn_ || !shellHolds())
                return;
            if (button == QLatin1String("unlock"))
                drawn_->clickUnlock();
            else if (button == QLatin1String("addTime"))
                drawn_->clickAddTime();
        };
        keys_->onCardPlaced = [this](const QRect& card, const QRect& unlock, const QRect& addTime) {
            placed_ = DrawnFrames{card, unlock, addTime};
        };
    }

    void shellHeld() {
        shellSaidYes_ = true;
        if (!coversTap_) {
            if (onHeld)
                onHeld();
            return;
        }
        // A switch from the covers: the shell holds the keys now, so they may go.
        coversTap_.reset();
        letGoLater(std::move(covers_));
        if (card_ && !hidden_)
            drawCard();
    }

    void shellLost() {
        // The shell never said yes, would not take over from the covers, or let go.
        if (!shellSaidYes_ && !coversTap_)
            refusal_ = keys_->refusedBusy() ? InputRefusal::keyboardInUse : InputRefusal::keyboardAlone;
        if (holding_ && onLost)
            onLost();
    }

    // True when the covers hold; in a switch, only covers that hold at once will do (GNOME
    // asking the user about them would wait behind the shell's lock of the keys).
    bool holdWithCovers(std::uint64_t mask, bool switching) {
        std::unique_ptr<LockSurface> covers = createWaylandLockSurface();
        if (!covers) {
            refusal_ = InputRefusal::unavailable;
            return false;
        }
        covers->onLost = [this] {
            if (coversTap_ && onLost)
                onLost();
        };
        covers->onHeld = [this] {
            if (onHeld)
                onHeld();
        };
        covers->onActiveScreen = [this] {
            if (onActiveScreen)
                onActiveScreen();
        };
        std::unique_ptr<EventTap> tap = covers->holdInput(mask, judge_);
        if (!tap || (switching && covers->awaitsPermission())) {
            refusal_ = tap ? InputRefusal::unavailable : covers->refusal();
            tap.reset();
            letGoLater(std::move(covers));
            return false;
        }
        covers_ = std::move(covers);
        coversTap_ = std::move(tap);
        return true;
    }

    // The card as the shell draws it, kept to what the card widget says.
    void drawCard() {
        drawn_ = dynamic_cast<DrawnCard*>(card_.data());
        if (!drawn_)
            return;
        sent_ = DrawnCard::Texts();
        drawn_->onTextsChanged = [this] { sendTexts(); };
        sendTexts(true);
    }

    // What changed since the last texts sent; everything the first time.
    void sendTexts(bool all = false) {
        if (!card_ || !drawn_ || !shellHolds() || hidden_)
            return;
        const DrawnCard::Texts now = drawn_->texts();
        QMap<QString, QString> changed;
        const auto note = [&](const char* key, const QString& was, const QString& is) {
            if (all || was != is)
                changed.insert(QString::fromLatin1(key), is);
        };
        note("headline", sent_.headline, now.headline);
        note("hint", sent_.hint, now.hint);
        note("countdown", sent_.countdown, now.countdown);
        note("caught", sent_.caught, now.caught);
        note("unlock", sent_.unlock, now.unlock);
        note("addTime", sent_.addTime, now.addTime);
        sent_ = now;
        if (!changed.isEmpty())
            keys_->showCard(changed);
    }

    void forgetCard() {
        if (card_ && drawn_)
            drawn_->onTextsChanged = nullptr;
        drawn_ = nullptr;
    }

    // The shell's lock goes, on a later turn: a click on its card may be what ends it, and
    // that comes from inside its own handling.
    void retireKeys() {
        keys_->onHeld = nullptr;
        keys_->onLost = nullptr;
        keys_->onKeys = nullptr;
        keys_->onButton = nullptr;
        keys_->onCardPlaced = nullptr;
        keys_.release()->deleteLater();
        placed_.reset();
    }

    void release() {
        holding_ = false;
        judge_ = nullptr;
        forgetCard();
        if (keys_)
            retireKeys();
        // The covers let go now; what is left of them goes with this surface.
        coversTap_.reset();
    }

    bool holding_ = false;
    std::uint64_t mask_ = 0;
    EventTap::Callback judge_;
    InputRefusal refusal_ = InputRefusal::unavailable;

    std::unique_ptr<ShellKeyboardLock> keys_;
    quint32 keysSeen_ = 0;
    bool shellSaidYes_ = false;
    std::unique_ptr<LockSurface> covers_;
    std::unique_ptr<EventTap> coversTap_;

    QPointer<QWidget> card_;
    bool hidden_ = false;
    DrawnCard* drawn_ = nullptr;
    DrawnCard::Texts sent_;
    std::optional<DrawnFrames> placed_;
};

} // namespace

std::unique_ptr<LockSurface> createGnomeShellLockSurface() {
    return std::make_unique<GnomeShellLockSurface>();
}

// The lock surface on X11: the keyboard (and pointer) grab of X11EventTap, with Qt
// top-level windows that bypass the window manager: one black cover per screen in the
// screen mode, shown first, and the card after them, so that it stacks above. The X
// server's own screen saver is suspended meanwhile.
#include "LockSurfaceBackends.h"

#include "BlackoutPool.h"
#include "BlackoutWindow.h"
#include "StackingGuard.h"
#include "WindowSystem.h"
#include "Xcb.h"

#include <xcb/screensaver.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// Nobody types through a lock, so the server would count it as idle and blank the screens
// under the card. A suspension belongs to the client that asked and is counted, so each
// lock's resume undoes only its own, and a process that dies gives its suspension back.
// The extension is asked for when a surface is made and its answer read when the windows
// show, so that taking the input waits for no round trip of it.
void askForScreenSaver() {
    if (xcb_connection_t* c = Xcb::connection())
        xcb_prefetch_extension_data(c, &xcb_screensaver_id);
}

bool suspendScreenSaver(bool suspend) {
    xcb_connection_t* c = Xcb::connection();
    if (!c)
        return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return false;
    xcb_screensaver_suspend(c, suspend ? 1 : 0);
    xcb_flush(c);
    return true;
}

class X11LockSurface final : public LockSurface {
public:
    X11LockSurface(EventTapFactory makeTap, std::shared_ptr<BlackoutPool> blackoutPool)
        : makeTap_(std::move(makeTap)), blackoutPool_(std::move(blackoutPool)) {
        askForScreenSaver();
    }

    ~X11LockSurface() override {
        hideWindows();
        if (screenSaverSuspended_)
            suspendScreenSaver(false);
    }

    // The grab is the tap's: it outlives these windows as long as the tap lives.
    void hideWindows() override {
        stackingGuard_.reset();
        if (card_)
            card_->hide();
        card_ = nullptr;
        uncover();
        WindowSystem::flush();
    }

    // A new grab for every hold: the X server hands a grab over within one client without
    // a gap, so the tap of a lock that switches modes goes only after the new one holds.
    std::unique_ptr<EventTap> holdInput(std::uint64_t mask, EventTap::Callback judge) override {
        std::unique_ptr<EventTap> tap = makeTap_ ? makeTap_(mask, std::move(judge)) : nullptr;
        if (!tap)
            refusal_ = lastSystemEventTapRefusal();
        return tap;
    }

    InputRefusal refusal() const override { return refusal_; }

    void show(QWidget* card, bool blackout, bool keepOnTop) override {
        if (!screenSaverSuspended_)
            screenSaverSuspended_ = suspendScreenSaver(true);
        card_ = card;
        if (!blackout)
            uncover();
        blackout_ = blackout;
        if (blackout_)
            coverNewScreens();
        if (cardFrame_)
            card_->move(cardFrame_->topLeft());
        card_->show();
        card_->raise();
        if (!keepOnTop)
            stackingGuard_.reset();
        else if (!stackingGuard_)
            stackingGuard_ = createStackingGuard([this] { return windowsOnTop(); });
        WindowSystem::flush();
    }

    // A window that bypasses the window manager and never takes focus, like the card.
    bool showPassive(QWidget* panel, const QRect& frame) override {
        card_ = panel;
        cardFrame_ = frame;
        panel->move(frame.topLeft());
        panel->show();
        panel->raise();
        WindowSystem::flush();
        return true;
    }

    void placeCard(const QRect& frame) override {
        cardFrame_ = frame;
        if (card_)
            card_->move(frame.topLeft());
        WindowSystem::flush();
    }

    void raiseCard() override {
        if (card_)
            card_->raise();
        WindowSystem::flush();
    }

    void coverNewScreens() override {
        if (!blackout_)
            return;
        bool added = false;
        for (QScreen* screen : QGuiApplication::screens()) {
            const bool covered = std::any_of(blackouts_.begin(), blackouts_.end(),
                                             [&](const BlackoutWindow* b) { return b->geometry() == screen->geometry(); });
            if (covered)
                continue;
            blackouts_.push_back(blackoutPool_->take(*screen));
            blackouts_.back()->show();
            added = true;
        }
        // A window mapped later would stack above the card: lift the card over new covers.
        if (added && card_ && card_->isVisible())
            card_->raise();
        WindowSystem::flush();
    }

    std::vector<Cover> covers() const override {
        std::vector<Cover> covers;
        for (const BlackoutWindow* blackout : blackouts_)
            covers.push_back({blackout->geometry(), blackout->winId()});
        return covers;
    }

private:
    void uncover() {
        blackout_ = false;
        for (BlackoutWindow* blackout : blackouts_)
            blackoutPool_->giveBack(blackout);
        blackouts_.clear();
    }

    std::vector<quintptr> windowsOnTop() const {
        std::vector<quintptr> windows;
        for (const BlackoutWindow* blackout : blackouts_)
            windows.push_back(blackout->winId());
        if (card_)
            windows.push_back(card_->winId());
        return windows;
    }

    const EventTapFactory makeTap_;
    QPointer<QWidget> card_;
    std::optional<QRect> cardFrame_;
    bool blackout_ = false;
    const std::shared_ptr<BlackoutPool> blackoutPool_;
    std::vector<BlackoutWindow*> blackouts_;
    std::unique_ptr<StackingGuard> stackingGuard_;
    bool screenSaverSuspended_ = false;
    InputRefusal refusal_ = InputRefusal::unavailable;
};

} // namespace

std::unique_ptr<LockSurface> createX11LockSurface(EventTapFactory makeTap,
                                                  std::shared_ptr<BlackoutPool> blackoutPool) {
    if (!blackoutPool)
        blackoutPool = std::make_shared<BlackoutPool>();
    return std::make_unique<X11LockSurface>(std::move(makeTap), std::move(blackoutPool));
}

std::function<std::unique_ptr<LockSurface>()> x11LockSurfaces(EventTapFactory makeTap) {
    // Made with the first surface: a process that never locks the screen has no windows.
    return [makeTap = std::move(makeTap), pool = std::shared_ptr<BlackoutPool>()]() mutable {
        if (!pool)
            pool = std::make_shared<BlackoutPool>();
        return createX11LockSurface(makeTap, pool);
    };
}

#pragma once

#include "FakeEventTap.h"
#include "InputBlocker.h"
#include "LockGuardian.h"
#include "LockSurface.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A desktop without a window system behind it, for driving the lock controller: lock
// surfaces that hold input through fake taps and behave as each kind of desktop's do, a
// guardian and session inhibitors that only record what they are told, and what the
// surfaces did. Everything on a clock the test sets.
//
//     FakeDesktop desktop(FakeDesktop::Kind::sway);
//     LockController controller(desktop.services());
//     controller.lock(LockMode::screen);
//     QVERIFY(desktop.guardian->armed);
class FakeDesktop {
public:
    // How the surfaces behave. x11: every hold is a new grab, handed over without a gap.
    // sway: the covers change what they hold in place, and covers made while ours hold
    // the keyboard never get it. gnome: as sway, but the keyboard cannot be held without
    // the pointer, and a surface may first ask the user.
    enum class Kind { x11, sway, gnome };

    class Surface;

    class Guardian final : public LockGuardian {
    public:
        explicit Guardian(const double& now) : now_(now) {}
        bool guard(double secondsLeft) override {
            armed = true;
            until = now_ + secondsLeft;
            lastSign = now_;
            return true;
        }
        void heartbeat() override { lastSign = now_; }
        void release() override { armed = false; }

        bool armed = false;
        // The moment the input must be let go by, and the last sign of life.
        double until = 0;
        double lastSign = 0;

    private:
        const double& now_;
    };

    explicit FakeDesktop(Kind kind) : kind(kind), guardian(std::make_shared<Guardian>(now)) {
        taps.changesInPlace = kind != Kind::x11;
    }

    const Kind kind;
    double now = 1000;
    QPointF pointer;
    FakeEventTaps taps;
    const std::shared_ptr<Guardian> guardian;
    // Session inhibitors held now.
    int inhibitors = 0;
    // The next hold is refused for this reason.
    std::optional<InputRefusal> refuseNext;
    // The next surface asks the user before it holds anything.
    bool asksNext = false;
    // Surfaces that exist, oldest first.
    std::vector<Surface*> surfaces;
    // A surface was destroyed while it was handling its own events.
    bool destroyedInItsOwnHandling = false;
    // What the desktop's notifications said, one line each.
    QStringList notifications;

    // A lock controller's services on this desktop.
    template <typename Services>
    Services services() {
        Services services;
        services.clock = [this] { return now; };
        services.pointer = [this] { return pointer; };
        services.makeSurface = [this]() -> std::unique_ptr<LockSurface> {
            return std::make_unique<Surface>(*this);
        };
        services.guardian = guardian;
        services.notify = [this](const QString& summary, const QString& body) {
            notifications.append(summary + QLatin1String(": ") + body);
        };
        services.holdSession = [this]() -> std::shared_ptr<void> {
            ++inhibitors;
            return {new int(0), [this](void* held) {
                        delete static_cast<int*>(held);
                        --inhibitors;
                    }};
        };
        return services;
    }

    // The newest surface that holds input or may come to; notices' surfaces never do.
    Surface* newest() const {
        for (auto it = surfaces.rbegin(); it != surfaces.rend(); ++it)
            if (!(*it)->passive)
                return *it;
        return nullptr;
    }

    class Surface final : public LockSurface {
    public:
        explicit Surface(FakeDesktop& desktop) : desktop_(desktop) { desktop_.surfaces.push_back(this); }
        ~Surface() override {
            if (handling_ > 0)
                desktop_.destroyedInItsOwnHandling = true;
            if (card_)
                card_->hide();
            std::erase(desktop_.surfaces, this);
        }

        std::unique_ptr<EventTap> holdInput(std::uint64_t mask, EventTap::Callback judge) override {
            const bool pointer = mask & InputEvents::maskBit(InputEvents::leftMouseDown);
            std::optional<InputRefusal> refused = std::exchange(desktop_.refuseNext, std::nullopt);
            if (!refused && desktop_.kind == Kind::gnome && !pointer)
                refused = InputRefusal::keyboardAlone;
            // Covers made while ours hold the keyboard exclusively never get it.
            if (!refused && desktop_.kind != Kind::x11 && desktop_.taps.liveCount() > 0)
                refused = InputRefusal::keyboardInUse;
            if (refused) {
                refusal_ = *refused;
                return nullptr;
            }
            asking = std::exchange(desktop_.asksNext, false);
            return desktop_.taps.factory()(mask, std::move(judge));
        }
        InputRefusal refusal() const override { return refusal_; }
        bool holdsKeyboardAlone() const override { return desktop_.kind != Kind::gnome; }
        bool awaitsPermission() const override { return asking; }

        void show(QWidget* card, bool blackout, bool) override {
            card_ = card;
            black = blackout;
            card_->show();
        }
        // Where a surface can show nothing but a whole window (GNOME's), none.
        bool showPassive(QWidget* panel, const QRect& frame) override {
            passive = true;
            if (desktop_.kind == Kind::gnome)
                return false;
            card_ = panel;
            frame_ = frame;
            panel->move(frame.topLeft());
            panel->show();
            return true;
        }
        void placeCard(const QRect& frame) override { frame_ = frame; }
        void raiseCard() override {}
        void coverNewScreens() override {}
        std::vector<Cover> covers() const override {
            return black ? std::vector<Cover>{{frame_, 1}} : std::vector<Cover>{};
        }
        void hideWindows() override {
            if (card_)
                card_->hide();
            card_ = nullptr;
            black = false;
        }

        // Runs `event` as the surface's own event handling does: the owner may end the
        // lock from inside it, but must not destroy the surface there. False when the
        // surface is gone afterwards, as it may legitimately be once it returned.
        bool handle(const std::function<void()>& event) {
            FakeDesktop& desktop = desktop_;
            ++handling_;
            event();
            const bool alive = std::find(desktop.surfaces.begin(), desktop.surfaces.end(), this)
                               != desktop.surfaces.end();
            if (alive)
                --handling_;
            return alive;
        }
        // The desktop's answer, or the input taken away, reported as a surface does.
        void answer(bool yes) {
            asking = false;
            handle([this, yes] {
                if (yes && onHeld)
                    onHeld();
                if (!yes && onLost)
                    onLost();
            });
        }

        bool asking = false;
        bool black = false;
        // It shows a notice and holds nothing.
        bool passive = false;

    private:
        FakeDesktop& desktop_;
        QPointer<QWidget> card_;
        QRect frame_{0, 0, 380, 280};
        InputRefusal refusal_ = InputRefusal::unavailable;
        int handling_ = 0;
    };
};

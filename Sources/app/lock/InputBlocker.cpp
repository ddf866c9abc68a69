#include "InputBlocker.h"

#include "Log.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Half-open, like the platform's point-in-rectangle test: a rectangle of no width or no
// height contains nothing.
bool contains(const QRectF& rect, QPointF point) {
    const QRectF r = rect.normalized();
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top()
           && point.y() < r.bottom();
}

template <std::size_t N>
bool isIn(const std::array<std::uint32_t, N>& types, std::uint32_t type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

InputBlocker::InputBlocker(EventTapFactory makeTap) : makeTap_(std::move(makeTap)) {}

// The tap's callback points back at this blocker, so the tap must not outlive it.
InputBlocker::~InputBlocker() { stop(); }

std::uint64_t InputBlocker::eventMask(LockMode mode) {
    std::uint64_t mask = InputEvents::mask(InputEvents::keyTypes);
    if (mode.blocksPointer())
        mask |= InputEvents::mask(InputEvents::pointerTypes);
    return mask;
}

bool InputBlocker::start(LockMode mode) {
    if (!tap_ || !tap_->setMask(eventMask(mode))) {
        std::unique_ptr<EventTap> tap;
        if (makeTap_)
            tap = makeTap_(eventMask(mode), [this](const TappedEvent& event) { return handle(event); });
        if (!tap)
            return false;
        // Handed over, not unblocked: the new tap holds already.
        if (tap_)
            tap_->setEnabled(false);
        tap->setEnabled(true);
        tap_ = std::move(tap);
    }
    endLock();
    mode_ = mode;
    Log::debug([mode] { return "blocking input: " + std::string(mode.rawValue()); });
    return true;
}

void InputBlocker::stop() {
    if (!tap_)
        return;
    tap_->setEnabled(false);
    tap_.reset();
    mode_.reset();
    holding_ = false;
    holdRect.reset();
    passThroughRects.clear();
    Log::debug([] { return "input unblocked"; });
}

void InputBlocker::endLock() {
    mode_.reset();
    holding_ = false;
    holdRect.reset();
    passThroughRects.clear();
}

EventTap::Verdict InputBlocker::handle(const TappedEvent& event) {
    Q_ASSERT(!QCoreApplication::instance()
             || QThread::currentThread() == QCoreApplication::instance()->thread());
    using Verdict = EventTap::Verdict;

    if (event.type == EventTap::disabledByTimeout || event.type == EventTap::disabledByUserInput) {
        if (tap_)
            tap_->setEnabled(true);
        return Verdict::pass;
    }

    if (isIn(InputEvents::keyTypes, event.type)) {
        switch (event.type) {
        case InputEvents::keyDown:
            if (mode_ && onBlockedKey)
                onBlockedKey();
            return Verdict::swallow;
        case InputEvents::systemDefined:
            // The keyboard mode takes only the volume, brightness and media keys; other
            // system-defined events (such as the power key) keep working.
            if (!mode_ || *mode_ == LockMode::keyboard) {
                if (!event.subtype)
                    return Verdict::pass;
                return *event.subtype == InputEvents::auxControlButtons ? Verdict::swallow : Verdict::pass;
            }
            return Verdict::swallow;
        default:
            return Verdict::swallow;
        }
    }

    switch (event.type) {
    case InputEvents::leftMouseDown:
        // The hold test comes first: a press inside both areas starts a hold.
        if (holdRect && contains(*holdRect, event.location)) {
            holding_ = true;
            if (onHold)
                onHold(true);
            return Verdict::swallow;
        }
        return passThrough(event.location);
    case InputEvents::leftMouseUp:
        // A hold ends with the next release, wherever it happens.
        if (holding_) {
            holding_ = false;
            if (onHold)
                onHold(false);
            return Verdict::swallow;
        }
        return passThrough(event.location);
    default:
        return Verdict::swallow;
    }
}

EventTap::Verdict InputBlocker::passThrough(QPointF location) const {
    for (const QRectF& rect : passThroughRects) {
        if (contains(rect, location))
            return EventTap::Verdict::pass;
    }
    return EventTap::Verdict::swallow;
}

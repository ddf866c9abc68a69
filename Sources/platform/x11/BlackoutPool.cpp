/*
 * Lends out black windows by frame: take() drops spares that match no screen, then reuses a free
 * one of exactly the wanted geometry or builds it, and giveBack() hides it and frees its entry.
 * The entries own the windows; callers get plain pointers.
 */
#include "BlackoutPool.h"

#include "BlackoutWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

BlackoutPool::BlackoutPool() = default;

BlackoutPool::~BlackoutPool() = default;

BlackoutWindow* BlackoutPool::take(const QScreen& screen) {
    dropStale();
    const QRect frame = screen.geometry();
    const auto spare = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return !entry.taken && entry.window->geometry() == frame;
    });
    if (spare != entries_.end()) {
        spare->taken = true;
        return spare->window.get();
    }
    entries_.push_back({std::make_unique<BlackoutWindow>(screen), true});
    return entries_.back().window.get();
}

void BlackoutPool::giveBack(BlackoutWindow* window) {
    const auto given = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.window.get() == window; });
    if (given == entries_.end())
        return;
    window->hide();
    // The returned entry still counts as taken here, so it cannot match itself; clearing the flag
    // first would make it look like its own duplicate and destroy it.
    const bool spareAlready = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return !entry.taken && entry.window->geometry() == window->geometry();
    });
    if (spareAlready)
        entries_.erase(given);
    else
        given->taken = false;
}

void BlackoutPool::dropStale() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Taken windows stay even when their screen is gone: a lock still holds the pointer.
    std::erase_if(entries_, [&](const Entry& entry) {
        return !entry.taken && std::none_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
            return screen->geometry() == entry.window->geometry();
        });
    });
}

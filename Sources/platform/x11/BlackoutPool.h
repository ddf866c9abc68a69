#pragma once

#include <QRect>

#include <memory>
#include <vector>

class BlackoutWindow;
class QScreen;

// The black windows of screen locks, kept hidden from one lock to the next, so that a
// screen lock only has to map them. A window is made again only when the screens have
// changed: those of frames no screen has any longer go when the next lock asks.
class BlackoutPool {
public:
    BlackoutPool();
    ~BlackoutPool();
    BlackoutPool(const BlackoutPool&) = delete;
    BlackoutPool& operator=(const BlackoutPool&) = delete;

    // A window over `screen`'s frame, hidden, for one lock alone until it is given back.
    BlackoutWindow* take(const QScreen& screen);
    // Hides `window` and keeps it for the next lock: one spare per frame, the rest go.
    void giveBack(BlackoutWindow* window);

private:
    struct Entry {
        std::unique_ptr<BlackoutWindow> window;
        bool taken = false;
    };
    // Spares whose frames no screen has now.
    void dropStale();

    std::vector<Entry> entries_;
};

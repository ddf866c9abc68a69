#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// Keeps a few of our own windows above every other top-level window while it lives.
// Windows that bypass the window manager (notification bubbles, tooltips, other programs'
// menus) are stacked by whoever maps or raises them last, so a cover shown once would
// not stay on top by itself. The guard listens for other clients mapping or restacking
// top-level windows and lifts ours back over them; it never touches their windows, and
// costs nothing while nothing changes.
class StackingGuard {
public:
    // The windows to keep on top, bottom first: asked for again at every restack, so
    // windows added later are kept on top too.
    using Windows = std::function<std::vector<quintptr>()>;

    StackingGuard() = default;
    StackingGuard(const StackingGuard&) = delete;
    StackingGuard& operator=(const StackingGuard&) = delete;
    virtual ~StackingGuard() = default;
};

// A guard on the session's window system, or nothing where it cannot watch the stacking.
std::unique_ptr<StackingGuard> createStackingGuard(StackingGuard::Windows windows);

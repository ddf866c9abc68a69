#pragma once

// The lock surfaces of each window system, for the one place that chooses among them.

#include "LockSurface.h"

class BlackoutPool;

// Qt top-level windows and a grab taken through `makeTap`. The black windows come from
// `blackoutPool`, and go back to it (without one, from a pool of the surface's own).
std::unique_ptr<LockSurface> createX11LockSurface(EventTapFactory makeTap,
                                                  std::shared_ptr<BlackoutPool> blackoutPool = {});
// Makes X11 surfaces that share one pool of black windows for as long as it lives.
std::function<std::unique_ptr<LockSurface>()> x11LockSurfaces(EventTapFactory makeTap);

// Covers of the compositor's layer shell, or fullscreen toplevels with shortcuts
// inhibitors, on a connection of its own. Nothing when there is no compositor to reach or
// it offers neither.
std::unique_ptr<LockSurface> createWaylandLockSurface();
// Whether the compositor offers what a lock needs.
bool waylandCanHoldLocks();
// Whether it can hold the keyboard while the pointer stays free (it has a layer shell).
bool waylandHoldsKeyboardAlone();

// GNOME Shell's own keyboard lock through Tidymote's extension, and the Wayland covers for
// the locks that hold the pointer too. For a session whose shell runs the extension.
std::unique_ptr<LockSurface> createGnomeShellLockSurface();

#pragma once

// Whether input can really be blocked in this session: in an X11 session through a grab,
// in a Wayland session only where the compositor lets covers of ours hold the keyboard
// (its layer shell). An X11 grab through XWayland may succeed while native Wayland
// clients still get every key, so it never counts: the app must never claim a lock it
// does not hold.
bool isInputBlockingTrusted();

// True when the environment names a Wayland session, or the X server is XWayland.
bool isWaylandSession();

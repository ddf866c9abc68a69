#pragma once

// Whether input can really be blocked in this session. Under Wayland an X11 grab through
// XWayland may succeed while native Wayland clients still get every key, so the answer
// there is no: the app must never claim a lock it does not hold.
bool isInputBlockingTrusted();

// True when the environment names a Wayland session.
bool isWaylandSession();

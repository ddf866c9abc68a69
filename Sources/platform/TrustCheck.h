#pragma once

// Whether input can really be blocked in this session: in an X11 session through a grab,
// in a Wayland session only where the compositor lets covers of ours hold the keyboard
// (its layer shell, or fullscreen windows with shortcuts inhibitors, which GNOME's shell
// activates only once the user allowed it: see ShortcutsPermission). An X11 grab through
// XWayland may succeed while native Wayland clients still get every key, so it never
// counts: the app must never claim a lock it does not hold.
bool isInputBlockingTrusted();

// A lock waited for the desktop's permission and got a no or no answer: until the desktop
// gives it, input blocking no longer counts as trusted.
void noteLockRefused();

// Whether the keyboard can be locked while the pointer stays free: everywhere input can be
// blocked but on a Wayland desktop without a layer shell (GNOME), whose covers take the
// pointer too.
bool canLockKeyboardAlone();

// True when the environment names a Wayland session, or the X server is XWayland.
bool isWaylandSession();

// The kind of desktop, as far as blocking input goes: each asks the user something else.
enum class SessionKind {
    x11,
    // GNOME on Wayland: locks rest on a permission the shell asks for.
    gnome,
    // Any other Wayland desktop.
    wayland,
};
SessionKind sessionKind();

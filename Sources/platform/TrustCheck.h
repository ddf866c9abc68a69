#pragma once

#include <functional>

class QObject;

// What this session lets the app lock. Answered in Backends.cpp, which knows the backends
// the build has.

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
// pointer too; there GNOME Shell can, where it runs Tidymote's extension.
bool canLockKeyboardAlone();

// Whether GNOME Shell runs Tidymote's extension, and so locks the keyboard alone itself.
// False until the shell has answered (see whenTrustKnown).
bool shellLocksKeyboard();

// What the shell says of Tidymote's extension, on GNOME on Wayland.
enum class ShellExtensionState {
    // Not GNOME Shell on Wayland, or it has not answered yet.
    notApplicable,
    // Not installed, or installed since the shell started (it loads at the next log-in).
    missing,
    // Installed, but switched off or not working.
    disabled,
    enabled,
};
ShellExtensionState shellExtensionState();

// The checks above answer at once, except on GNOME on Wayland before its shell has said
// whether it runs Tidymote's extension: asked the first time, that takes a moment. Then
// true, and `then` runs once the answer is in (unless `context` has gone); false where
// everything is known already, and `then` is not called.
bool whenTrustKnown(QObject* context, std::function<void()> then);
// Runs `changed` whenever what the checks answer may have changed meanwhile: on GNOME, the
// extension switched on or off, or the shell started again. Until `context` goes.
void onTrustChange(QObject* context, std::function<void()> changed);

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

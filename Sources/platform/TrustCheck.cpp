#include "TrustCheck.h"

#include "LockSurfaceBackends.h"
#include "ShortcutsPermission.h"
#include "WindowSystem.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

bool isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || qgetenv("XDG_SESSION_TYPE") == "wayland" || WindowSystem::isXWayland();
}

bool isInputBlockingTrusted() {
    if (isWaylandSession()) {
#ifdef TIDYMOTE_WAYLAND
        if (!waylandCanHoldLocks())
            return false;
        // Where the covers are fullscreen windows (GNOME), they hold the keys only with the
        // shell's permission; its remembered answer, or not being asked yet, decides.
        return waylandHoldsKeyboardAlone() || ShortcutsPermission::counts();
#else
        return false;
#endif
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

void noteLockRefused() {
    // A no is in the shell's memory already; no answer is only in ours.
    ShortcutsPermission::noteUnanswered();
}

bool canLockKeyboardAlone() {
    if (isWaylandSession()) {
#ifdef TIDYMOTE_WAYLAND
        return waylandHoldsKeyboardAlone();
#else
        return false;
#endif
    }
    return isInputBlockingTrusted();
}

SessionKind sessionKind() {
    if (!isWaylandSession())
        return SessionKind::x11;
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        return SessionKind::gnome;
#ifdef TIDYMOTE_WAYLAND
    // Covers that are fullscreen windows are what GNOME's compositor offers.
    if (waylandCanHoldLocks() && !waylandHoldsKeyboardAlone())
        return SessionKind::gnome;
#endif
    return SessionKind::wayland;
}

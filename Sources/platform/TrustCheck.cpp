#include "TrustCheck.h"

#include "LockSurfaceBackends.h"
#include "WindowSystem.h"

#include <QByteArray>
#include <QtGlobal>

bool isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || qgetenv("XDG_SESSION_TYPE") == "wayland" || WindowSystem::isXWayland();
}

bool isInputBlockingTrusted() {
    if (isWaylandSession()) {
#ifdef TIDYMOTE_WAYLAND
        return waylandCanHoldLocks();
#else
        return false;
#endif
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

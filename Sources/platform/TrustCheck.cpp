#include "TrustCheck.h"

#include "LockSurfaceBackends.h"

#include <QByteArray>
#include <QtGlobal>

bool isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || qgetenv("XDG_SESSION_TYPE") == "wayland";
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

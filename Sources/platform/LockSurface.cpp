#include "LockSurface.h"

#include "LockSurfaceBackends.h"
#include "TrustCheck.h"

std::unique_ptr<LockSurface> createSystemLockSurface(EventTapFactory makeTap) {
    // In a Wayland session the compositor hands out the input; a grab on its X server
    // would leave every native Wayland client its keys.
    if (isWaylandSession()) {
#ifdef TIDYMOTE_WAYLAND
        return createWaylandLockSurface();
#else
        return nullptr;
#endif
    }
    return createX11LockSurface(std::move(makeTap));
}

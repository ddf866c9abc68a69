#include "LockSurface.h"

#include "LockSurfaceBackends.h"
#include "TrustCheck.h"

std::function<std::unique_ptr<LockSurface>()> systemLockSurfaces(EventTapFactory makeTap) {
    return [x11 = x11LockSurfaces(std::move(makeTap))]() -> std::unique_ptr<LockSurface> {
        // In a Wayland session the compositor hands out the input; a grab on its X server
        // would leave every native Wayland client its keys.
        if (isWaylandSession()) {
#ifdef TIDYMOTE_WAYLAND
            // GNOME's shell, where Tidymote's extension runs, holds the keyboard alone itself.
            if (shellLocksKeyboard())
                return createGnomeShellLockSurface();
            return createWaylandLockSurface();
#else
            return nullptr;
#endif
        }
        return x11();
    };
}

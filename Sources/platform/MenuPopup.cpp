/*
 * Opens the menu at the cursor through Qt, or through a layer-shell surface in a Wayland session.
 */
#include "MenuPopup.h"

#include "TrustCheck.h"

#ifdef TIDYMOTE_WAYLAND
#include "wayland/WaylandMenuSurface.h"
#endif

#include <QCursor>
#include <QMenu>

bool popUpAtPointer(QMenu& menu) {
    if (!isWaylandSession()) {
        menu.popup(QCursor::pos());
        return true;
    }
#ifdef TIDYMOTE_WAYLAND
    return popUpOnLayerShell(menu);
#else
    return false;
#endif
}

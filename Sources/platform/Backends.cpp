// Which backend serves this session, and what the app can lock there: the one place that
// knows which backends the build has. X11 is always built; Wayland with TIDYMOTE_WAYLAND,
// and without it a Wayland session is one whose compositor offers nothing a lock needs.
#include "LockSurface.h"
#include "LockSurfaceBackends.h"
#include "MenuPopup.h"
#include "TrustCheck.h"
#include "WindowSystem.h"

#ifdef TIDYMOTE_WAYLAND
#include "ShellExtension.h"
#include "ShortcutsPermission.h"
#include "WaylandMenuSurface.h"
#endif

#include <QByteArray>
#include <QCursor>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>

namespace {

// What the Wayland backends answer in a Wayland session.
namespace wayland {

#ifdef TIDYMOTE_WAYLAND

bool canHoldLocks() { return waylandCanHoldLocks(); }
bool holdsKeyboardAlone() { return waylandHoldsKeyboardAlone(); }

// Where the covers are fullscreen windows (GNOME), they hold the keys only with the shell's
// permission; its remembered answer, or not being asked yet, decides.
bool permissionCounts() { return ShortcutsPermission::counts(); }
// A no is in the shell's memory already; no answer is only in ours.
void noteUnanswered() { ShortcutsPermission::noteUnanswered(); }

// Where the shell may have Tidymote's extension: GNOME on Wayland, its covers toplevels.
// The compositor's kind does not change while the app runs: asked once.
bool mayRunExtension() {
    static const bool gnome = isWaylandSession() && waylandCanHoldLocks() && !waylandHoldsKeyboardAlone();
    return gnome;
}

ShellExtensionState extensionState() {
    if (mayRunExtension()) {
        switch (ShellExtension::instance().state()) {
        case ShellExtension::State::unknown: break;
        case ShellExtension::State::missing: return ShellExtensionState::missing;
        case ShellExtension::State::disabled: return ShellExtensionState::disabled;
        case ShellExtension::State::enabled: return ShellExtensionState::enabled;
        }
    }
    return ShellExtensionState::notApplicable;
}

bool whenExtensionKnown(QObject* context, std::function<void()> then) {
    if (mayRunExtension() && ShellExtension::instance().state() == ShellExtension::State::unknown) {
        ShellExtension::instance().whenKnown(context, std::move(then));
        return true;
    }
    return false;
}

void onExtensionChange(QObject* context, std::function<void()> changed) {
    if (mayRunExtension())
        QObject::connect(&ShellExtension::instance(), &ShellExtension::changed, context, std::move(changed));
}

std::unique_ptr<LockSurface> lockSurface() {
    // GNOME's shell, where Tidymote's extension runs, holds the keyboard alone itself.
    if (shellLocksKeyboard())
        return createGnomeShellLockSurface();
    return createWaylandLockSurface();
}

bool popUp(QMenu& menu) { return popUpOnLayerShell(menu); }

#else

bool canHoldLocks() { return false; }
bool holdsKeyboardAlone() { return false; }
bool permissionCounts() { return false; }
void noteUnanswered() {}
ShellExtensionState extensionState() { return ShellExtensionState::notApplicable; }
bool whenExtensionKnown(QObject*, std::function<void()>) { return false; }
void onExtensionChange(QObject*, std::function<void()>) {}
std::unique_ptr<LockSurface> lockSurface() { return nullptr; }
bool popUp(QMenu&) { return false; }

#endif

} // namespace wayland

} // namespace

bool isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || qgetenv("XDG_SESSION_TYPE") == "wayland" || WindowSystem::isXWayland();
}

bool isInputBlockingTrusted() {
    if (isWaylandSession()) {
        if (!wayland::canHoldLocks())
            return false;
        // The shell's own keyboard lock needs no permission.
        return wayland::holdsKeyboardAlone() || shellLocksKeyboard() || wayland::permissionCounts();
    }
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

void noteLockRefused() { wayland::noteUnanswered(); }

bool canLockKeyboardAlone() {
    if (isWaylandSession())
        return wayland::holdsKeyboardAlone() || shellLocksKeyboard();
    return isInputBlockingTrusted();
}

SessionKind sessionKind() {
    if (!isWaylandSession())
        return SessionKind::x11;
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        return SessionKind::gnome;
    // Covers that are fullscreen windows are what GNOME's compositor offers.
    if (wayland::canHoldLocks() && !wayland::holdsKeyboardAlone())
        return SessionKind::gnome;
    return SessionKind::wayland;
}

ShellExtensionState shellExtensionState() { return wayland::extensionState(); }

bool shellLocksKeyboard() { return shellExtensionState() == ShellExtensionState::enabled; }

bool whenTrustKnown(QObject* context, std::function<void()> then) {
    return wayland::whenExtensionKnown(context, std::move(then));
}

void onTrustChange(QObject* context, std::function<void()> changed) {
    wayland::onExtensionChange(context, std::move(changed));
}

std::function<std::unique_ptr<LockSurface>()> systemLockSurfaces(EventTapFactory makeTap) {
    return [x11 = x11LockSurfaces(std::move(makeTap))]() -> std::unique_ptr<LockSurface> {
        // In a Wayland session the compositor hands out the input; a grab on its X server
        // would leave every native Wayland client its keys.
        if (isWaylandSession())
            return wayland::lockSurface();
        return x11();
    };
}

bool popUpAtPointer(QMenu& menu) {
    if (!isWaylandSession()) {
        menu.popup(QCursor::pos());
        return true;
    }
    return wayland::popUp(menu);
}

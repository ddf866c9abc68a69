#include "TrustCheck.h"

#include "LockSurfaceBackends.h"
#include "ShortcutsPermission.h"
#include "WindowSystem.h"

#ifdef TIDYMOTE_WAYLAND
#include "ShellExtension.h"
#endif

#include <QObject>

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
        // shell's permission; its remembered answer, or not being asked yet, decides. The
        // shell's own keyboard lock needs none.
        return waylandHoldsKeyboardAlone() || shellLocksKeyboard() || ShortcutsPermission::counts();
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
        return waylandHoldsKeyboardAlone() || shellLocksKeyboard();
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

#ifdef TIDYMOTE_WAYLAND
namespace {

// Where the shell may have Tidymote's extension: GNOME on Wayland, its covers toplevels.
// The compositor's kind does not change while the app runs: asked once.
bool mayRunExtension() {
    static const bool gnome = isWaylandSession() && waylandCanHoldLocks() && !waylandHoldsKeyboardAlone();
    return gnome;
}

} // namespace
#endif

ShellExtensionState shellExtensionState() {
#ifdef TIDYMOTE_WAYLAND
    if (mayRunExtension()) {
        switch (ShellExtension::instance().state()) {
        case ShellExtension::State::unknown: break;
        case ShellExtension::State::missing: return ShellExtensionState::missing;
        case ShellExtension::State::disabled: return ShellExtensionState::disabled;
        case ShellExtension::State::enabled: return ShellExtensionState::enabled;
        }
    }
#endif
    return ShellExtensionState::notApplicable;
}

bool shellLocksKeyboard() { return shellExtensionState() == ShellExtensionState::enabled; }

bool whenTrustKnown(QObject* context, std::function<void()> then) {
#ifdef TIDYMOTE_WAYLAND
    if (mayRunExtension() && ShellExtension::instance().state() == ShellExtension::State::unknown) {
        ShellExtension::instance().whenKnown(context, std::move(then));
        return true;
    }
#else
    (void)context;
    (void)then;
#endif
    return false;
}

void onTrustChange(QObject* context, std::function<void()> changed) {
#ifdef TIDYMOTE_WAYLAND
    if (mayRunExtension())
        QObject::connect(&ShellExtension::instance(), &ShellExtension::changed, context, std::move(changed));
#else
    (void)context;
    (void)changed;
#endif
}

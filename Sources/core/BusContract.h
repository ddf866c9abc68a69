#pragma once

#include "AppIdentity.h"

// The names under which the running app is found on the session bus. The `tidymote` command,
// which speaks the bus protocol itself, and the app, which claims them (SingleInstance),
// spell them from here; the GNOME Shell extension, which lets only the owner of
// `serviceName` ask for its keyboard lock, spells its side in
// Sources/gnome-extension/lock.js.
namespace BusContract {

// The name the one running app owns: its desktop file's id.
inline constexpr const char* serviceName = AppIdentity::desktopFileId;
// Where it answers org.freedesktop.Application: Activate is a reopen, Open hands over URLs.
inline constexpr char objectPath[] = "/io/tidymote/Tidymote";
inline constexpr char interfaceName[] = "org.freedesktop.Application";

// The keyboard lock Tidymote's extension serves on GNOME Shell's own connection.
inline constexpr char keyboardLockPath[] = "/io/tidymote/Tidymote/KeyboardLock";
inline constexpr char keyboardLockInterface[] = "io.tidymote.Tidymote.KeyboardLock";

} // namespace BusContract

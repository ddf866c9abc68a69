#pragma once

// The one name the desktop knows the app by. Its desktop file is `desktopFileName`; the bus
// name it owns is the same id (an org.freedesktop.Application must be found under its
// desktop file's id); GNOME keeps the app's permissions, and matches its windows and its
// notifications to its launcher, by it.
namespace AppIdentity {

inline constexpr char desktopFileId[] = "io.tidymote.Tidymote";
inline constexpr char desktopFileName[] = "io.tidymote.Tidymote.desktop";

} // namespace AppIdentity

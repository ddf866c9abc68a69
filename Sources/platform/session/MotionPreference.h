#pragma once

// Whether the desktop asks applications to keep animation to a minimum. Read where each
// desktop keeps the setting, fresh on every call:
//   - the XSETTINGS value Gtk/EnableAnimations, published by the settings daemons of
//     GNOME, Xfce, Cinnamon and MATE (0 means no animations);
//   - KDE's AnimationDurationFactor=0 in kdeglobals ("Animation speed: instant");
//   - gtk-enable-animations=false in the user's GTK 3 or 4 settings.ini.
// Anything unset or unreadable means motion is welcome.
bool prefersReducedMotion();

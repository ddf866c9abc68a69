#pragma once

class QMenu;

// Opens `menu`, which has no parent window, where the pointer is: the tray icon's menu.
// It closes as any menu does, when an item is chosen, on Escape or on a click beside it.
//
// On X11 Qt places it itself. On Wayland Qt cannot: a popup there needs a window of the
// app's own that had input, and then opens only relative to it, so a menu of its own
// would become a window of its own in the middle of the screen. There the menu is drawn
// on a layer-shell surface of our own instead, where the compositor has that shell.
//
// False where there is no such way (a Wayland desktop without a layer shell): then
// nothing shows, and `menu` is left as it was. (In Backends.cpp, with the other choices of
// backend.)
bool popUpAtPointer(QMenu& menu);

#pragma once

class QMenu;

// Shows `menu` at the pointer on an overlay of the compositor's layer shell, on a
// connection of its own; the overlay goes when the menu hides. False, and nothing shown,
// where there is no compositor to reach or it has no layer shell.
bool popUpOnLayerShell(QMenu& menu);

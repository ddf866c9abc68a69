#pragma once

// Presents the app's own top-level windows (settings, welcome: plain widgets, neither
// dialogs nor main windows) to assistive technologies as windows, so that a screen reader
// names them as one opens. Call once, after the application object exists.
namespace AccessibleWindows {
void install();
}

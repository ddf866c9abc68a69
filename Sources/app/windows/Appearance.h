#pragma once

#include "ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QLabel;
class QWidget;

// The colours and text styles the settings and welcome windows share. Sizes are in
// device-independent pixels, which is what the layouts are measured in.
namespace Appearance {

QColor systemGreen();
QColor systemOrange();
// The selection colour of the palette, used where a control shows the accent.
QColor accent(const QPalette& palette);
// Text of lesser weight: the window's text colour, partly transparent.
QColor secondary(const QPalette& palette);

// The application font at `pixelSize`, in `weight`.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// Sets `label`'s text colour to the secondary colour of its palette, and again whenever
// the application's palette changes.
void makeSecondary(QLabel* label);

// Push buttons at least this tall, with at least this much room either side of their
// words: the base style's buttons hug their text.
inline constexpr int buttonHeight = 30;
inline constexpr int buttonPadding = 14;

// Makes the application's style the desktop's own, with roomier push buttons. Call once,
// right after the application object exists and before any window is built.
void installStyle();

// The windows' colours for the desktop's preference: a dark palette where it prefers dark
// and the platform theme has left the windows light, the platform's own palette otherwise
// (a theme that is dark already stays as it is).
void applyColorScheme(ColorScheme::Preference preference);
// The dark palette for that, after the desktop's own dark themes.
QPalette darkPalette();
// Whether windows in `palette` are dark: their background darker than their text.
bool isDark(const QPalette& palette);

// Fixes `widget` at `width`, or wider where a control needs more room for its words (a
// button in a longer language), and at the height its layout needs at that width (so
// wrapped text keeps every line); call again after the content changed.
void fitToContent(QWidget* widget, int width);

} // namespace Appearance

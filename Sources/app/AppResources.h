#pragma once

#include <QIcon>
#include <QPixmap>

// The app's own built-in files besides the symbol set: its icon (":/app/tidymote.svg",
// also installed as the desktop icon) and its help page (":/app/help/...").
namespace AppResources {

// The files live in a static library, whose resource registration the linker would drop
// as unreferenced: every accessor here registers them first, once.
void registerOnce();

// The application icon, for windows and for QApplication::setWindowIcon.
QIcon appIcon();
// The icon drawn at `size` device-independent pixels square.
QPixmap appIconPixmap(int size, qreal devicePixelRatio = 1.0);

} // namespace AppResources

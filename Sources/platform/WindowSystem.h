#pragma once

#include <QByteArray>

// The few things about the window system that Qt does not offer.
namespace WindowSystem {

// Sends the requests queued on the display connection now. Qt flushes when its event
// loop goes idle with work done, but a raise or map made from a timer can otherwise sit
// in the buffer until the next unrelated event arrives.
void flush();

// Whether a compositing manager runs, so that translucent windows really blend with what
// is behind them. Without one, transparent pixels show as black.
bool isCompositing();

// The raw value of the XSETTINGS manager's settings property (the desktop's shared
// preferences on X11); empty when no settings manager runs.
QByteArray xsettings();

} // namespace WindowSystem

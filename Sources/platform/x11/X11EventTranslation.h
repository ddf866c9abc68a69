#pragma once

// What the X server's input events are in the lock's own vocabulary (InputEvents.h): a key
// is an ordinary key, a modifier or a media key by the server's keyboard mapping, a button
// press or release by the button's number, a motion by the buttons held; each at its place
// in Qt's global coordinates. Core events come for the root window (and the keyboard); Qt's
// own windows take their pointer events through XInput 2, so those arrive as generic events.
//
// For the main thread: the keyboard mapping is read once for the process, and again when
// the server says it changed.

#include "EventTap.h"

#include <QPointF>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>

namespace X11EventTranslation {

// Reads which keys are modifiers and which are media keys, by the first keysym of each
// keycode in the keyboard mapping as `connection` sees it. translate() needs it read.
void loadKeymap(xcb_connection_t* connection);
bool keymapLoaded();

// XInput's major opcode on `connection`, through which generic events are told apart; 0
// where the server has no XInput. Asked once for each connection.
std::uint8_t xinputOpcode(xcb_connection_t* connection);

// What `event` is for a tap, into `out`; false for any event a tap does not judge. Generic
// events are XInput's where their extension is `xinputOpcode`.
bool translate(const xcb_generic_event_t* event, std::uint8_t xinputOpcode, TappedEvent& out);

// Where a point of the root window, in the X server's pixels, is in Qt's global
// coordinates, which everything else of a lock (the card, its buttons, the pointer as Qt
// reports it) is in.
QPointF fromRootPixels(double x, double y);

// A touchscreen's first finger also drives the pointer: it moves it, and presses and
// releases its left button. While the pointer is grabbed, the grab owns the whole touch and
// gets only those emulated buttons, on our own windows too (owner_events). Qt ignores
// emulated buttons, expecting the touch events, which went to the grab instead: one that
// the judge lets pass is posted to our window as the plain click it stands for. Posted, so
// that whatever the click does (end the lock, and the tap with it) comes after the judging.
// False where `event` is no such button, or is not on a window of ours.
bool postEmulatedButton(const xcb_input_button_press_event_t* event);

} // namespace X11EventTranslation

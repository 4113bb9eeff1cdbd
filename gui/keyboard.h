// Keyboard operation of the toolkit, beside the mouse: Tab and Shift+Tab move the
// focus through the controls of a window in reading order, the focused control
// takes Space and the arrows, Enter presses the window's default button and
// Escape its cancel button (or closes it). The keyboard's focus is marked on the
// screen from a focus move by key until the next mouse press, so a window worked
// with the mouse looks as it always did.
#pragma once

#include <cstdint>
#include <vector>

class NView;
class NWindow;
class NButton;

// Bits of NView::TabStop.
constexpr uint8_t tsStop = 1;   // the Tab key stops at the view
constexpr uint8_t tsInside = 2; // and looks for stops among its children

// The extensions are switched on: Enter and Escape then work the message and
// input boxes too, which otherwise leave them alone. Off at start.
extern bool KeyExtras;

// The enabled stops of window, in reading order (top to bottom, left to right).
std::vector<NView *> TabStops(NView *window);
// The stop on window's focused path (its control with the focus), or nullptr when
// there is none or it is disabled.
NView *FocusedStop(NView *window);
// Moves the focus to the next (or previous) stop of window, wrapping around, and
// shows the focus mark.
void MoveKeyFocus(NView *window, bool forward);

// The focus mark is shown on v: the focus was moved by key and v is the stop with
// the focus of its tree.
bool ShowsFocusMark(const NView *v);
// Stops showing the focus mark in the tree of v (a mouse press came).
void HideFocusMark(NView *v);

// The focus mark of a framed control: its outer frame dotted in colour (the
// control's background colour over its own frame).
void DrawDottedFrame(const NView *v, uint8_t colour);

// Presses b by key when it is there and can be pressed (enabled, as are its
// owners): the owner receives its command as from a click. False otherwise.
bool PressButton(NButton *b);

// A key that reached window without being used below it: Tab, the focused
// control's keys, Enter and Escape. True when it was used.
bool WindowKey(NWindow *window, uint16_t key);

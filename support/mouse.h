// The mouse unit: position and buttons polled from the platform, event bits for
// the modal loops, the pointer drawn as an overlay, relative movement for dragging.
#pragma once

#include <cstdint>

// Event bits of a poll.
constexpr uint16_t mbMoved = 1;
constexpr uint16_t mbLeftDown = 2;
constexpr uint16_t mbLeftUp = 4;
constexpr uint16_t mbRightDown = 8;
constexpr uint16_t mbRightUp = 16;
constexpr uint16_t mbMiddleDown = 32;
constexpr uint16_t mbMiddleUp = 64;

extern int16_t MouseX, MouseY; // position at the last poll, screen pixels
extern uint8_t MouseButtons;   // held at the last poll: bit 0 left, 1 right, 2 middle
extern uint16_t MouseEvent;    // event bits of the last poll, 0 when nothing changed
extern uint8_t MouseOverlay;   // overlay slot of the pointer
extern bool NoMouse;           // no mouse found at MouseStart
extern int16_t MouseRefX, MouseRefY;

// Unit start-up: position, reference and buttons zero.
void InitMouse();
// Creates and shows the pointer, limits the mouse to the screen. After the
// graphics mode is set.
void MouseStart();
// Takes the pointer off the screen and frees its overlay. Before text mode.
void MouseStop();
// Reads the mouse, sets MouseEvent, moves the pointer. Without a mouse nothing
// changes and MouseEvent is 0.
void PollMouse();
// Moves the mouse; MouseX/MouseY follow at the next poll, which reports mbMoved.
void SetMousePos(int16_t x, int16_t y);
void MarkMouseRef();
inline int16_t MouseDX() {
  return int16_t(MouseX - MouseRefX);
}
inline int16_t MouseDY() {
  return int16_t(MouseY - MouseRefY);
}
// Event bits for a change of the button byte from old to now.
uint16_t ButtonEvents(uint8_t old, uint8_t now);

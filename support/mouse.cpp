/*
 * Turns the platform's mouse state into change events and moves the pointer overlay along.
 * PollMouse compares each reading with the globals left by the previous poll, so a press and
 * release between two polls goes unnoticed. MouseStart comes before polling, since it creates the
 * overlay and sets NoMouse.
 */
#include "support/mouse.h"

#include "gfx/graphics.h"
#include "gfx/sprite.h"
#include "platform/platform.h"

int16_t MouseX = 0, MouseY = 0;
uint8_t MouseButtons = 0;
uint16_t MouseEvent = 0;
uint8_t MouseOverlay = NoOverlay;
bool NoMouse = false;
int16_t MouseRefX = 0, MouseRefY = 0;

void InitMouse() {
  MouseX = MouseY = MouseRefX = MouseRefY = 0;
  MouseButtons = 0;
  MouseEvent = 0;
}

// Buttons are judged separately, so one call can report several changes: old 1 and now 2 give
// mbLeftUp and mbRightDown, together 12.
uint16_t ButtonEvents(uint8_t old, uint8_t now) {
  // Each button's press and release bits, in the order left, right, middle.
  constexpr uint16_t down[3] = {mbLeftDown, mbRightDown, mbMiddleDown};
  constexpr uint16_t up[3] = {mbLeftUp, mbRightUp, mbMiddleUp};
  uint16_t ev = 0;
  for (int b = 0; b < 3; ++b) {
    const bool was = old >> b & 1, is = now >> b & 1;
    if (is && !was) ev |= down[b];
    if (was && !is) ev |= up[b];
  }
  return ev;
}

void MouseStart() {
  MouseOverlay = NewOverlay(ArrowOutline, ArrowFill, 0, 15);
  MouseX = MouseY = 0;
  if (MouseOverlay < OverlayCount) Overlays[MouseOverlay].Enabled = true;
  MoveOverlay(MouseOverlay, MouseX, MouseY);
  ShowOverlays();
  NoMouse = !Platform || !Platform->MousePresent();
  if (NoMouse) return;
  Platform->SetMousePosition(0, 0);
  Platform->SetMouseRange(0, int16_t(ScreenWidth - 1), 0, int16_t(ScreenHeight - 1));
  OverlayHideCount = 0;
  MoveOverlay(MouseOverlay, MouseX, MouseY);
}

void MouseStop() {
  if (MouseOverlay < OverlayCount) Overlays[MouseOverlay].Enabled = false;
  ShowOverlays();
  DisposeOverlay(MouseOverlay);
  MouseOverlay = NoOverlay;
}

void PollMouse() {
  MouseEvent = 0;
  if (NoMouse || !Platform) return;
  int16_t x = MouseX, y = MouseY;
  uint8_t b = MouseButtons;
  Platform->MouseState(x, y, b);
  // Only three buttons have event bits; higher bits are dropped.
  b &= 7;
  // Needs the old button byte, so it runs before MouseButtons is overwritten.
  uint16_t ev = ButtonEvents(MouseButtons, b);
  MouseButtons = b;
  if (x != MouseX || y != MouseY) ev |= mbMoved;
  MouseX = x;
  MouseY = y;
  MouseEvent = ev;
  if (ev & mbMoved) {
    MoveOverlay(MouseOverlay, MouseX, MouseY);
    ShowOverlays();
  }
}

void SetMousePos(int16_t x, int16_t y) {
  if (!NoMouse && Platform) Platform->SetMousePosition(x, y);
}

void MarkMouseRef() {
  MouseRefX = MouseX;
  MouseRefY = MouseY;
}

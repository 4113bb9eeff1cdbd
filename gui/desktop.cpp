#include "gui/desktop.h"

#include "gfx/draw.h"

// The whole screen, as the reset clip rectangle gives it.
static NRect ScreenRect() {
  ResetClip();
  return MakeRect(ClipState.ClipX1, ClipState.ClipY1, ClipState.ClipX2, ClipState.ClipY2);
}

NDesktop::NDesktop(uint8_t colour) : NView(ScreenRect()) {
  Colour = colour;
  GrowMode = 0;
}

void NDesktop::Draw() {
  FillRect(0, 0, 16383, 16383, Pattern, Colour);
  FillRect(0, 0, 16383, 16383, Pattern ^ 0xFFFF, Colour2);
}

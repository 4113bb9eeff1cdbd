/*
 * Loads the font and images the controls share, and reports errors either on the console or as a
 * bar over the running screen.
 */
#include "gui/toolkit.h"

#include "gfx/datafile.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "gfx/sprite.h"
#include "gui/view.h"
#include "support/catalogue.h"
#include "support/utils.h"

void InitGui() {
  // Set before the loads, so that a file missing there is already reported through it.
  FatalErrorHook = GuiFatalError;
  ForgetEndKey();
  LoadFont(0, FindDataFile("system.chr"));
  LoadSprites(GuiImages, FindDataFile("std256.spr"));
}

void GuiFatalError(const std::string &message, bool halt) {
  const std::string text = message.empty() ? Tr("Es ist ein Laufzeitfehler aufgetreten") : message;
  if (halt) {
    SetVideoMode(TextMode);
    ConsoleFatalError(text, true);
    return;
  }
  // Drawn in screen coordinates, whatever view was being painted.
  HideOverlays();
  // The error may interrupt a view's painting, which needs its own clip back afterwards.
  PushClip();
  ResetClip();
  FillRect(0, int16_t(ScreenHeight - 15), int16_t(ScreenWidth - 1), int16_t(ScreenHeight - 1),
           SolidFill, 0);
  DrawText(0, int16_t(ScreenHeight - 12), text, UiFont(), 15);
  PopClip();
  ShowOverlays();
}

uint16_t UiFont() {
  return Fonts[0].FontSeg;
}

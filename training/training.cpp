#include "training/training.h"

#include "engine/settings.h"
#include "gfx/sprite.h"
#include "gui/msgbox.h"
#include "platform/platform.h"
#include "support/utils.h"

uint8_t RandomChar() {
  return static_cast<uint8_t>(CharSet[RandomBelow(static_cast<int32_t>(CharSet.size()))]);
}

bool CharSetChosen() {
  if (!CharSet.empty()) return true;
  MessageBox(0,
             "Was wollen Sie \x81"
             "ben?\r"
             "Geben Sie zuerst im Einstellungsfenster die Zeichen ein, die Sie \x9A"
             "ben wollen.\r"
             "Dann k\x94nnen Sie es nocheinmal versuchen.",
             GuiImages[InfoImage], ButtonsOK);
  return false;
}

NRect RandomPlace(int16_t w, int16_t h) {
  NRect r;
  r.PlaceRandomly(w, h);
  return r;
}

void SetEnabled(NView *v, bool enabled) {
  if (enabled)
    v->State |= sfEnabled;
  else
    v->State &= ~sfEnabled;
  v->State |= sfRedraw;
}

bool RunAbandoned(const NView *window) {
  return (window->State & sfClosing) || Platform->QuitRequested();
}

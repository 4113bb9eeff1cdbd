/*
 * Helpers for a training window's run: SendTextUnit advances the text at each tick and ends the
 * loop by a state flag, then RecordTextRun stores the result.
 */
#include "training/training.h"

#include "engine/keyer.h"
#include "engine/settings.h"
#include "gfx/sprite.h"
#include "gui/msgbox.h"
#include "platform/platform.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "support/utils.h"
#include "training/solutionwindow.h"

#include <algorithm>

uint8_t RandomChar() {
  return static_cast<uint8_t>(CharSet[RandomBelow(static_cast<int32_t>(CharSet.size()))]);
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
  return (window->State & sfClosing) || EndRequested();
}

void SendTextUnit(NView *window) {
  TextTick();
  if (IdleUnits > PauseUnits()) window->State |= sfEndModal;
}

void StopTextRun(NView *window) {
  Platform->ToneOff();
  window->EndModal(cmStop);
}

void RecordTextRun(NView *window, uint8_t kind, const std::string &text) {
  // Returning before AddTest leaves LastTestId unchanged, by which NTextTraining::RunMaterial sees
  // that nothing was recorded.
  if (RunAbandoned(window)) return;
  // Clamped before the narrowing cast: 40000 characters sent are stored as 32767.
  AddTest(Tempo, static_cast<int16_t>(std::min<int>(SentCount, MaxTestChars)), kind);
  // LastTestId must be read right after AddTest, since the window discards that test unless "OK"
  // is pressed.
  window->Owner->Insert(new NSolutionWindow(text.c_str(), LastTestId));
  window->Owner->State |= sfRedraw;
}

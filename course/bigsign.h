// A character shown large for a learner: its letter at Scale times the UI font and
// its Morse sign beneath, dots as squares and dashes as bars. Shows nothing for 0.
#pragma once

#include "gui/view.h"

#include <cstdint>

class NBigSign : public NView {
public:
  NBigSign(const NRect &bounds, int16_t scale);
  void Draw() override;
  // Shows c (0: nothing) and has the view repainted.
  void Show(uint8_t c);

  uint8_t Char = 0;
  int16_t Scale;
};

// The tone page of the settings window: the pitch on a scroll bar (0..3000 Hz in
// steps of 10 Hz), changed in place, with "Test".
#pragma once

#include "gui/view.h"

#include <cstdint>

class NScrollBar;

class NTonePage : public NView {
public:
  // The bar starts at the current TonePitch.
  explicit NTonePage(const NRect &bounds);
  void HandleEvent(uint16_t kind, uint16_t data) override;

  NScrollBar *PitchBar;
};

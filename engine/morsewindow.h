// The window class that sounds: while an NMorseWindow runs its own modal loop, a
// one-shot interval of UnitMicros is kept running and every elapsed interval becomes
// one evMorseTick for the window's focused view, which advances the keyer one unit.
#pragma once

#include "gui/window.h"

#include <cstdint>
#include <string>

// Event kind of one elapsed Morse unit (data 0). Delivered like a key: to the
// innermost focused view, climbing to the owners until one handles it.
constexpr uint16_t evMorseTick = 0x2001;

class NMorseWindow : public NWindow {
public:
  // A dialog window (close box, title bar, modal for the mouse).
  NMorseWindow(const NRect &bounds, const std::string &title);
  // Stops the tone.
  ~NMorseWindow() override;
  // evMorseTick sounds one unit of the string source; everything else as a window.
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // The modal loop with the unit timer. When it ends, the pending interval is
  // cancelled (no tick can arrive afterwards) and the tone is stopped.
  uint16_t Execute() override;
  // Stops the tone.
  void Unfocus() override;
  // Whether units still have something to sound. When a tick leaves nothing,
  // the loop stops its unit wait (so that the sound device can close after its
  // silence) until a sending starts again through Execute. Always, by default.
  virtual bool Sending() const { return true; }

  volatile uint8_t UnitFlag = 0; // set by the interval when a unit has elapsed
};

// A lesson's new characters introduced: each shown large and sounded three times.
#pragma once

#include "engine/morsewindow.h"

#include <string>

class NIntroWindow : public NMorseWindow {
public:
  // chars: the characters to introduce (one, or the first lesson's two).
  explicit NIntroWindow(const std::string &chars);
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // Sounds each character three times, a word space apart; returns when done or the
  // window is closed.
  void SoundThrice();

  std::string Chars;
  std::string Text; // what is sounded
};

// The settings window ("Einstellungen"): three tabbed pages that change the
// settings in place (speed, tone, characters). Its own loop sounds the Test.
#pragma once

#include "engine/morsewindow.h"

class NNotebook;

class NSettingsWindow : public NMorseWindow {
public:
  // 300 x 200 pixels at a random place on the screen.
  NSettingsWindow();
  // Until the Test's text has been sounded: then its loop waits without units
  // (the sound device closes after its silence) until the next Test.
  bool Sending() const override;

  NNotebook *Notebook;
};

// The settings window ("Einstellungen"): three tabbed pages that change the
// settings in place (speed, tone, characters). Its own loop sounds the Test.
#pragma once

#include "engine/morsewindow.h"

class NNotebook;

class NSettingsWindow : public NMorseWindow {
public:
  // 300 x 200 pixels at a random place on the screen.
  NSettingsWindow();

  NNotebook *Notebook;
};

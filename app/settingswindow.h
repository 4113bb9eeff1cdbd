// The settings window ("Einstellungen"): three tabbed pages that change the
// settings in place (speed, tone, characters). Its own loop sounds the Test.
#pragma once

#include "engine/morsewindow.h"

class NNotebook;

class NSettingsWindow : public NMorseWindow {
public:
  // 300 x 200 pixels at a random place on the screen.
  NSettingsWindow();
  // A value still being typed on the current page takes effect before the window goes.
  ~NSettingsWindow() override;
  // The Test loop. Only while it runs do clicks outside the window go nowhere; in
  // the desktop's loop the window lets them through to the desktop and the other
  // windows, so that several windows can be used side by side.
  void Execute() override;

  NNotebook *Notebook;
};

// The statistics window ("Statistik"): the whole screen, four tabbed pages that
// show the statistics record (overview with the test list, memory training,
// letters, tests).
#pragma once

#include "gui/window.h"

class NNotebook;

class NStatsWindow : public NWindow {
public:
  NStatsWindow();

  NNotebook *Notebook;
};

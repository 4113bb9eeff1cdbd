// The page "Ged. Training" of the statistics window: the course of the memory
// training, one point per 100 answers, as an error-rate curve and a reaction-time
// curve over the progress history.
#pragma once

#include "gui/view.h"

#include <cstdint>

class NMemoryChart : public NView {
public:
  // Fixes both scales from the progress history as it is now.
  NMemoryChart();
  void Draw() override;

  int32_t MaxTime = 1; // largest AvgTime, at least 1: top of the time scale
  int32_t MaxRate = 1; // largest ErrorRate, at least 1: top of the error scale
};

// The page "Buchstaben" of the statistics window: for each of the 54 repertoire
// characters three thin bars (frequency, error rate, average reaction time in the
// memory training) above its label.
#pragma once

#include "gui/view.h"

#include <cstdint>

class NLettersChart : public NView {
public:
  // Fixes both scales from the per-character figures as they are now.
  NLettersChart();
  void Draw() override;

  int32_t MaxFrequency = 1; // largest Frequency, at least 1
  int32_t MaxAvgTime = 1;   // largest TimeSum div Answers, at least 1
};

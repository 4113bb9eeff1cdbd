// The figures of a memory-training run shown after it (with the extensions on), in a
// window of their own beside the training, so that the learner can read them while
// going on.
#pragma once

#include "course/recent.h"
#include "gui/window.h"

#include <string>
#include <vector>

// Its lines: answers and share right, median reaction time, the slowest and the
// most missed characters.
std::vector<std::string> RunSummaryLines(const NRunSummary &summary);

class NRunSummaryWindow : public NWindow {
public:
  explicit NRunSummaryWindow(const NRunSummary &summary);
  NRunSummary Summary;
};

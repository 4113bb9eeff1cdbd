// The report after a run of the sending practice, in a window of its own beside the
// sending window: the score (characters, wrong, missing, extra), the shown text over
// the sent one aligned with the errors marked, and the run's timing with its chart.
#pragma once

#include "gui/window.h"
#include "sending/decoder.h"
#include "sending/score.h"

#include <string>
#include <vector>

class NTimingReport;

class NSendReportWindow : public NWindow {
public:
  // score: nullptr when the run was sent freely (chars: the characters decoded).
  NSendReportWindow(const NSendScore *score, int chars, const std::vector<NElement> &elements);
  void Draw() override;

  bool Scored;
  NSendScore Score;
  int Chars;
  NTimingReport *Timing;
};

// The report's first line: the characters and the errors of each kind.
std::string ScoreText(const NSendScore *score, int chars);

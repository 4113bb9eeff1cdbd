// Everything the statistics file holds (settings, combinations, figures, lists), as
// one comparable text: for tests and the fuzz target that check what a load gave.
#pragma once

#include <string>

#include "engine/settings.h"
#include "stats/statistics.h"

inline std::string StatsSnapshot() {
  std::string s = TestText + "|" + std::to_string(Tempo) + "|" + std::to_string(CharPause) + "|" +
                  std::to_string(TonePitch) + "|" + CharSet + "|";
  for (int i = 0; i < CharSetNames->Count(); ++i)
    s += CharSetNames->StringAt(i) + "=" + CharSetTexts->StringAt(i) + ";";
  for (const CharStat &e : CharStats)
    s += std::to_string(e.Frequency) + "," + std::to_string(e.Correct) + "," +
         std::to_string(e.Answers) + "," + std::to_string(e.TimeSum) + ";";
  s += std::to_string(AnswerTotal) + "|" + std::to_string(ProgressCount) + ":";
  for (int k = 0; k < ProgressCount; ++k)
    s += std::to_string(ProgressHistory[k].ErrorRate) + "/" +
         std::to_string(ProgressHistory[k].AvgTime) + ";";
  s += std::to_string(TestCount) + ":";
  for (int k = 0; k < TestCount; ++k)
    s += std::to_string(TestList[k].Tempo) + "/" + std::to_string(TestList[k].Chars) + "/" +
         std::to_string(TestList[k].Kind) + "/" + std::to_string(TestList[k].Errors) + ";";
  return s;
}

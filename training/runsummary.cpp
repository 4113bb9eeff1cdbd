/*
 * Turns the figures of a training run into four lines of text and shows them as labels in a window
 * wide enough for the longest.
 */
#include "training/runsummary.h"

#include <algorithm>

#include "gfx/font.h"
#include "gui/button.h"
#include "gui/toolkit.h"
#include "support/catalogue.h"
#include "training/training.h"

namespace {
constexpr int16_t Left = 6, Top = 20, LineHeight = 11, MinWidth = 120;

int16_t WidthFor(const std::vector<std::string> &lines) {
  int16_t width = MinWidth;
  for (const std::string &line : lines)
    width = std::max<int16_t>(width, int16_t(TextWidth(line, UiFont()) + 2 * Left));
  return width;
}
} // namespace

std::vector<std::string> RunSummaryLines(const NRunSummary &s) {
  const auto orNone = [](const std::string &chars) {
    return chars.empty() ? std::string("-") : chars;
  };
  // Rounds down: 2 right of 3 give 66. Without answers the share is 0, which avoids a division by
  // zero.
  const int percent = s.Answers ? s.Right * 100 / s.Answers : 0;
  return {
      Tr("Antworten: %s, richtig: %s", {std::to_string(s.Answers), std::to_string(percent) + " %"}),
      Tr("Reaktionszeit (Median): %s", {SecondsText(s.MedianMicros)}),
      Tr("Am langsamsten: %s", {orNone(s.Slowest)}),
      Tr("Am häufigsten falsch: %s", {orNone(s.MostMissed)})};
}

// The lines are built once to size the window and again to fill it. The height, 20 + 4 * 11 + 4 =
// 68, counts on RunSummaryLines giving four lines.
NRunSummaryWindow::NRunSummaryWindow(const NRunSummary &summary)
    : NWindow(RandomPlace(WidthFor(RunSummaryLines(summary)), int16_t(Top + 4 * LineHeight + 4)),
              Tr("Auswertung")),
      Summary(summary) {
  int16_t y = Top;
  for (const std::string &line : RunSummaryLines(summary)) {
    Insert(new NLabel(Left, y, line, UiFont()));
    y = int16_t(y + LineHeight);
  }
}

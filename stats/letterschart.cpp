/*
 * Draws three bars for each repertoire character from the shared figures in stats/statistics.h.
 * The constructor takes the largest frequency and the largest average time once, and Draw divides
 * by them while reading the figures afresh each time. Both maxima start at 1, so those divisions
 * are defined even with no answers recorded.
 */
#include "stats/letterschart.h"

#include "engine/morse.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/toolkit.h"
#include "stats/chart.h"
#include "stats/statistics.h"
#include "support/catalogue.h"

#include <algorithm>
#include <string>

namespace {

// The pointer is dereferenced unchecked, so each code in Repertoire must lie within
// FirstStatChar..LastStatChar.
const CharStat &StatOf(int k) {
  return *CharStatOf(uint8_t(Repertoire[k]));
}

// Serves as divisor: a character without answers counts as having one, which gives it an average
// of 0 instead of a division by zero.
int64_t Answered(const CharStat &e) {
  return std::max<int64_t>(1, e.Answers);
}

} // namespace

NLettersChart::NLettersChart() : NView(StatsPageBounds()) {
  for (int k = 0; k < RepertoireSize; ++k) {
    const CharStat &e = StatOf(k);
    MaxFrequency = std::max(MaxFrequency, e.Frequency);
    MaxAvgTime = std::max<int32_t>(MaxAvgTime, int32_t(e.TimeSum / Answered(e)));
  }
}

void NLettersChart::Draw() {
  const int16_t w = Bounds.Width(), h = Bounds.Height();
  const int16_t plot = int16_t(h - 60), width = int16_t(w - 10);
  // One column of the slot stays free between neighbours: a width of 630 gives slots of 11 and
  // bars of 3.
  const int16_t slot = int16_t(width / 53), bar = int16_t((slot - 1) / 3);
  FillRect(0, 0, 16383, 16383, SolidFill, Colour);
  // Lines at whole and half seconds (nine ticks are about half a second).
  ForEachScaleLine(MaxAvgTime, 9, plot, [&](int16_t offset, bool even) {
    DrawHLine(5, int16_t(plot - offset), int16_t(width + 5), even ? 10 : 2, 12);
  });

  const uint16_t font = UiFont();
  for (int k = 0; k < RepertoireSize; ++k) {
    const CharStat &e = StatOf(k);
    const int16_t x0 = int16_t(k * slot);
    const int64_t answers = Answered(e);
    FillRect(int16_t(x0 + 6), PlotRow(plot, int64_t{e.Frequency} * plot / MaxFrequency, plot),
             int16_t(x0 + 5 + bar), plot, SolidFill, 2);
    // The error bar reaches down from the share of correct answers: its height is the
    // share of answers that were not correct.
    FillRect(int16_t(x0 + 6 + bar),
             int16_t(std::clamp<int64_t>(e.Correct * plot / answers, 0, plot)),
             int16_t(x0 + 5 + 2 * bar), plot, SolidFill, 4);
    // Multiplying before dividing keeps the fraction: with TimeSum 900, 50 answers, MaxAvgTime 36
    // and plot 200 the height is 180000 / 36 / 50 = 100, half the plot for an average of 18.
    FillRect(int16_t(x0 + 6 + 2 * bar),
             PlotRow(plot, int64_t{e.TimeSum} * plot / MaxAvgTime / answers, plot),
             int16_t(x0 + 5 + 3 * bar), plot, SolidFill, 1);
    // Odd characters go ten rows lower, so that labels wider than a slot do not run into their
    // neighbours.
    DrawText(int16_t(x0 + 5), int16_t(plot + 2 + 10 * (k % 2)), RepertoireLabels[k], font, 0);
  }

  DrawHLine(5, plot, int16_t(width + 5), SolidLine, 0);
  DrawVLine(4, 0, plot, SolidLine, 0);

  DrawLegendEntry(int16_t(h - 36), 2,
                  Tr("Häufigkeit (Maximal %s)", {std::to_string(MaxFrequency)}));
  DrawLegendEntry(int16_t(h - 24), 4, Tr("Fehlerquote (0..100%)"));
  DrawLegendEntry(int16_t(h - 12), 1, Tr("Geschwindigkeit (Einheit: 1 resp. 0.5 s)"));
}

/*
 * Plots the progress history as two curves that share the horizontal axis but have a vertical
 * scale each. The constructor fixes both scales from the points present then, while Draw reads the
 * history again, so a new view is needed to rescale after points were added.
 */
#include "stats/memorychart.h"

#include "gfx/draw.h"
#include "stats/chart.h"
#include "stats/statistics.h"
#include "support/catalogue.h"

#include <algorithm>

namespace {

// Keeps the loops inside ProgressHistory whatever ProgressCount holds.
int ProgressPoints() {
  return std::clamp<int>(ProgressCount, 0, MaxProgress);
}

} // namespace

NMemoryChart::NMemoryChart() : NView(StatsPageBounds()) {
  for (int i = 0; i < ProgressPoints(); ++i) {
    MaxTime = std::max<int32_t>(MaxTime, ProgressHistory[i].AvgTime);
    MaxRate = std::max<int32_t>(MaxRate, ProgressHistory[i].ErrorRate);
  }
}

void NMemoryChart::Draw() {
  const int16_t w = Bounds.Width(), h = Bounds.Height();
  const int16_t plot = int16_t(h - 35), width = int16_t(w - 10), axis = int16_t(plot + 2);
  FillRect(0, 0, 16383, 16383, SolidFill, Colour);
  // Nine ticks are about half a second: dense lines at whole seconds, sparse between.
  ForEachScaleLine(MaxTime, 9, plot, [&](int16_t offset, bool even) {
    DrawHLine(5, int16_t(axis - offset), int16_t(width + 5), even ? 10 : 2, 9);
  });
  DrawHLine(5, axis, int16_t(width + 5), SolidLine, 0);
  DrawVLine(4, 2, axis, SolidLine, 0);
  DrawVLine(int16_t(width + 6), 2, axis, SolidLine, 0);
  // Ten per mille: one line per per cent.
  ForEachScaleLine(MaxRate, 10, plot, [&](int16_t offset, bool) {
    DrawHLine(5, int16_t(axis - offset), int16_t(width + 5), 5, 12);
  });

  const int points = ProgressPoints();
  // There is one gap fewer than points, and the divisor is at least 1 for none or one. The
  // division drops the remainder: 256 points on a width of 630 are 2 apart and end at column 515.
  const int step = width / std::max(1, points - 1);
  // The 64-bit parameters keep the product from overflowing. An ErrorRate of 150 with MaxRate 300
  // and plot 200 gives a height of 100.
  auto row = [&](int64_t value, int64_t max) { return PlotRow(axis, value * plot / max, plot); };
  // Each pass joins a point to its successor, so a single point draws nothing.
  for (int i = 0; i + 1 < points; ++i) {
    const ProgressPoint &a = ProgressHistory[i], &b = ProgressHistory[i + 1];
    const int16_t x1 = int16_t(5 + i * step), x2 = int16_t(5 + (i + 1) * step);
    DrawLine(x1, row(a.ErrorRate, MaxRate), x2, row(b.ErrorRate, MaxRate), 4);
    DrawLine(x1, row(a.AvgTime, MaxTime), x2, row(b.AvgTime, MaxTime), 1);
  }

  DrawLegendEntry(int16_t(h - 24), 4, Tr("Fehlerquote (Einheit: 1%)"));
  DrawLegendEntry(int16_t(h - 12), 1, Tr("Geschwindigkeit (Einheit: 1 resp. 0.5 s)"));
}

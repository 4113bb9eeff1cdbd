#include "stats/chart.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "gui/toolkit.h"

#include <algorithm>

NRect StatsPageBounds() {
  return MakeRect(2, 17, int16_t(ScreenWidth - 15), int16_t(ScreenHeight - 30));
}

void ForEachScaleLine(int64_t max, int64_t step, int64_t height,
                      const std::function<void(int16_t offset, bool even)> &line) {
  if (max <= 0 || step <= 0 || height < 0) return;
  const int64_t count = max / step;
  auto offsetOf = [&](int64_t i) { return step * i * height / max; };
  // The offsets rise with i by at most height per line, so each offset k has a
  // first line i = ceil(k * max / (step * height)) when any line falls on it.
  for (int64_t k = 0; k <= height; ++k) {
    int64_t i =
        height == 0 ? 1 : std::max<int64_t>(1, (k * max + step * height - 1) / (step * height));
    if (i > count || offsetOf(i) != k) continue;
    bool even = i % 2 == 0 || (i + 1 <= count && offsetOf(i + 1) == k);
    line(int16_t(k), even);
  }
}

int16_t PlotRow(int64_t base, int64_t offset, int64_t height) {
  return int16_t(base - std::clamp<int64_t>(offset, 0, std::max<int64_t>(0, height)));
}

void DrawLegendEntry(int16_t y, uint8_t colour, const std::string &text, int16_t x) {
  FillRect(int16_t(x + 5), y, int16_t(x + 10), int16_t(y + 6), SolidFill, colour);
  DrawRect(int16_t(x + 4), int16_t(y - 1), int16_t(x + 11), int16_t(y + 7), SolidLine, 0);
  DrawText(int16_t(x + 13), y, text, UiFont(), 0);
}

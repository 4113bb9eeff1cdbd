// What the pages of the statistics window share: their place in the window's
// notebook and the pieces the three charts are drawn from.
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <functional>
#include <string>

// Every page's bounds in the notebook: (2, 17)-(ScreenWidth - 15, ScreenHeight - 30).
NRect StatsPageBounds();

// A scale line every `step` units of a scale whose top `max` lies `height` pixels
// above its zero: line i (i = 1 .. max div step) is (step * i * height) div max pixels
// above zero. Calls line(offset, even) once for each distinct offset, from the
// lowest up, with even true when an even i falls on it; so a scale far taller than
// the plot draws at most one line per pixel row instead of one per unit.
void ForEachScaleLine(int64_t max, int64_t step, int64_t height,
                      const std::function<void(int16_t offset, bool even)> &line);

// The row of a value plotted `offset` pixels above row `base` on a plot `height`
// pixels tall; offsets beyond the plot (from a damaged record) stop at its edges.
int16_t PlotRow(int64_t base, int64_t offset, int64_t height);

// One legend entry at row y: a small square filled with colour in a black frame,
// the text beside it in the UI font; x moves it right from the page's left edge.
void DrawLegendEntry(int16_t y, uint8_t colour, const std::string &text, int16_t x = 0);

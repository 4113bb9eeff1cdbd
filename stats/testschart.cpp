/*
 * Plots the error rates of the recorded tests: a series in list order for the chosen tempo, and
 * two curves over a tempo axis for the latest and the average rate at each tempo. Recompute
 * gathers the distinct tempos, the top of the scale and the size of the series; Draw calls it
 * first, because the plotting relies on all three. The selector holds pointers to Tempos and
 * TempoChoice, so its notice needs just a recount and a repaint.
 */
#include "stats/testschart.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/listbox.h"
#include "gui/toolkit.h"
#include "stats/chart.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "support/collection.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t SelectorUsed = 1;

int Tests() {
  return std::clamp<int>(TestCount, 0, MaxTests);
}

int64_t CharsOf(const TestRecord &t) {
  return std::max<int64_t>(1, t.Chars);
}

// Error rate in per cent.
int64_t RateOf(const TestRecord &t) {
  // Whole per cent, rounded down: 3 errors in 40 characters give 300 / 40 = 7.
  return t.Errors * 100 / CharsOf(t);
}

// Whether test t belongs to the series of tempo (0: every test).
bool InSeries(const TestRecord &t, int16_t tempo) {
  return tempo == 0 || t.Tempo == tempo;
}

} // namespace

NTestsChart::NTestsChart()
    : NView(StatsPageBounds()), Tempos(std::make_unique<NNumberCollection>(MaxTests)) {
  const int16_t h = Bounds.Height();
  Selector = new NComboBox(MakeRect(135, int16_t(h - 41), 175, int16_t(h - 26)), &TempoChoice,
                           Tempos.get(), SelectorUsed);
  Insert(Selector);
}

NTestsChart::~NTestsChart() {
  // The selector refers to Tempos and TempoChoice: it goes first.
  delete Selector;
}

void NTestsChart::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evNotify && data == SelectorUsed) {
    Recompute();
    State |= sfRedraw;
  } else {
    NView::HandleEvent(kind, data);
  }
}

void NTestsChart::Recompute() {
  Tempos->FreeAllItems();
  for (int j = 0; j < Tests(); ++j) {
    // The 1 added makes up for the rounding down: a true rate of 7.5 counts as 7 and still fits
    // below a top of 8.
    MaxRate = int32_t(std::max<int64_t>(MaxRate, RateOf(TestList[j]) + 1));
    const std::string tempo = std::to_string(TestList[j].Tempo);
    if (Tempos->IndexOfString(tempo) == -1) Tempos->AddString(tempo);
  }
  // Draw joins neighbouring entries by lines, so ascending order makes the curves run from left to
  // right.
  Tempos->Sort();
  SelTempo = NumberValue(TempoChoice);
  int count = 0;
  for (int j = 0; j < Tests(); ++j) count += InSeries(TestList[j], SelTempo);
  SelCount = int16_t(std::max(1, count));
}

void NTestsChart::Draw() {
  Recompute();
  const int16_t w = Bounds.Width(), h = Bounds.Height();
  const int16_t plot = int16_t(h - 50), width = int16_t(w - 10);
  const uint16_t font = UiFont();
  // Multiplies before dividing to keep precision. With plot 200 and MaxRate 8, 3 errors in 150
  // characters give 60000 / 150 / 8 = 50, a quarter of the plot for 2 of 8 per cent.
  auto height = [&](int64_t errors, int64_t chars) {
    return std::clamp<int64_t>(errors * plot * 100 / std::max<int64_t>(1, chars) / MaxRate, 0,
                               plot);
  };
  auto row = [&](int64_t height) { return int16_t(plot - height); };

  FillRect(0, 0, 16383, 16383, SolidFill, Colour);
  ForEachScaleLine(MaxRate, 1, plot, [&](int16_t offset, bool) {
    DrawHLine(5, row(offset), int16_t(width + 5), 10, 15);
  });

  if (SelCount >= 2) {
    std::vector<int64_t> series;
    for (int j = 0; j < Tests(); ++j)
      if (InSeries(TestList[j], SelTempo))
        series.push_back(height(TestList[j].Errors, TestList[j].Chars));
    // The check for at least two tests keeps this divisor above zero; width 400 and 5 tests give
    // steps of 100.
    const int step = width / (SelCount - 1);
    for (size_t i = 0; i + 1 < series.size(); ++i)
      DrawLine(int16_t(5 + i * step), row(series[i]), int16_t(5 + (i + 1) * step),
               row(series[i + 1]), 4);
  }

  // The tempo axis runs from 0 at the left to 300 at the right.
  for (int i = 1; i <= 10; ++i) {
    DrawVLine(int16_t(width * i / 10 + 5), 0, plot, 10, 8);
    DrawText(int16_t((width - 12) * i / 10), 0, std::to_string(30 * i), font, 0);
  }

  if (Tests() > 0) {
    // Both curves start at the origin; a tempo outside 0..300 stays at the plot's edge.
    int16_t prevX = 0;
    int64_t prevLast = 0, prevAvg = 0;
    for (int k = 0; k < Tempos->Count(); ++k) {
      const int16_t tempo = NumberValue(Tempos->StringAt(k));
      const int16_t x = int16_t(std::clamp<int64_t>(int64_t{width} * tempo / 300, 0, width));
      int64_t last = 0, errors = 0, chars = 0;
      for (int j = 0; j < Tests(); ++j) {
        const TestRecord &t = TestList[j];
        if (t.Tempo != tempo) continue;
        // Overwritten by each later test of this tempo, so the newest one remains.
        last = height(t.Errors, t.Chars);
        errors += t.Errors;
        chars += t.Chars;
      }
      // Pools the characters, so long tests weigh more: 10 errors in 100 and none in 300 give 2.5
      // per cent, not 5.
      const int64_t avg = height(errors, chars);
      DrawLine(int16_t(prevX + 5), row(prevLast), int16_t(x + 5), row(last), 0);
      DrawLine(int16_t(prevX + 5), row(prevAvg), int16_t(x + 5), row(avg), 8);
      prevX = x;
      prevLast = last;
      prevAvg = avg;
    }
  }

  DrawHLine(5, plot, int16_t(width + 5), SolidLine, 0);
  DrawVLine(4, 0, plot, SolidLine, 0);

  // The legend colours 4, 8 and 0 must match those of the series, the average curve and the latest
  // curve above.
  DrawLegendEntry(int16_t(h - 36), 4, Tr("Fehler bei Tempo:"));
  DrawText(190, int16_t(h - 36), Tr("(Einheit: 1%)"), font, 0);
  DrawLegendEntry(int16_t(h - 24), 8, Tr("Fehler/Tempo (Durchschnitt)"));
  DrawLegendEntry(int16_t(h - 12), 0, Tr("Fehler/Tempo (Letzte Tests)"));
}

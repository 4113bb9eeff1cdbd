// The page "Tests" of the statistics window: the error rates of the listening tests
// as a series over the tests at one chosen tempo (or all tests) and as two curves
// over the tempo axis, the average and the latest test per tempo.
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <memory>
#include <string>

class NComboBox;
class NNumberCollection;

class NTestsChart : public NView {
public:
  NTestsChart();
  ~NTestsChart() override;
  // Recomputes the figures from the test list, then paints.
  void Draw() override;
  // The selector's notice recomputes and repaints.
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // Collects the tempos, raises MaxRate, reads the chosen tempo and counts its series.
  void Recompute();

  int32_t MaxRate = 1; // top of the error scale in per cent; never lowered
  // The distinct tempos of the tests in ascending order; room for one per test.
  std::unique_ptr<NNumberCollection> Tempos;
  std::string TempoChoice; // the selector's text
  int16_t SelTempo = 0;    // 0: all tests
  int16_t SelCount = 1;    // tests in the series, at least 1
  NComboBox *Selector;
};

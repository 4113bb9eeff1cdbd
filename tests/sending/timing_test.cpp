#include "sending/timing.h"

#include <gtest/gtest.h>

TEST(TimingFigures, LengthsAgainstTheIdealAtTheMeasuredSpeed) {
  using K = NElementKind;
  // Dots of 100, dashes of 270 and 330 (mean 300), gaps within characters of 100:
  // a unit of 100 us; character gaps a fifth long, word gaps a seventh short.
  std::vector<NElement> elements = {
      {K::Dot, 100},  {K::ElementGap, 100}, {K::Dash, 270}, {K::CharGap, 360},
      {K::Dash, 330}, {K::ElementGap, 100}, {K::Dot, 100},  {K::WordGap, 600},
      {K::Dot, 100},  {K::CharGap, 360},
  };
  NTimingFigures f = MeasureTiming(elements);
  EXPECT_DOUBLE_EQ(f.UnitMicros, 100);
  EXPECT_DOUBLE_EQ(f.Wpm, 12000);
  EXPECT_DOUBLE_EQ(f.DashDotRatio, 3);
  const auto &dash = f.Of[static_cast<size_t>(K::Dash)];
  EXPECT_EQ(dash.Count, 2);
  EXPECT_DOUBLE_EQ(dash.MeanMicros, 300);
  EXPECT_NEAR(dash.SpreadMicros, 30, 1e-9);
  EXPECT_EQ(f.Of[static_cast<size_t>(K::Dot)].SpreadMicros, 0);
  EXPECT_NEAR(f.Deviation(K::Dash), 0, 1e-9);
  EXPECT_NEAR(f.Deviation(K::CharGap), 20, 1e-9);
  EXPECT_NEAR(f.Deviation(K::WordGap), -100.0 / 7, 1e-9);
}

TEST(TimingFigures, KindsNotSentHaveNoFigures) {
  NTimingFigures none = MeasureTiming({});
  EXPECT_EQ(none.UnitMicros, 0);
  EXPECT_EQ(none.Wpm, 0);
  EXPECT_EQ(none.Deviation(NElementKind::Dot), 0);
  // Dashes alone: a speed, but no ratio and nothing for the dots.
  NTimingFigures dashes = MeasureTiming({{NElementKind::Dash, 180}, {NElementKind::CharGap, 200}});
  EXPECT_DOUBLE_EQ(dashes.UnitMicros, 60);
  EXPECT_EQ(dashes.DashDotRatio, 0);
  EXPECT_EQ(dashes.Deviation(NElementKind::Dot), 0);
  EXPECT_NEAR(dashes.Deviation(NElementKind::CharGap), 100.0 * (200.0 / 180 - 1), 1e-9);
}

// The timing report after a run: its figures as texts, the lengths' distribution its
// strips chart, and the report drawn with the real font in a window on the desktop.
#include "sending/timingreport.h"

#include "app/scripted_screen.h"
#include "gui/window.h"
#include "support/picture.h"

#include <gtest/gtest.h>

namespace {

using K = NElementKind;

} // namespace

TEST(TimingReport, LengthsCountedOnStepsUpToTwiceTheIdeal) {
  // Four steps of 50 over 0..200: borders count upwards, beyond and below at the ends.
  EXPECT_EQ(LengthCounts({0, 49, 50, 99, 100, 150, 199, 200, 1000, -5}, 100, 4),
            (std::vector<int>{3, 2, 1, 4}));
  EXPECT_EQ(LengthCounts({10, 20}, 0, 3), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(LengthCounts({10}, 100, 0).empty());
}

TEST(TimingReport, FiguresAsTheRowsShowThem) {
  using E = std::vector<NElement>;
  // A unit of 60 ms from dots of 60, dashes of 162 and 198 (mean 180, spread 18) and
  // element gaps of 60; character gaps of 150 ms, a sixth short; no word gaps.
  const E run = {{K::Dot, 60'000},      {K::ElementGap, 60'000}, {K::Dash, 162'000},
                 {K::CharGap, 150'000}, {K::Dash, 198'000},      {K::ElementGap, 60'000},
                 {K::Dot, 60'000},      {K::CharGap, 150'000}};
  const NTimingFigures f = MeasureTiming(run);
  EXPECT_EQ(TimingSummaryText(f), "20 WpM, Einheit 60 ms, Strich/Punkt 3,0");
  struct Row {
    K Kind;
    std::array<std::string, 4> Texts;
  };
  const Row rows[] = {
      {K::Dot, {"60", "60", "0 %", "0 %"}},        {K::Dash, {"180", "180", "0 %", "10 %"}},
      {K::ElementGap, {"60", "60", "0 %", "0 %"}}, {K::CharGap, {"180", "150", "-17 %", "0 %"}},
      {K::WordGap, {"-", "-", "-", "-"}},
  };
  for (const Row &r : rows) EXPECT_EQ(TimingRowTexts(f, r.Kind), r.Texts) << int(r.Kind);
  // A unit of 100 ms from dots a fifth short and dashes a fifth long: deviations with
  // their sign, and the ratio in tenths.
  const NTimingFigures uneven =
      MeasureTiming(E{{K::Dot, 80'000}, {K::ElementGap, 60'000}, {K::Dash, 360'000}});
  EXPECT_EQ(TimingRowTexts(uneven, K::Dot)[2], "-20 %");
  EXPECT_EQ(TimingRowTexts(uneven, K::Dash)[2], "+20 %");
  EXPECT_EQ(TimingSummaryText(uneven), "12 WpM, Einheit 100 ms, Strich/Punkt 4,5");
  EXPECT_EQ(TimingSummaryText(MeasureTiming({})), "Nichts gesendet");
}

class TimingReportScreen : public ScriptedDesktopTest {};

TEST_F(TimingReportScreen, StripsMarkTheIdealAndTheMean) {
  std::vector<NElement> run;
  for (int i = 0; i < 40; ++i) {
    // A unit of 50 ms: dots on it, varying a little, dashes a fifth long, gaps within
    // characters far too short (20 ms); character gaps varying about their ideal.
    run.push_back({K::Dot, 50'000 + (i % 5 - 2) * 2'000});
    run.push_back({K::ElementGap, 20'000});
    run.push_back({K::Dash, 180'000});
    run.push_back({K::CharGap, 150'000 + (i % 7 - 3) * 10'000});
  }
  auto *window = new NWindow(MakeRect(8, 30, 311, 170), "Zeiten");
  auto *report = new NTimingReport(MakeRect(4, 16, 299, 137), run);
  window->Insert(report);
  Desk->Insert(window);
  Desk->State |= sfRedraw;
  RunScript();
  KeepPicture(Machine, "timing-report");

  const NTimingFigures &f = report->Figures;
  const int16_t x0 = report->AbsoluteX(), y0 = report->AbsoluteY();
  const auto at = [&](int x, int y) { return Machine.Framebuffer[(y0 + y) * FrameWidth + x0 + x]; };
  for (size_t k = 0; k < ElementKinds; ++k) {
    SCOPED_TRACE(k);
    const NRect strip = report->StripOf(static_cast<K>(k));
    const int columns = strip.X2 - strip.X1 - 1;
    // The ideal's mark half-way along, black in the strip's middle row.
    const int ideal = strip.X1 + 1 + columns / 2, middle = (strip.Y1 + strip.Y2) / 2;
    EXPECT_EQ(at(ideal, middle), 0);
    // The mean's tick at the strip's top, in red, where its deviation puts it.
    std::vector<int> red;
    for (int x = strip.X1 + 1; x < strip.X2; ++x)
      if (at(x, strip.Y1 + 1) == 4) red.push_back(x);
    if (f.Of[k].Count == 0) {
      EXPECT_TRUE(red.empty());
      continue;
    }
    ASSERT_EQ(red.size(), 1u);
    const double share = (1 + f.Deviation(static_cast<K>(k)) / 100) / 2;
    EXPECT_NEAR(red[0], strip.X1 + 1 + share * columns, 1.0);
  }
  EXPECT_NEAR(f.UnitMicros, 50'000, 1e-6);
  EXPECT_NEAR(f.Deviation(K::Dash), 20, 1e-6);
  EXPECT_NEAR(f.Deviation(K::ElementGap), -60, 1e-6);
}

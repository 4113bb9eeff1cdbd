/*
 * Checks how the timing of a sending run becomes a stored result, and how results are kept in a
 * byte record. Figures from MeasureTiming go through MakeSendResult, which scales them to
 * integers; AddSendResult then returns the record with the result appended, and DecodeSendResults
 * reads the entries back, oldest first. The tests pin the scaling, the limits of the fields, the
 * bytes an entry begins with and the number of entries kept.
 */
#include "sending/results.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The character gap stays out of the unit: dots, dashes and element gaps make 300 + 660 + 300 us
// over 3 + 6 + 3 units.
NTimingFigures Figures() {
  using K = NElementKind;
  // Dots of 100, dashes of 300 and 360 (ratio 3.3), gaps within characters of 80 to 120.
  return MeasureTiming({{K::Dot, 100},
                        {K::ElementGap, 80},
                        {K::Dash, 300},
                        {K::ElementGap, 120},
                        {K::Dash, 360},
                        {K::CharGap, 360},
                        {K::Dot, 100},
                        {K::ElementGap, 100},
                        {K::Dot, 100}});
}

} // namespace

TEST(SendResults, ARunsFiguresGoInAndComeBackOut) {
  NTimingFigures f = Figures();
  ASSERT_DOUBLE_EQ(f.UnitMicros, 105); // 1260 us over 12 units
  NSendResult r =
      MakeSendResult(1798000000, NSendExercise::Callsigns, NSendKeying::IambicB, 42, 3, f);
  EXPECT_EQ(r.UnitMicros, 105u);
  EXPECT_EQ(r.DashDotMillis, 3300);
  // In thousandths of the ideal length: 100 against 105 gives -48.
  EXPECT_EQ(r.Deviation[static_cast<size_t>(NElementKind::Dot)],
            std::lround(1000 * (100 / f.UnitMicros - 1)));
  // The dashes lie 30 either side of their mean, 330, but the spread is a share of the ideal dash,
  // 315: 95 thousandths.
  EXPECT_EQ(r.Spread[static_cast<size_t>(NElementKind::Dash)],
            std::lround(30 / (3 * f.UnitMicros) * 1000));
  EXPECT_EQ(r.Spread[static_cast<size_t>(NElementKind::WordGap)], 0);

  std::string record = AddSendResult(AddSendResult("", r), NSendResult{});
  ASSERT_EQ(record.size(), 2 * SendResultBytes);
  EXPECT_EQ(DecodeSendResults(record), (std::vector<NSendResult>{r, NSendResult{}}));
  // Little-endian seconds first, then exercise and keying.
  EXPECT_EQ(record.substr(0, 6), std::string("\x80\x4d\x2b\x6b\x04\x02", 6));
}

TEST(SendResults, ValuesBeyondAFieldAreKeptAtItsEnd) {
  NTimingFigures f = Figures();
  f.DashDotRatio = 100;                                             // beyond 65.535
  f.Of[static_cast<size_t>(NElementKind::WordGap)] = {1, 1e9, 1e9}; // far beyond +3276.7 %
  NSendResult r = MakeSendResult(0, NSendExercise::Free, NSendKeying::Straight, 70000, -5, f);
  EXPECT_EQ(r.Chars, 65535);
  // Merely cast to the unsigned 16-bit field, -5 would read as 65531.
  EXPECT_EQ(r.Errors, 0);
  EXPECT_EQ(r.DashDotMillis, 65535);
  EXPECT_EQ(r.Deviation[static_cast<size_t>(NElementKind::WordGap)], 32767);
  EXPECT_EQ(r.Spread[static_cast<size_t>(NElementKind::WordGap)], 32767);
  EXPECT_EQ(MakeSendResult(0, NSendExercise::Free, NSendKeying::Straight, 0, 0, MeasureTiming({})),
            NSendResult{});
}

TEST(SendResults, ACutEntryIsLeftOutAndTheOldestGoFirst) {
  std::string record;
  for (uint32_t i = 0; i < MaxSendResults + 2; ++i) {
    NSendResult r;
    r.Seconds = i;
    record = AddSendResult(record, r);
  }
  std::vector<NSendResult> kept = DecodeSendResults(record);
  ASSERT_EQ(kept.size(), MaxSendResults);
  // Entries 0 and 1 made room for the last two added.
  EXPECT_EQ(kept.front().Seconds, 2u);
  EXPECT_EQ(kept.back().Seconds, MaxSendResults + 1);
  // A record cut inside its last entry (a newer version's longer entries are not
  // meant: the length of an entry is fixed).
  std::string cut = record.substr(0, 3 * SendResultBytes + 7);
  std::vector<NSendResult> three = DecodeSendResults(cut);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three.back().Seconds, 4u);
  // The three whole entries and the new one; the 7 bytes left over count for none.
  EXPECT_EQ(DecodeSendResults(AddSendResult(cut, kept.back())).size(), 4u);
}

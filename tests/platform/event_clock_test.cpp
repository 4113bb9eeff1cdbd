// An input event's own time (whole milliseconds of another clock) on the
// program's microsecond clock.
#include "platform/event_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct NStep {
  uint32_t SourceMs;
  uint64_t Received;
  uint64_t Stamp;
};
struct NScenario {
  std::string Name;
  std::optional<int64_t> SameClock;
  std::vector<NStep> Steps;
  bool SameAtEnd;
};

TEST(EventClock, PutsEachEventInItsMillisecondBeforeItsReceipt) {
  // On the same clock the program's microsecond 0 is the source's millisecond
  // 5000 (program = source ms * 1000 - 5000000).
  const int64_t same = -5000000;
  // A source whose 32-bit milliseconds wrap while the program runs: its 2^32 - 2
  // is the program's 10 ms.
  const int64_t wrapping = 10000 - (int64_t(1) << 32) * 1000 + 2000;
  // An event lies in its millisecond and before its receipt: it is stamped in
  // the middle of what is left of that millisecond.
  const NScenario scenarios[] = {
      {"same clock: in the event's millisecond, however late it is taken",
       same,
       {{5010, 10300, 10150},  // taken within its millisecond: before the receipt
        {5020, 20900, 20450},  // taken near its end
        {5030, 70000, 30500},  // taken 40 ms late (a busy loop)
        {5030, 70001, 30500}}, // the same millisecond again
       true},
      {"same clock across the wrap of the source's 32 bits",
       wrapping,
       {{0xFFFFFFFEu, 10400, 10200}, {0xFFFFFFFFu, 12000, 11500}, {1, 14000, 13500}},
       true},
      {"not the same clock after all: an event would lie after its receipt",
       same,
       {{5010, 10600, 10300}, {5100, 10700, 10700}, {5105, 15800, 15750}},
       false},
      {"the first event far older than a loop is ever late: another clock",
       same,
       {{5000, 900000, 900000}, {5010, 910000, 910000}},
       false},
      {"no clock known: the smallest gap between event and receipt is the offset",
       std::nullopt,
       {{100, 50000, 50000},  // the first sets it
        {110, 60200, 60101},  // a gap 200 us larger: the event lies before its receipt
        {120, 90000, 70507},  // taken 19 ms late: placed by the offset
        {115, 90001, 70507}}, // an older time never stamps before the one given
       false},
      {"no clock known: a source running 100 ppm slower than the program's is followed",
       std::nullopt,
       // Events taken as they happen, 100 s apart (the source counts 99.99 s), and
       // one 10 ms later taken 20 ms late: the offset grows with the source's lag
       // (by up to 200 ppm), so the late one is still placed in its millisecond.
       {{1000, 1000000, 1000000},
        {100990, 101000000, 101000000},
        {200980, 201000000, 201000000},
        {200990, 201030000, 201010506}},
       false},
  };
  for (const NScenario &s : scenarios) {
    SCOPED_TRACE(s.Name);
    NEventClock clock(s.SameClock);
    for (size_t i = 0; i < s.Steps.size(); ++i) {
      const NStep &step = s.Steps[i];
      EXPECT_EQ(clock.Stamp(step.SourceMs, step.Received), step.Stamp) << "step " << i;
    }
    EXPECT_EQ(clock.SameClock(), s.SameAtEnd);
  }
}

} // namespace

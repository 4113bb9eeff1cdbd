// The BIOS clock, the unit interval on its absolute timeline and the stamping
// of tone changes, through the headless backend's virtual clock.
#include "platform/headless_platform.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(BiosClock, TicksFollowTheTimerChipRate) {
  struct {
    uint64_t Micros, Ticks;
  } cases[] = {{0, 0},
               {54925, 0},
               {54926, 1},
               {1000000, 18},
               {1043582, 18},
               {1043583, 19},
               {3600000000ull, 65543}};
  for (auto c : cases) EXPECT_EQ(TicksAfter(c.Micros), c.Ticks) << c.Micros;
  for (uint64_t k : {1ull, 18ull, 19ull, 65543ull, 1ull << 33}) {
    EXPECT_EQ(TicksAfter(TickTime(k)), k);
    EXPECT_EQ(TicksAfter(TickTime(k) - 1), k - 1);
  }
  // After years of run time the arithmetic still holds (no 64-bit overflow).
  EXPECT_EQ(TicksAfter(TickTime(5000000000ull)), 5000000000ull);
}

TEST(BiosClock, TickCountWrapsAt32Bits) {
  NHeadlessPlatform p;
  p.SetTickOrigin(0xFFFFFFF0u);
  EXPECT_EQ(p.TickCount(), 0xFFFFFFF0u);
  uint32_t last = p.TickCount();
  for (int i = 0; i < 40; ++i) {
    p.IdleWait(); // nothing else pending: sleeps to the next tick
    uint32_t t = p.TickCount();
    EXPECT_EQ(uint32_t(t - last), 1u) << i;
    last = t;
  }
  EXPECT_EQ(last, 0x18u); // 0xFFFFFFF0 + 40, wrapped
}

struct NUnitFixture : ::testing::Test {
  NHeadlessPlatform P;
  volatile uint8_t Flag = 0;
  static constexpr uint32_t Unit = 10526;

  // Advances to just before `deadline` (flag still clear), then to it (set).
  void ExpectDeadline(uint64_t deadline) {
    P.AdvanceTo(deadline - 1);
    EXPECT_EQ(Flag, 0) << deadline;
    P.AdvanceTo(deadline);
    EXPECT_NE(Flag, 0) << deadline;
  }
};

TEST_F(NUnitFixture, LatenessOfTheLoopNeverAccumulates) {
  std::mt19937 random(1);
  std::uniform_int_distribution<uint32_t> lateness(0, Unit * 9 / 10);
  P.AdvanceTo(5000);
  P.StartInterval(Unit, &Flag);
  for (uint64_t i = 1; i <= 1000; ++i) {
    ExpectDeadline(5000 + i * Unit);
    P.Advance(lateness(random)); // the loop notices the flag late
    P.StartInterval(Unit, &Flag);
    EXPECT_EQ(Flag, 0);
  }
}

TEST_F(NUnitFixture, ALoopHeldUpByAUnitAndALateLoopPassOrMoreStartsAFreshTimeline) {
  static_assert(Unit < LateLoopMicros);
  struct {
    uint32_t Late;
    bool Continues;
  } cases[] = {{0, true},
               {Unit - 1, true},
               {Unit, true},
               {LateLoopMicros - 1, true},
               {LateLoopMicros, false},
               {5 * Unit, false}};
  for (auto c : cases) {
    P.StartInterval(Unit, &Flag);
    uint64_t deadline = P.Now() + Unit;
    ExpectDeadline(deadline);
    P.Advance(c.Late);
    P.StartInterval(Unit, &Flag);
    uint64_t next = c.Continues ? deadline + Unit : deadline + c.Late + Unit;
    if (next <= P.Now()) {
      EXPECT_NE(Flag, 0) << c.Late << ": the missed unit follows at once";
    } else {
      ExpectDeadline(next);
    }
    P.CancelInterval();
  }
}

TEST_F(NUnitFixture, ANewLengthContinuesFromThePreviousDeadline) {
  P.StartInterval(Unit, &Flag);
  ExpectDeadline(Unit);
  P.Advance(300);
  P.StartInterval(2 * Unit, &Flag);
  ExpectDeadline(3 * Unit);
}

TEST_F(NUnitFixture, ACancelledIntervalNeverSetsItsFlagAndIsNotWaitedFor) {
  P.StartInterval(Unit, &Flag);
  P.CancelInterval();
  P.IdleWait();
  EXPECT_EQ(P.Now(), TickTime(1)); // slept to the tick, not to the cancelled deadline
  EXPECT_EQ(Flag, 0);
  // The next wait starts afresh.
  P.StartInterval(Unit, &Flag);
  ExpectDeadline(TickTime(1) + Unit);
}

TEST_F(NUnitFixture, IdleWaitWakesAtTheDeadline) {
  P.StartInterval(Unit, &Flag);
  P.IdleWait();
  EXPECT_EQ(P.Now(), Unit);
  EXPECT_NE(Flag, 0);
}

// A call of the loop's pass after its look at the flag (a blinking cursor that
// reads the clock while it is drawn, the input polls) finds the deadline passed:
// the idle wait that ends the pass must return for the unit, not sleep to the
// next clock tick (a stall of up to 54.9 ms inside a character).
TEST_F(NUnitFixture, AnIdleWaitReturnsForAUnitThatElapsedEarlierInThePass) {
  for (uint64_t late : {0, 200, 9000}) {
    SCOPED_TRACE(late);
    P.StartInterval(Unit, &Flag);
    const uint64_t deadline = P.Now() + Unit;
    P.AdvanceTo(deadline - 1); // the loop looks at the flag: not yet
    ASSERT_EQ(Flag, 0);
    P.AdvanceTo(deadline + late); // time passes while a view is drawn ...
    P.TickCount();                // ... and its clock read finds the deadline
    ASSERT_NE(Flag, 0);
    P.IdleWait();
    EXPECT_EQ(P.Now(), deadline + late) << "slept after the unit had elapsed";
    // Not restarted: the next wait sleeps as usual (no spinning).
    P.IdleWait();
    EXPECT_GT(P.Now(), deadline + late);
  }
}

TEST_F(NUnitFixture, ToneChangesWhileHandlingAUnitCarryItsScheduledTime) {
  P.StartInterval(Unit, &Flag);
  P.AdvanceTo(Unit + 3000); // the loop notices the elapsed unit 3 ms late
  P.PollKey();
  ASSERT_NE(Flag, 0);
  P.StartInterval(Unit, &Flag); // restart, then the unit's tick is handled
  P.ToneOn(600);
  P.AdvanceTo(Unit + 3500); // still handling it
  P.ToneOff();
  P.ToneOn(700);
  P.PollKey(); // the next pass: changes are stamped when they are made
  P.Advance(100);
  P.ToneOff();
  std::vector<NToneEvent> expected = {{Unit, 600}, {Unit, 0}, {Unit, 700}, {Unit + 3600, 0}};
  EXPECT_EQ(P.ToneLog, expected);

  // After a hold-up the fresh unit starts when it is started.
  P.AdvanceTo(2 * Unit);
  P.PollKey();
  P.AdvanceTo(5 * Unit);
  P.StartInterval(Unit, &Flag);
  P.ToneOn(600);
  EXPECT_EQ(P.ToneLog.back(), (NToneEvent{5 * Unit, 600}));
}

TEST(UnitTimeline, StampsNeverGoBackwards) {
  NUnitTimeline t;
  volatile uint8_t flag = 0;
  t.Start(0, 1000, &flag);
  EXPECT_EQ(t.Stamp(900), 900u); // a key handler's change, during the unit
  t.Poll(1500);
  t.Start(1500, 1000, &flag); // the unit's scheduled time (1000) lies before it
  EXPECT_EQ(t.Stamp(1500), 1000u);
  t.EndUnit();
  EXPECT_EQ(t.Stamp(1600), 1600u);
  NUnitTimeline u;
  u.Start(0, 1000, &flag);
  EXPECT_EQ(u.Stamp(1200), 1200u);
  u.Poll(1200);
  u.Start(1200, 1000, &flag);
  EXPECT_EQ(u.Stamp(1200), 1200u); // not 1000: the earlier change was at 1200
}

} // namespace

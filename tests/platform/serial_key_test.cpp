#include "platform/serial_key.h"

#include "platform/headless_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Status lines driven by the test: each change is given with the time the clock
// shows when it wakes the waiting thread.
struct NFakeLines : NModemLines {
  std::mutex Lock;
  std::condition_variable Changed;
  struct NStep {
    int Lines;
    int64_t Micros;
    int HiddenCts, HiddenDsr; // changes of each line that came and went before
  };
  std::deque<NStep> Script;
  int Now = 0;
  bool Counting = false; // the port counts its lines' transitions
  int Cts = 0, Dsr = 0;  // and these are the counts
  bool Stopped = false;
  bool Broken = false;
  std::atomic<int64_t> Clock{0};
  // Outlives the lines, which the key owns.
  std::shared_ptr<std::atomic<int>> Interrupts = std::make_shared<std::atomic<int>>(0);

  int WaitChange() override {
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [&] { return Stopped || Broken || !Script.empty(); });
    if (Stopped || Broken) return -1;
    const NStep step = Script.front();
    Script.pop_front();
    Cts += ((step.Lines ^ Now) & ModemCts ? 1 : 0) + step.HiddenCts;
    Dsr += ((step.Lines ^ Now) & ModemDsr ? 1 : 0) + step.HiddenDsr;
    Now = step.Lines;
    Clock.store(step.Micros);
    return step.Lines;
  }
  int Lines() override {
    std::lock_guard<std::mutex> hold(Lock);
    return Broken ? -1 : Now;
  }
  void Interrupt() override {
    ++*Interrupts;
    std::lock_guard<std::mutex> hold(Lock);
    Stopped = true;
    Changed.notify_all();
  }
  bool Transitions(int &cts, int &dsr) override {
    std::lock_guard<std::mutex> hold(Lock);
    cts = Cts;
    dsr = Dsr;
    return Counting;
  }
  void Change(int lines, int64_t micros, int hiddenCts = 0, int hiddenDsr = 0) {
    std::lock_guard<std::mutex> hold(Lock);
    Script.push_back({lines, micros, hiddenCts, hiddenDsr});
    Changed.notify_all();
  }
  void Break() {
    std::lock_guard<std::mutex> hold(Lock);
    Broken = true;
    Changed.notify_all();
  }
};

// The changes taken until count have come (or two seconds have passed).
std::vector<NLineChange> TakeUntil(NSerialKey &key, size_t count) {
  std::vector<NLineChange> all;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (all.size() < count && std::chrono::steady_clock::now() < until) {
    for (const NLineChange &c : key.Take()) all.push_back(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return all;
}

} // namespace

TEST(SerialKey, EachChangeIsStampedWhenItWakesTheWaiter) {
  auto lines = std::make_unique<NFakeLines>();
  NFakeLines *fake = lines.get();
  fake->Clock = 500;
  NSerialKey key(std::move(lines), [fake] { return fake->Clock.load(); });
  fake->Change(ModemCts, 1000);
  fake->Change(0, 1480);
  // The same lines again (a pulse over before the thread woke) give no change.
  fake->Change(0, 1700);
  fake->Change(ModemDsr, 2000);
  fake->Change(ModemCts | ModemDsr, 2100);
  std::vector<NLineChange> expected = {
      {500, 0}, {1000, ModemCts}, {1480, 0}, {2000, ModemDsr}, {2100, ModemCts | ModemDsr}};
  EXPECT_EQ(TakeUntil(key, expected.size()), expected);
  EXPECT_FALSE(key.Failed());
  EXPECT_TRUE(key.Take().empty());
}

TEST(SerialKey, StopsItsWaitingThreadAndTellsAFailedPort) {
  {
    auto lines = std::make_unique<NFakeLines>();
    auto interrupts = lines->Interrupts;
    auto key = std::make_unique<NSerialKey>(std::move(lines), [] { return int64_t{0}; });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    key.reset(); // returns only once the waiting thread has ended
    EXPECT_GE(interrupts->load(), 1);
  }
  auto lines = std::make_unique<NFakeLines>();
  NFakeLines *fake = lines.get();
  NSerialKey key(std::move(lines), [] { return int64_t{7}; });
  fake->Break();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!key.Failed() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(key.Failed());
  EXPECT_EQ(key.Take(), (std::vector<NLineChange>{{7, 0}}));
}

TEST(SerialKey, DevicesWithoutStatusLinesAreRefusedWithAReason) {
  std::string error;
  EXPECT_EQ(OpenModemLines("/nonexistent/ttyS9", error), nullptr);
  EXPECT_FALSE(error.empty());
  // A pseudo-terminal has no modem lines to wait on.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  error.clear();
  EXPECT_EQ(OpenModemLines(ptsname(master), error), nullptr);
  EXPECT_FALSE(error.empty());
  close(master);
}

// The kernel counts every transition of the lines: a pulse that came and went
// before the thread woke is not stamped, but it is told.
TEST(SerialKey, PulsesOverBeforeTheThreadWokeAreCounted) {
  for (const bool counting : {true, false}) {
    SCOPED_TRACE(counting ? "the port counts" : "the port counts nothing");
    auto lines = std::make_unique<NFakeLines>();
    NFakeLines *fake = lines.get();
    fake->Counting = counting;
    NSerialKey key(std::move(lines), [fake] { return fake->Clock.load(); });
    fake->Change(ModemCts, 1000);
    fake->Change(ModemCts, 1200, 2);    // CTS fell and rose again: one whole pulse lost
    fake->Change(ModemDsr, 1300, 0, 2); // DSR's pulse lost, CTS fell as seen
    fake->Change(0, 1400);
    EXPECT_EQ(TakeUntil(key, 4),
              (std::vector<NLineChange>{{0, 0}, {1000, ModemCts}, {1300, ModemDsr}, {1400, 0}}));
    EXPECT_EQ(key.Missed(), counting ? 4u : 0u);
  }
}

// The platform takes the port's lines as the learner's key: CTS contact 0, DSR
// contact 1, stamped on its clock when the thread woke; a port that fails, or a
// watch that ends, releases what it held.
TEST(SerialKey, ThePortsLinesAreThePlatformsContacts) {
  NHeadlessPlatform p;
  const auto takeUntil = [&](size_t count) {
    std::vector<NContactChange> all;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (NContactChange c; all.size() < count && std::chrono::steady_clock::now() < until;)
      if (p.TakeContact(c))
        all.push_back(c);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return all;
  };
  auto lines = std::make_unique<NFakeLines>();
  NFakeLines *fake = lines.get();
  p.AdvanceTo(1000);
  p.WatchSerialLines(std::move(lines));
  EXPECT_TRUE(p.SerialKey().Watched);
  const auto change = [&](uint64_t at, int lines) {
    p.AdvanceTo(at);
    fake->Change(lines, 0);
    // Each change is taken before the clock moves on, as the thread would stamp it.
    return takeUntil(1);
  };
  using NChanges = std::vector<NContactChange>;
  EXPECT_EQ(change(2000, ModemCts), (NChanges{{2000, 0, true}}));
  EXPECT_EQ(change(2500, ModemCts | ModemDsr), (NChanges{{2500, 1, true}}));
  EXPECT_EQ(change(3000, ModemDsr), (NChanges{{3000, 0, false}}));
  p.AdvanceTo(3200);
  fake->Break(); // unplugged with DSR closed
  EXPECT_EQ(takeUntil(1), (NChanges{{3200, 1, false}}));
  EXPECT_TRUE(p.SerialKey().Failed);

  auto again = std::make_unique<NFakeLines>();
  fake = again.get();
  p.WatchSerialLines(std::move(again));
  EXPECT_FALSE(p.SerialKey().Failed);
  EXPECT_EQ(change(4000, ModemCts), (NChanges{{4000, 0, true}}));
  p.AdvanceTo(4100);
  std::string error;
  EXPECT_TRUE(p.WatchSerialKey("", error)); // the watch ends with CTS closed
  EXPECT_EQ(takeUntil(1), (NChanges{{4100, 0, false}}));
  EXPECT_FALSE(p.SerialKey().Watched);
  EXPECT_FALSE(p.WatchSerialKey("/nonexistent/ttyS9", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(p.SerialKey().Watched);
}

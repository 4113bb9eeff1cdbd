#include "platform/serial_key.h"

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
  std::deque<std::pair<int, int64_t>> Script;
  int Now = 0;
  bool Stopped = false;
  bool Broken = false;
  std::atomic<int64_t> Clock{0};
  // Outlives the lines, which the key owns.
  std::shared_ptr<std::atomic<int>> Interrupts = std::make_shared<std::atomic<int>>(0);

  int WaitChange() override {
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [&] { return Stopped || Broken || !Script.empty(); });
    if (Stopped || Broken) return -1;
    auto [lines, micros] = Script.front();
    Script.pop_front();
    Now = lines;
    Clock.store(micros);
    return lines;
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
  void Change(int lines, int64_t micros) {
    std::lock_guard<std::mutex> hold(Lock);
    Script.emplace_back(lines, micros);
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

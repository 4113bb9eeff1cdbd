// A key or paddles on a serial port's status lines (CTS and DSR): a thread waits on
// the kernel's modem-status wait, so that each change is stamped the moment the kernel
// wakes it, with no polling; the program takes the stamped changes at its own pace.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int ModemCts = 1;
constexpr int ModemDsr = 2;

// The status lines of one port. A test stands in for the port by its own lines.
class NModemLines {
public:
  virtual ~NModemLines() = default;
  // Blocks until CTS or DSR changes, then gives the lines (ModemCts | ModemDsr bits);
  // -1 once the port failed or Interrupt was called.
  virtual int WaitChange() = 0;
  // The lines now, -1 if the port failed.
  virtual int Lines() = 0;
  // Makes WaitChange return -1, now if it is waiting, else at its next call; may be
  // called from another thread, and again until the waiting thread has ended.
  virtual void Interrupt() = 0;
  // The changes of CTS and of DSR the port has counted since it was opened (the
  // kernel's transition counters); false where there are none.
  virtual bool Transitions(int & /*cts*/, int & /*dsr*/) { return false; }
};

// The lines of a serial device (e.g. /dev/ttyUSB0); null with error set if it cannot
// be opened or offers no modem-status wait.
std::unique_ptr<NModemLines> OpenModemLines(const std::string &device, std::string &error);

struct NLineChange {
  int64_t Micros; // on the clock given to NSerialKey
  int Lines;
  bool operator==(const NLineChange &) const = default;
};

class NSerialKey {
public:
  // clock: the program's microsecond clock, read the moment each change wakes the
  // thread. The lines as they are at the start count as the first change.
  // changed, if given, is called on the thread after each change it stamped.
  NSerialKey(std::unique_ptr<NModemLines> lines, std::function<int64_t()> clock,
             std::function<void()> changed = nullptr);
  ~NSerialKey();
  NSerialKey(const NSerialKey &) = delete;
  NSerialKey &operator=(const NSerialKey &) = delete;

  // The changes stamped since the last call, oldest first.
  std::vector<NLineChange> Take();
  // The port failed (unplugged); no further changes come.
  bool Failed() const { return Ended.load(); }
  // Changes of the lines that came and went again before the thread woke, so that
  // the lines no longer showed them (a pulse shorter than the thread's wake-up):
  // the transitions the port counted beyond those stamped. 0 where it counts none.
  uint32_t Missed() const { return MissedEdges.load(); }

private:
  // Waits from the lines last and the port's transition counts (if counted).
  void Run(int last, bool counted, int cts, int dsr);

  std::unique_ptr<NModemLines> Port;
  std::function<int64_t()> Clock;
  std::function<void()> Changed;
  std::mutex Lock;
  std::vector<NLineChange> Waiting;
  std::atomic<bool> Stopping{false};
  std::atomic<bool> Ended{false};
  std::atomic<uint32_t> MissedEdges{0};
  std::thread Waiter;
};

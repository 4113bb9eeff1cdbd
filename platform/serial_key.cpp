#include "platform/serial_key.h"

#include <chrono>
#include <utility>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

// The signal that breaks a waiting thread out of the modem-status wait. Its handler
// does nothing; installed without restarting, the wait returns EINTR.
constexpr int WakeSignal = SIGUSR2;

void Woken(int) {}

void InstallWake() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action = {};
    action.sa_handler = Woken;
    sigemptyset(&action.sa_mask);
    sigaction(WakeSignal, &action, nullptr);
  });
}

class NTtyLines : public NModemLines {
public:
  explicit NTtyLines(int fd) : Fd(fd) { InstallWake(); }
  ~NTtyLines() override { close(Fd); }

  int WaitChange() override {
    Thread.store(pthread_self());
    HaveThread.store(true);
    while (!Stopping.load()) {
      if (ioctl(Fd, TIOCMIWAIT, TIOCM_CTS | TIOCM_DSR) == 0) return Lines();
      if (errno != EINTR) return -1;
    }
    return -1;
  }

  int Lines() override {
    int bits = 0;
    if (ioctl(Fd, TIOCMGET, &bits) != 0) return -1;
    return ((bits & TIOCM_CTS) ? ModemCts : 0) | ((bits & TIOCM_DSR) ? ModemDsr : 0);
  }

  void Interrupt() override {
    Stopping.store(true);
    if (HaveThread.load()) pthread_kill(Thread.load(), WakeSignal);
  }

  bool Transitions(int &cts, int &dsr) override {
    serial_icounter_struct counts = {};
    if (ioctl(Fd, TIOCGICOUNT, &counts) != 0) return false;
    cts = counts.cts;
    dsr = counts.dsr;
    return true;
  }

private:
  int Fd;
  std::atomic<bool> Stopping{false};
  std::atomic<bool> HaveThread{false};
  std::atomic<pthread_t> Thread{};
};

#endif

} // namespace

std::unique_ptr<NModemLines> OpenModemLines(const std::string &device, std::string &error) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Opened without waiting for a carrier and without becoming the controlling terminal;
  // nothing is read or written, only the status lines watched.
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  int bits = 0;
  if (ioctl(fd, TIOCMGET, &bits) != 0) {
    error = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  // A key closes CTS or DSR to DTR or RTS: those carry the voltage (most ports
  // raise them on opening already).
  int raised = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd, TIOCMBIS, &raised);
  return std::make_unique<NTtyLines>(fd);
#else
  (void)device;
  error = "no serial ports here";
  return nullptr;
#endif
}

NSerialKey::NSerialKey(std::unique_ptr<NModemLines> lines, std::function<int64_t()> clock,
                       std::function<void()> changed)
    : Port(std::move(lines)), Clock(std::move(clock)), Changed(std::move(changed)) {
  // Counted before the lines are read: a change between the two is not lost.
  int cts = 0, dsr = 0;
  const bool counted = Port->Transitions(cts, dsr);
  int now = Port->Lines();
  if (now < 0) {
    Ended.store(true);
    return;
  }
  Waiting.push_back({Clock(), now});
  Waiter = std::thread([=, this] { Run(now, counted, cts, dsr); });
}

NSerialKey::~NSerialKey() {
  Stopping.store(true);
  if (!Waiter.joinable()) return;
  // The wake may come just before the thread begins to wait: repeat it until the
  // thread has ended.
  while (!Ended.load()) {
    Port->Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Waiter.join();
}

void NSerialKey::Run(int last, bool counted, int cts, int dsr) {
  while (!Stopping.load()) {
    int lines = Port->WaitChange();
    int64_t micros = Clock();
    if (lines < 0) break;
    // A line that went and came back before the thread woke is a change the wait saw
    // but the lines no longer show: nothing to stamp, but the port counted it.
    int nowCts = 0, nowDsr = 0;
    if (counted && Port->Transitions(nowCts, nowDsr)) {
      const int shown = ((lines ^ last) & ModemCts ? 1 : 0) + ((lines ^ last) & ModemDsr ? 1 : 0);
      const int counts = (nowCts - cts) + (nowDsr - dsr);
      if (counts > shown) MissedEdges += static_cast<uint32_t>(counts - shown);
      cts = nowCts;
      dsr = nowDsr;
    }
    if (lines == last) continue;
    last = lines;
    {
      std::lock_guard<std::mutex> hold(Lock);
      Waiting.push_back({micros, lines});
    }
    if (Changed) Changed();
  }
  Ended.store(true);
  if (Changed) Changed();
}

std::vector<NLineChange> NSerialKey::Take() {
  std::lock_guard<std::mutex> hold(Lock);
  std::vector<NLineChange> taken;
  taken.swap(Waiting);
  return taken;
}

#include "platform/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {
constexpr size_t FrameBytes = FrameWidth * FrameHeight;

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  // Buffered bytes may reach the disk only at the close, so a failing close counts as a failed
  // write. The release keeps the deleter from closing the file a second time.
  return std::fclose(f.release()) == 0 && ok;
}

} // namespace

// --- the stand-in serial port ---------------------------------------------------

struct NStandInPort {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Unplugged = false;
};

namespace {

// Lines that never change: the waiting thread sleeps until the port is unplugged or
// the watch ends.
class NStandInLines : public NModemLines {
public:
  explicit NStandInLines(std::shared_ptr<NStandInPort> port) : Port(std::move(port)) {}
  int WaitChange() override {
    std::unique_lock<std::mutex> hold(Port->Lock);
    // The condition is checked under the lock, so an unplug or interrupt that came before the wait
    // is seen at once and a spurious wake-up goes back to sleep. Both endings give -1.
    Port->Changed.wait(hold, [&] { return Port->Unplugged || Stopped; });
    return -1;
  }
  int Lines() override {
    std::lock_guard<std::mutex> hold(Port->Lock);
    return Port->Unplugged ? -1 : 0;
  }
  void Interrupt() override {
    std::lock_guard<std::mutex> hold(Port->Lock);
    Stopped = true;
    Port->Changed.notify_all();
  }

private:
  std::shared_ptr<NStandInPort> Port;
  bool Stopped = false; // guarded by the port's lock
};

} // namespace

bool NHeadlessPlatform::WatchSerialKey(const std::string &device, std::string &error) {
  if (StandInPort.empty() || device != StandInPort)
    return NPolledPlatform::WatchSerialKey(device, error);
  // A new port for each watch, so that an earlier unplug does not carry over. The lines object
  // shares ownership of it with the platform.
  StandIn = std::make_shared<NStandInPort>();
  WatchSerialLines(std::make_unique<NStandInLines>(StandIn));
  return true;
}

void NHeadlessPlatform::Unplug() {
  if (!StandIn) return;
  {
    // Held only for the flag: the woken thread must take this lock again before it can return.
    std::lock_guard<std::mutex> hold(StandIn->Lock);
    StandIn->Unplugged = true;
  }
  StandIn->Changed.notify_all();
  // The port's thread ends at once: waited for, so that the failure is there from
  // this virtual time on.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Real time bounds this loop, as the virtual clock stands still meanwhile; after five seconds it
  // returns even without a failure.
  while (SerialKey().Watched && !SerialKey().Failed && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

NHeadlessPlatform::NHeadlessPlatform() = default;

NHeadlessPlatform::~NHeadlessPlatform() {
  // The thread reads Clock, so it has to end before the members are destroyed.
  StopSerialKey();
  if (Platform == this) Platform = nullptr;
}

// --- clock and script -------------------------------------------------------

void NHeadlessPlatform::Advance(uint64_t micros) {
  AdvanceTo(Clock + micros);
}

void NHeadlessPlatform::AdvanceTo(uint64_t micros) {
  // The clock never runs backwards: a time already past leaves it where it is, but due input is
  // still delivered.
  Clock = std::max(Clock.load(), micros);
  Pump();
}

void NHeadlessPlatform::Schedule(const NScripted &item) {
  // Inserting after items of equal time keeps the order scripted: a press and release both at 200
  // stay press first.
  auto pos = std::upper_bound(Script.begin(), Script.end(), item.At,
                              [](uint64_t at, const NScripted &s) { return at < s.At; });
  Script.insert(pos, item);
  LastScriptTime = std::max(LastScriptTime, item.At);
}

void NHeadlessPlatform::ScriptKey(uint64_t at, uint16_t key) {
  Schedule({at, NScripted::KeyInput, key, false, {}});
}

void NHeadlessPlatform::ScriptText(uint64_t at, std::string_view text) {
  // Without the cast a byte such as 0x84 could be sign-extended to 0xFF84 where char is signed.
  for (char c : text) ScriptKey(at, static_cast<uint8_t>(c));
}

void NHeadlessPlatform::ScriptMouse(uint64_t at, int16_t x, int16_t y, uint8_t buttons) {
  Schedule({at, NScripted::MouseInput, 0, false, {x, y, buttons}});
}

void NHeadlessPlatform::ScriptContactKey(uint64_t at, uint16_t hid, bool down) {
  Schedule({at, NScripted::ContactInput, hid, down, {}});
}

void NHeadlessPlatform::ScriptClick(uint64_t at, int16_t x, int16_t y, uint8_t button,
                                    uint64_t holdMicros) {
  ScriptMouse(at, x, y, button);
  ScriptMouse(at + holdMicros, x, y, 0);
}

void NHeadlessPlatform::ScriptUnplug(uint64_t at) {
  Schedule({at, NScripted::UnplugInput, 0, false, {}});
}

void NHeadlessPlatform::ScriptQuit(uint64_t at) {
  Schedule({at, NScripted::QuitInput, 0, false, {}});
}

void NHeadlessPlatform::QuitWhenScriptDone(uint64_t settleMicros) {
  QuitWhenDone = true;
  QuitSettle = settleMicros;
}

bool NHeadlessPlatform::ScriptDone() const {
  return Script.empty() && Keys.empty() && !Mouse.Pending();
}

void NHeadlessPlatform::Pump() {
  // Items carry their own time along, so a jump from 0 to 5000 still stamps a contact scripted for
  // 1200 with 1200.
  while (!Script.empty() && Script.front().At <= Clock) {
    const NScripted &s = Script.front();
    switch (s.Kind) {
    case NScripted::KeyInput: Keys.push_back(s.Key); break;
    case NScripted::MouseInput:
      for (uint8_t bit : {PlatLeftButton, PlatRightButton, PlatMiddleButton}) {
        const bool down = s.State.Buttons & bit;
        // Only buttons that differ from the last scripted state are offered as contacts. Those
        // taken are remembered in ContactButtons and masked out below, so that one press does not
        // also act as a mouse button.
        if (((ScriptButtons ^ s.State.Buttons) & bit) &&
            ContactButton(bit, down, s.State.X, s.State.Y, s.At))
          ContactButtons = down ? ContactButtons | bit : ContactButtons & ~bit;
      }
      ScriptButtons = s.State.Buttons;
      Mouse.Move(s.State.X, s.State.Y);
      Mouse.SetButtons(s.State.Buttons & ~ContactButtons);
      break;
    case NScripted::ContactInput: ContactKey(s.Key, s.Down, s.At); break;
    case NScripted::QuitInput: Quit = true; break;
    case NScripted::UnplugInput: Unplug(); break;
    }
    Script.pop_front();
  }
  // Polled after the script, so input due by now is handed over before an elapsed interval is
  // noticed.
  Timeline.Poll(Clock);
}

uint32_t NHeadlessPlatform::TickCount() {
  // Unsigned addition wraps: an origin of 0xFFFFFFFF reads 0 after one tick.
  return TickOrigin + NPolledPlatform::TickCount();
}

void NHeadlessPlatform::WaitUntil(uint64_t, uint64_t next) {
  if (!Script.empty()) next = std::min(next, Script.front().At);
  // Stops at the end of the settling time if that is still ahead: last item at 1000, settling 500,
  // clock at 1200 and next at 9000 give 1500.
  if (QuitWhenDone && ScriptDone() && LastScriptTime + QuitSettle > Clock)
    next = std::min(next, LastScriptTime + QuitSettle);
  AdvanceTo(next);
}

bool NHeadlessPlatform::QuitRequested() {
  Pump();
  // Once set, Quit stays set, even if more input is scripted later.
  if (QuitWhenDone && ScriptDone() && Clock >= LastScriptTime + QuitSettle) Quit = true;
  return Quit;
}

// --- speaker ---------------------------------------------------------------

void NHeadlessPlatform::SoundTone(uint64_t stamp, uint16_t hz, uint32_t) {
  ToneLog.push_back({stamp, hz, false});
}

void NHeadlessPlatform::SoundSidetone(uint64_t stamp, uint16_t hz, uint32_t) {
  SidetoneLog.push_back({stamp, hz, false});
}

void NHeadlessPlatform::SoundWrongKey(uint64_t stamp) {
  ToneLog.push_back({stamp, ClickHz, true});
}

// --- video ------------------------------------------------------------------

bool NHeadlessPlatform::OpenGraphics() {
  if (!DisplayAvailable) return false;
  Graphics = true;
  std::memset(Framebuffer, 0, sizeof Framebuffer);
  Shown.Forget();
  return true;
}

void NHeadlessPlatform::CloseGraphics() {
  Graphics = false;
}

void NHeadlessPlatform::Present() {
  if (Graphics && Shown.Changed(*this)) ++PresentedFrames;
}

bool NHeadlessPlatform::SavePpm(const std::string &path) const {
  std::string header =
      "P6\n" + std::to_string(FrameWidth) + " " + std::to_string(FrameHeight) + "\n255\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  // For 320 x 200 the header takes 15 bytes and the pixels 192000. The resize comes before the
  // pointer is taken, as it may move the buffer.
  bytes.resize(header.size() + FrameBytes * 3);
  FrameToRgb(*this, bytes.data() + header.size());
  return WriteFile(path, bytes);
}

bool NHeadlessPlatform::SavePng(const std::string &path) const {
  std::vector<uint8_t> rgb(FrameBytes * 3);
  FrameToRgb(*this, rgb.data());
  return WriteFile(path, EncodePng(FrameWidth, FrameHeight, rgb.data()));
}

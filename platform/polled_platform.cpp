#include "platform/polled_platform.h"

#include <algorithm>
#include <utility>

namespace {
// The status line of each contact: CTS for contact 0, DSR for contact 1.
int SerialBit(int contact) {
  return contact ? ModemDsr : ModemCts;
}
} // namespace

NPolledPlatform::~NPolledPlatform() = default;

uint16_t NPolledPlatform::PollKey() {
  Timeline.EndUnit();
  Pump();
  if (Keys.empty()) return 0;
  const uint16_t key = Keys.front();
  Keys.pop_front();
  return key;
}

void NPolledPlatform::MouseState(int16_t &x, int16_t &y, uint8_t &buttons) {
  Timeline.EndUnit();
  Pump();
  const NMouseSample s = MousePresent() ? Mouse.Next() : NMouseSample{};
  x = s.X;
  y = s.Y;
  buttons = s.Buttons;
}

void NPolledPlatform::SetMousePosition(int16_t x, int16_t y) {
  Mouse.SetPosition(x, y);
  MovePointer(x, y);
}

void NPolledPlatform::SetMouseRange(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY) {
  Mouse.SetRange(minX, maxX, minY, maxY);
}

uint32_t NPolledPlatform::TickCount() {
  Pump();
  return static_cast<uint32_t>(TicksAfter(Micros()));
}

uint64_t NPolledPlatform::NowMicros() {
  const uint64_t now = Micros();
  Timeline.Poll(now);
  return now;
}

void NPolledPlatform::StartInterval(uint32_t micros, volatile uint8_t *flag) {
  Timeline.Start(Micros(), micros, flag);
}

void NPolledPlatform::CancelInterval() {
  Timeline.Cancel();
}

// Every change is stamped (the stamps never go backwards), even one that changes
// nothing; only changes reach the sound device.
void NPolledPlatform::SendTone(uint16_t hz) {
  const uint64_t stamp = Timeline.Stamp(Micros());
  if (hz == Tone) return;
  Tone = hz;
  SoundTone(stamp, hz, Timeline.UnitLength());
}

void NPolledPlatform::ToneOn(uint16_t hz) {
  if (hz >= MinToneHz) SendTone(hz);
}

void NPolledPlatform::ToneOff() {
  SendTone(0);
}

void NPolledPlatform::WrongKeySound() {
  const uint64_t stamp = Timeline.Stamp(Micros());
  Tone = 0;
  SoundWrongKey(stamp);
}

void NPolledPlatform::IdleWait() {
  Timeline.EndUnit();
  BeginIdle();
  Pump();
  // A unit that elapsed, now or earlier in this pass, is handled by the loop's
  // next pass, not after the next clock tick.
  const bool elapsed = Timeline.TakeElapse();
  TakeSerial();
  // A contact change wakes the wait once, as it arrives (InputArrived): the release
  // queued when a watch ends must not keep a loop that takes no contacts awake.
  if (std::exchange(InputArrived, false) || elapsed || !Keys.empty() || Mouse.Pending() ||
      QuitRequested()) {
    SkipIdle();
    return;
  }
  const uint64_t now = Micros();
  uint64_t next = TickTime(TicksAfter(now) + 1);
  if (Timeline.Running()) next = std::min(next, Timeline.Deadline());
  if (Wake) next = std::min(next, std::exchange(Wake, 0));
  WaitUntil(now, next);
}

void NPolledPlatform::Sidetone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) {
  SoundSidetone(stamp, hz < MinToneHz ? 0 : hz, unitMicros);
}

// --- the learner's key -------------------------------------------------------

void NPolledPlatform::WatchContacts(const NKeyContacts &contacts) {
  const uint64_t now = Micros();
  for (int c = 0; c < 2; ++c)
    if (ContactHeld[c]) ContactChange(c, false, now);
  Contacts = contacts;
}

bool NPolledPlatform::TakeContact(NContactChange &change) {
  Pump();
  TakeSerial();
  if (ContactChanges.empty()) return false;
  change = ContactChanges.front();
  ContactChanges.pop_front();
  return true;
}

void NPolledPlatform::ContactChange(int contact, bool down, uint64_t micros) {
  if (ContactHeld[contact] == down) return; // a key's auto-repeat
  ContactHeld[contact] = down;
  // Stamps never go backwards: the keyer takes its changes in order.
  if (!ContactChanges.empty()) micros = std::max(micros, ContactChanges.back().Micros);
  ContactChanges.push_back({micros, static_cast<uint8_t>(contact), down});
  InputArrived = true;
}

uint16_t NPolledPlatform::TakePressedKey() {
  Pump();
  return std::exchange(PressedKey, 0);
}

bool NPolledPlatform::ContactKey(uint16_t hid, bool down, uint64_t micros) {
  if (down && hid) {
    PressedKey = hid;
    InputArrived = true;
  }
  for (int c = 0; c < 2; ++c)
    if (hid && Contacts.Keys[c] == hid) {
      ContactChange(c, down, micros);
      return true;
    }
  return false;
}

bool NPolledPlatform::ContactButton(uint8_t bit, bool down, int x, int y, uint64_t micros) {
  const NFrameRect &a = Contacts.ButtonArea;
  for (int c = 0; c < 2; ++c) {
    if (!bit || Contacts.Buttons[c] != bit) continue;
    // A press outside the area is the mouse's; its release too.
    const bool inside =
        a.W <= 0 || a.H <= 0 || (x >= a.X && x < a.X + a.W && y >= a.Y && y < a.Y + a.H);
    if (down && !inside) return false;
    if (!down && !ContactHeld[c]) return false;
    ContactChange(c, down, micros);
    return true;
  }
  return false;
}

// --- the learner's key on a serial port ----------------------------------------

bool NPolledPlatform::WatchSerialKey(const std::string &device, std::string &error) {
  StopSerialKey();
  if (device.empty()) return true;
  std::unique_ptr<NModemLines> lines = OpenModemLines(device, error);
  if (!lines) return false;
  WatchSerialLines(std::move(lines));
  return true;
}

void NPolledPlatform::WatchSerialLines(std::unique_ptr<NModemLines> lines) {
  StopSerialKey();
  Serial = std::make_unique<NSerialKey>(std::move(lines), ThreadClock(), ThreadWake());
}

void NPolledPlatform::StopSerialKey() {
  if (!Serial) return;
  TakeSerial();
  Serial.reset();
  ReleaseSerial();
}

NSerialKeyState NPolledPlatform::SerialKey() {
  if (!Serial) return {};
  return {true, Serial->Failed(), Serial->Missed()};
}

void NPolledPlatform::TakeSerial() {
  if (!Serial) return;
  // Read first: once the port has failed, every change it stamped is waiting.
  const bool failed = Serial->Failed();
  for (const NLineChange &change : Serial->Take()) {
    const auto micros = static_cast<uint64_t>(std::max<int64_t>(0, change.Micros));
    for (int c = 0; c < 2; ++c)
      if ((change.Lines ^ SerialLines) & SerialBit(c))
        ContactChange(c, change.Lines & SerialBit(c), micros);
    SerialLines = change.Lines;
  }
  if (failed) ReleaseSerial(); // a failed port holds nothing any more
}

void NPolledPlatform::ReleaseSerial() {
  const uint64_t now = Micros();
  for (int c = 0; c < 2; ++c)
    if (SerialLines & SerialBit(c)) ContactChange(c, false, now);
  SerialLines = 0;
}

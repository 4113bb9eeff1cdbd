#include "platform/polled_platform.h"

#include <algorithm>
#include <utility>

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
  if (std::exchange(InputArrived, false) || elapsed || !Keys.empty() || Mouse.Pending() ||
      QuitRequested()) {
    SkipIdle();
    return;
  }
  const uint64_t now = Micros();
  uint64_t next = TickTime(TicksAfter(now) + 1);
  if (Timeline.Running()) next = std::min(next, Timeline.Deadline());
  WaitUntil(now, next);
}

// The time an input event carries, on another clock in whole milliseconds (an X
// server's: 32 bits, wrapping), put on the program's microsecond clock, so that a
// key's edge counts from when the server had it, not from when the program's loop
// came round to it.
#pragma once

#include <cstdint>
#include <optional>

class NEventClock {
public:
  // sameClock: where the source's clock stands against the program's (program
  // microseconds = source milliseconds * 1000 + sameClock) if the source probably
  // reads the same clock, as an X server on this machine does. It is taken when
  // the first event fits it (it arrived within MaxFirstDelayMicros after its time)
  // and kept until an event would lie after its own receipt. Otherwise the offset
  // is estimated from the events themselves: the smallest gap between an event's
  // time and its receipt, allowed to grow by DriftPerMillion of the time passed,
  // so that a clock running slower than the program's is followed.
  explicit NEventClock(std::optional<int64_t> sameClock = std::nullopt);
  // The event of sourceMs that the program took at receivedMicros (its clock):
  // the middle of that millisecond, never after receivedMicros and never before
  // the stamp given before.
  uint64_t Stamp(uint32_t sourceMs, uint64_t receivedMicros);
  // True while the source's clock is taken as the same as the program's.
  bool SameClock() const { return Same; }

  static constexpr int64_t MaxFirstDelayMicros = 250000;
  static constexpr int64_t DriftPerMillion = 200;

private:
  bool Started = false;
  bool Same = false;
  int64_t Offset = 0; // program microseconds at the start of source millisecond 0
  int64_t LastMs = 0; // the last event's source time, unwrapped
  int64_t LastReceived = 0;
  uint64_t LastStamp = 0;
};

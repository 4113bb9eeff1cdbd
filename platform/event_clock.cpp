#include "platform/event_clock.h"

#include <algorithm>

namespace {
int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}
} // namespace

NEventClock::NEventClock(std::optional<int64_t> sameClock)
    : Same(sameClock.has_value()), Offset(sameClock.value_or(0)) {}

uint64_t NEventClock::Stamp(uint32_t sourceMs, uint64_t receivedMicros) {
  const auto received = static_cast<int64_t>(receivedMicros);
  // The source's milliseconds without their wrap: counted on from the last event
  // (events come in order, a little back or far on), the first one placed against
  // the receipt when the clocks are probably the same.
  int64_t ms = sourceMs;
  if (Started) {
    ms = LastMs + static_cast<int32_t>(sourceMs - static_cast<uint32_t>(LastMs));
  } else if (Same) {
    const int64_t expected = FloorDiv(received - Offset, 1000);
    ms = expected - static_cast<int32_t>(static_cast<uint32_t>(expected) - sourceMs);
  }
  // The offset that would put the event at its receipt: the true one is no larger.
  const int64_t atReceipt = received - ms * 1000;
  if (!Started) {
    if (!Same || atReceipt < Offset || atReceipt - Offset > MaxFirstDelayMicros) {
      Same = false;
      Offset = atReceipt;
    }
  } else if (Same) {
    if (atReceipt < Offset) { // the event would lie after its receipt: another clock
      Same = false;
      Offset = atReceipt;
    }
  } else {
    const int64_t drift = (received - LastReceived) * DriftPerMillion / 1000000;
    Offset = std::min(atReceipt, Offset + std::max<int64_t>(drift, 0));
  }
  Started = true;
  LastMs = ms;
  LastReceived = received;
  // The event happened within its millisecond and before its receipt: the middle
  // of what is left of that.
  const int64_t begin = ms * 1000 + Offset;
  const int64_t end = std::min(begin + 1000, received);
  const int64_t middle = begin + (end - begin) / 2;
  LastStamp = std::max(LastStamp, static_cast<uint64_t>(std::clamp<int64_t>(middle, 0, received)));
  return LastStamp;
}

/*
 * Turns changes of two contacts into key edges, which gather in one list until Take empties it.
 * With paddles each change goes to the keyer, and Advance has to follow the clock for elements
 * that fall due between changes; with a straight key Contact makes the edges itself and Advance
 * does nothing.
 */
#include "sending/keyinput.h"

namespace {

NPaddleMode ModeOf(NSendKeying keying) {
  switch (keying) {
  case NSendKeying::IambicA: return NPaddleMode::IambicA;
  case NSendKeying::Ultimatic: return NPaddleMode::Ultimatic;
  case NSendKeying::Bug: return NPaddleMode::Bug;
  default: return NPaddleMode::IambicB;
  }
}

} // namespace

NSendInput::NSendInput(NSendKeying keying, bool swapped, int64_t unitMicros)
    : Keying(keying), Swapped(swapped), Keyer(ModeOf(keying), unitMicros) {}

void NSendInput::Contact(int64_t micros, NContact which, bool closed) {
  auto c = static_cast<int>(which);
  if (Closed[c] == closed) return;
  if (Paddles()) {
    Closed[c] = closed;
    bool dot = (which == NContact::A) != Swapped;
    Keyer.Paddle(micros, dot ? NPaddle::Dot : NPaddle::Dash, closed, Edges);
    return;
  }
  // Either contact keys: with A closed, closing B adds no edge, and the key goes up once both are
  // open.
  bool before = Closed[0] || Closed[1];
  Closed[c] = closed;
  bool after = Closed[0] || Closed[1];
  if (after != before) Edges.push_back({micros, after});
}

void NSendInput::Lines(int64_t micros, int lines) {
  Contact(micros, NContact::A, (lines & 1) != 0);
  Contact(micros, NContact::B, (lines & 2) != 0);
}

void NSendInput::Advance(int64_t micros) {
  if (Paddles()) Keyer.Advance(micros, Edges);
}

int64_t NSendInput::NextChange() const {
  return Paddles() ? Keyer.NextChange() : NPaddleKeyer::Never;
}

std::vector<NKeyEdge> NSendInput::Take() {
  std::vector<NKeyEdge> taken;
  taken.swap(Edges);
  return taken;
}

/*
 * Runs a state machine of rest, mark and gap that turns paddle changes into timed key edges.
 * Paddle and Advance both go through RunUntil, which ends each phase due by the given time; at a
 * gap's end Decide picks the next element from the paddles held or remembered, or lets the keyer
 * rest. Edges leave through SetOutput, which derives the key's state from the phase and the
 * paddles, so these have to be set before it is called. Calls must come in time order.
 */
#include "sending/paddles.h"

namespace {

NPaddle Other(NPaddle p) {
  return p == NPaddle::Dot ? NPaddle::Dash : NPaddle::Dot;
}

int Index(NPaddle p) {
  return static_cast<int>(p);
}

} // namespace

// A unit of at least 1 gives every phase a length; with 0, RunUntil would loop for ever on a held
// paddle.
NPaddleKeyer::NPaddleKeyer(NPaddleMode mode, int64_t unitMicros)
    : Mode(mode), Unit(unitMicros > 0 ? unitMicros : 1) {}

void NPaddleKeyer::Paddle(int64_t micros, NPaddle paddle, bool down, std::vector<NKeyEdge> &out) {
  // What falls due before the change happens first; a decision due at the very
  // moment of the change sees the paddles as changed.
  RunUntil(micros, false, out);
  int p = Index(paddle);
  if (Held[p] == down) {
    RunUntil(micros, true, out);
    return;
  }
  Held[p] = down;
  if (down) PressedAt[p] = micros;
  if (Mode == NPaddleMode::Bug) {
    if (paddle == NPaddle::Dash)
      SetOutput(micros, out);
    else if (down && State == Phase::Rest)
      StartMark(micros, NPaddle::Dot, out);
  } else if (down) {
    if (State == Phase::Rest) {
      StartMark(micros, paddle, out);
    } else if (State == Phase::Mark && PhaseStart == micros && paddle == NPaddle::Dot) {
      // Both paddles pressed at the same moment: the dot goes first.
      StartMark(micros, NPaddle::Dot, out);
      // Set after StartMark, which clears both memories.
      Remembered[Index(NPaddle::Dash)] = true;
    } else if (paddle != Element &&
               (Mode == NPaddleMode::IambicB || Mode == NPaddleMode::Ultimatic)) {
      Remembered[p] = true;
    }
  }
  RunUntil(micros, true, out);
}

void NPaddleKeyer::Advance(int64_t micros, std::vector<NKeyEdge> &out) {
  RunUntil(micros, true, out);
}

int64_t NPaddleKeyer::NextChange() const {
  return State == Phase::Rest ? Never : PhaseEnd;
}

// Each phase starts from the end of the one before, not from micros, so a late call gives the same
// times: a dot held from 0 at a unit of 100 goes up at 100 and down again at 200 even if the next
// call is at 250.
void NPaddleKeyer::RunUntil(int64_t micros, bool atItToo, std::vector<NKeyEdge> &out) {
  while (State != Phase::Rest && (PhaseEnd < micros || (atItToo && PhaseEnd == micros))) {
    int64_t end = PhaseEnd;
    if (State == Phase::Mark) {
      State = Phase::Gap;
      PhaseStart = end;
      PhaseEnd = end + Unit;
      SetOutput(end, out);
    } else {
      Decide(end, out);
    }
  }
}

void NPaddleKeyer::Decide(int64_t micros, std::vector<NKeyEdge> &out) {
  NPaddle last = Element;
  NPaddle other = Other(last);
  bool heldLast = Held[Index(last)];
  bool heldOther = Held[Index(other)];
  bool rememberedOther = Remembered[Index(other)];
  switch (Mode) {
  case NPaddleMode::Bug:
    if (Held[Index(NPaddle::Dot)]) return StartMark(micros, NPaddle::Dot, out);
    break;
  case NPaddleMode::IambicA:
    if (heldOther) return StartMark(micros, other, out);
    if (heldLast) return StartMark(micros, last, out);
    break;
  case NPaddleMode::IambicB:
    if (heldOther || rememberedOther) return StartMark(micros, other, out);
    if (heldLast) return StartMark(micros, last, out);
    break;
  case NPaddleMode::Ultimatic:
    if (heldLast && heldOther) {
      // The paddle pressed last repeats; pressed together, the dot went first and the
      // dash counts as the later one.
      int64_t dotAt = PressedAt[Index(NPaddle::Dot)];
      int64_t dashAt = PressedAt[Index(NPaddle::Dash)];
      return StartMark(micros, dashAt >= dotAt ? NPaddle::Dash : NPaddle::Dot, out);
    }
    if (heldOther || rememberedOther) return StartMark(micros, other, out);
    if (heldLast) return StartMark(micros, last, out);
    break;
  }
  State = Phase::Rest;
  PhaseEnd = Never;
  SetOutput(micros, out);
}

void NPaddleKeyer::StartMark(int64_t micros, NPaddle element, std::vector<NKeyEdge> &out) {
  State = Phase::Mark;
  Element = element;
  PhaseStart = micros;
  PhaseEnd = micros + (element == NPaddle::Dot ? 1 : 3) * Unit;
  // Clearing makes a remembered tap count once. In mode B, when both paddles are let go during a
  // squeezed dot, the dash noted below still follows; as it starts the dot is no longer held, so
  // the keyer then rests.
  Remembered[0] = Remembered[1] = false;
  // Mode B remembers the other paddle held as the element begins (a squeeze).
  if (Mode == NPaddleMode::IambicB) Remembered[Index(Other(element))] = Held[Index(Other(element))];
  SetOutput(micros, out);
}

void NPaddleKeyer::SetOutput(int64_t micros, std::vector<NKeyEdge> &out) {
  bool down = State == Phase::Mark || (Mode == NPaddleMode::Bug && Held[Index(NPaddle::Dash)]);
  if (down == Output) return;
  Output = down;
  // A mark started again at the moment it ended joins the one before.
  if (!out.empty() && out.back().Micros == micros && out.back().Down != down) {
    // Once Advance(500) has ended a dot in Bug mode, closing the dash paddle at 500 takes back the
    // up edge still at the end of out, and the key stays down unbroken.
    out.pop_back();
    return;
  }
  out.push_back({micros, down});
}

// The changes must be in time order and end with the paddles released: a held one starts another
// element at each decision, and the last loop runs until the keyer rests.
std::vector<NKeyEdge> KeyPaddles(NPaddleMode mode, int64_t unitMicros,
                                 const std::vector<NPaddleChange> &changes) {
  NPaddleKeyer keyer(mode, unitMicros);
  std::vector<NKeyEdge> edges;
  for (const NPaddleChange &c : changes) keyer.Paddle(c.Micros, c.Which, c.Down, edges);
  while (keyer.NextChange() != NPaddleKeyer::Never) keyer.Advance(keyer.NextChange(), edges);
  return edges;
}

// The paddle keyer: two paddles (dot and dash) turned into key edges at exact times,
// as an electronic keyer does it. Times are microseconds on the input's own clock;
// the keyer is driven by the paddle changes and by advancing its clock, so that the
// same timeline always gives the same edges however often it is advanced.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

enum class NPaddleMode : uint8_t {
  // Squeezed, dots and dashes alternate; released, the element sounding is finished
  // and the keyer stops. The paddles count as they are held at the end of each
  // element's gap, so a tap that is over by then is not sent.
  IambicA,
  // As A, but the other paddle pressed (or still held) at any time during an element
  // or its gap is remembered: released during a squeeze, one more element follows.
  IambicB,
  // Squeezed, the paddle pressed last repeats its element (no alternation); a tap of
  // the other paddle during an element is remembered and sent once.
  Ultimatic,
  // The semi-automatic key: the dot paddle gives a train of dots, the dash paddle
  // keys directly as a straight key does.
  Bug,
};

enum class NPaddle : uint8_t { Dot = 0, Dash = 1 };

struct NKeyEdge {
  int64_t Micros;
  bool Down;
  bool operator==(const NKeyEdge &) const = default;
};

class NPaddleKeyer {
public:
  static constexpr int64_t Never = std::numeric_limits<int64_t>::max();

  NPaddleKeyer(NPaddleMode mode, int64_t unitMicros);

  // A paddle pressed or released at micros (not before any earlier call's time); the
  // edges due up to micros are appended to out first.
  void Paddle(int64_t micros, NPaddle paddle, bool down, std::vector<NKeyEdge> &out);
  // Moves the clock to micros, appending the edges due up to it.
  void Advance(int64_t micros, std::vector<NKeyEdge> &out);
  // When the keyer next changes on its own (Never while it rests).
  int64_t NextChange() const;
  bool KeyDown() const { return Output; }

private:
  enum class Phase : uint8_t { Rest, Mark, Gap };
  void RunUntil(int64_t micros, bool atItToo, std::vector<NKeyEdge> &out);
  void Decide(int64_t micros, std::vector<NKeyEdge> &out);
  void StartMark(int64_t micros, NPaddle element, std::vector<NKeyEdge> &out);
  void SetOutput(int64_t micros, std::vector<NKeyEdge> &out);

  NPaddleMode Mode;
  int64_t Unit;
  Phase State = Phase::Rest;
  int64_t PhaseStart = 0;
  int64_t PhaseEnd = Never;
  NPaddle Element = NPaddle::Dot; // the element sounding or last sounded
  bool Held[2] = {false, false};
  int64_t PressedAt[2] = {0, 0};
  bool Remembered[2] = {false, false};
  bool Output = false;
};

// The edges a whole timeline of paddle changes gives, the keyer run to its rest.
struct NPaddleChange {
  int64_t Micros;
  NPaddle Which;
  bool Down;
};
std::vector<NKeyEdge> KeyPaddles(NPaddleMode mode, int64_t unitMicros,
                                 const std::vector<NPaddleChange> &changes);

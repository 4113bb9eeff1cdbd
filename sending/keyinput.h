// The learner's key as the sending practice sees it: two contacts (two keys of the
// keyboard, two mouse buttons, a serial port's CTS and DSR) turned into key edges, by a
// straight key (either contact keys) or by paddles through the paddle keyer.
#pragma once

#include <cstdint>
#include <vector>

#include "sending/paddles.h"
#include "sending/results.h"

enum class NContact : uint8_t { A = 0, B = 1 };

class NSendInput {
public:
  // Paddles: contact A the dot, B the dash, the other way round when swapped (a
  // left-handed sender). unitMicros: the keyer's unit.
  NSendInput(NSendKeying keying, bool swapped, int64_t unitMicros);

  // A contact closed or opened at micros (not before an earlier call's time).
  void Contact(int64_t micros, NContact which, bool closed);
  // Both contacts at once as bits (1: A, 2: B), as a port's status lines give them.
  void Lines(int64_t micros, int lines);
  // Moves the clock to micros: the keyer's elements due by then.
  void Advance(int64_t micros);
  // When the keyer next changes the key on its own (NPaddleKeyer::Never if it rests).
  int64_t NextChange() const;
  // The key edges since the last call, oldest first.
  std::vector<NKeyEdge> Take();

private:
  bool Paddles() const { return Keying != NSendKeying::Straight; }

  NSendKeying Keying;
  bool Swapped;
  NPaddleKeyer Keyer;
  bool Closed[2] = {false, false};
  std::vector<NKeyEdge> Edges;
};

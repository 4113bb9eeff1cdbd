// Speeds as radio amateurs give them: words per minute of the word "PARIS" (50 units
// in the usual timing), at the character speed (the unit alone) and at the effective
// speed (the unit and the keyer's spacing, slower spacing giving Farnsworth timing).
#pragma once

#include <cstdint>
#include <string>

constexpr int ParisUnits = 50;

// Words per minute whose dot lasts unitMicros.
double CharWpm(uint32_t unitMicros);
// The units the keyer takes for "paris " with a pause of pause units and the extra
// spaces after each character and after the blank.
int ParisWordUnits(int pause, int extraChar, int extraWord);
// Words per minute of "paris " as the keyer sounds it.
double EffectiveWpm(uint32_t unitMicros, int pause, int extraChar, int extraWord);

// The settings that give a character speed and an effective speed in wpm.
struct NWpmTiming {
  int Tempo;
  int Pause;
  int ExtraChar;
  int ExtraWord;
  bool operator==(const NWpmTiming &) const = default;
};
// For the normalised scale text: the pause and the extra spaces (only where a pause of
// MaxCharPause is not enough; split between character and word spaces 3 to 4, so that
// the added silence stands 3 to 7 between the gaps of characters and words) whose
// word comes nearest to charWpm / effectiveWpm of it, and the speed (within
// MinTempo..MaxTempo) whose unit comes nearest to charWpm.
NWpmTiming WpmTiming(const std::string &scale, double charWpm, double effectiveWpm);

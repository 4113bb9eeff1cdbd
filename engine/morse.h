// The Morse code of every character, the 54-character repertoire in the order the
// statistics keep it, and the normalisation of typed or text characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Bit i (least significant first) is time unit i of the character: 1 = tone on.
// A dot is one 1-bit, a dash three; elements are separated by one 0-bit; 0 = no code.
using MorseCode = uint32_t;

// Indexed by CP437 code. Only the 54 repertoire characters have a non-zero entry
// (all within 32..148); the blank and the upper-case letters have none.
extern const std::array<MorseCode, 256> MorseTable;

constexpr int RepertoireSize = 54;
// The repertoire in its fixed order (CP437 bytes, NUL-terminated).
extern const char Repertoire[RepertoireSize + 1];
// The label under which each repertoire character is shown ("$" is "ch", ";" is "SK",
// "_" is "EB", every other character itself).
extern const std::array<const char *, RepertoireSize> RepertoireLabels;

// Index 0..53 of c in the repertoire, -1 if c is not a repertoire character.
int RepertoireIndex(uint8_t c);
inline bool IsRepertoireChar(uint8_t c) {
  return MorseTable[c] != 0;
}
// The characters of text, in order and with repetitions, that are repertoire characters.
std::string FilterSet(const std::string &text);

// The character sounded for c: upper-case A..Z become lower-case, CR a blank, NUL
// stays 0, 255 means c is skipped (other control characters, characters without code).
uint8_t NormalizeChar(uint8_t c);
// CharPause plus the bit length of code (0 counts as length 1), modulo 256.
uint8_t CodeUnits(MorseCode code);
// The same for a pause of pause units instead of CharPause.
uint8_t CodeUnits(MorseCode code, int pause);
// Sum of CodeUnits over the characters of a normalised string.
uint16_t TextUnits(const std::string &s);
uint16_t TextUnits(const std::string &s, int pause);

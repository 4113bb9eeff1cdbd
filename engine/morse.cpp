/*
 * Holds the Morse alphabet and measures text in Morse units. Codes are read from the lowest bit, 1
 * for a sounding unit and 0 for a silent one: "a" is 0x1D, binary 11101, so a dot, a gap and a
 * dash. Repertoire, codes and labels are parallel lists and must keep the same order. MorseTable
 * is built from the first two for lookup by character, and 0 there means no code.
 */
#include "engine/morse.h"

#include <bit>

#include "engine/settings.h"

// The literal is split before the digits because a \x escape takes in every hex digit after it.
const char Repertoire[RepertoireSize + 1] = "abcdefghijklmnopqrstuvwxyz\x84\x94\x81$\x82"
                                            "0123456789.:-(),?/'=+;_";

// The code of each repertoire character, in repertoire order.
static constexpr std::array<MorseCode, RepertoireSize> RepertoireCodes = {
    0x1D,    0x157,   0x5D7,  0x57,   0x1,     0x175,   0x177,  0x55,   0x5,
    0x1DDD,  0x1D7,   0x15D,  0x77,   0x17,    0x777,   0x5DD,  0x1D77, 0x5D,
    0x15,    0x7,     0x75,   0x1D5,  0x1DD,   0x757,   0x1DD7, 0x577, // a..z
    0x75D,   0x1777,  0x775,  0x7777, 0x575,                           // ä ö ü $ é
    0x77777, 0x1DDDD, 0x7775, 0x1DD5, 0x755,   0x155,   0x557,  0x1577, 0x5777,
    0x17777, // 0..9
    0x1D75D, 0x15777, 0x7557, 0x5DD7, 0x75DD7, 0x77577, 0x5775, 0x1757, 0x5DDDD,
    0x1D57,  0x175D,  0x75D5, 0x55D, // . : - ( ) , ? / ' = + ; _
};

const std::array<const char *, RepertoireSize> RepertoireLabels = {
    "a",    "b",  "c",    "d", "e", "f", "g", "h", "i", "j", "k",  "l", "m",    "n",
    "o",    "p",  "q",    "r", "s", "t", "u", "v", "w", "x", "y",  "z", "\x84", "\x94",
    "\x81", "ch", "\x82", "0", "1", "2", "3", "4", "5", "6", "7",  "8", "9",    ".",
    ":",    "-",  "(",    ")", ",", "?", "/", "'", "=", "+", "SK", "EB"};

const std::array<MorseCode, 256> MorseTable = [] {
  std::array<MorseCode, 256> table{};
  // The cast keeps characters above 127 from becoming negative indices where char is signed.
  for (int i = 0; i < RepertoireSize; ++i)
    table[static_cast<uint8_t>(Repertoire[i])] = RepertoireCodes[i];
  return table;
}();

int RepertoireIndex(uint8_t c) {
  if (c == 0) return -1;
  for (int i = 0; i < RepertoireSize; ++i)
    if (static_cast<uint8_t>(Repertoire[i]) == c) return i;
  return -1;
}

std::string FilterSet(const std::string &text) {
  std::string result;
  for (char c : text)
    if (IsRepertoireChar(static_cast<uint8_t>(c))) result += c;
  return result;
}

// Only A to Z are folded to lower case. A carriage return becomes a blank and a line feed is
// skipped (255), so a CR LF pair gives one blank. The blank is handled before the table lookup,
// since its code is 0 and it would be skipped too.
uint8_t NormalizeChar(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
  if (c == 0) return 0;
  if (c == 13) return 32;
  if (c < 32) return 255;
  if (c == 32) return 32;
  return MorseTable[c] != 0 ? c : 255; // no repertoire character lies above 148
}

uint8_t CodeUnits(MorseCode code) {
  return CodeUnits(code, CharPause);
}

uint8_t CodeUnits(MorseCode code, int pause) {
  const int length = code == 0 ? 1 : std::bit_width(code);
  return static_cast<uint8_t>(pause + length);
}

uint16_t TextUnits(const std::string &s) {
  return TextUnits(s, CharPause);
}

// With a pause of 3, "paris " gives 14 + 8 + 10 + 6 + 8 for the letters and 4 for the blank, 50 in
// all.
uint16_t TextUnits(const std::string &s, int pause) {
  uint16_t units = 0;
  for (char c : s)
    units = static_cast<uint16_t>(units + CodeUnits(MorseTable[static_cast<uint8_t>(c)], pause));
  return units;
}

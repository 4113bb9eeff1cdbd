// Typed copy: what the learner typed, aligned with the text a run sent by edit
// distance, so that the wrong, missing and extra characters can be counted and shown.
// Only sounded characters are scored: characters without a Morse code were never
// heard, and word gaps are not scored (blanks are left out of both sides).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "course/confusions.h"

enum class NCopyMark : uint8_t {
  Plain,     // a blank or line break, or beyond the scored part of a long text
  Right,     // copied as sent
  Wrong,     // copied as another character
  Missing,   // not copied
  Extra,     // typed where nothing was sent (a character of the copy)
  Unsounded, // in the text but without a Morse code: never sounded, never counted
};

struct NCopyCheck {
  // The sent text with the copy's extra characters put in where they were typed, and
  // each of its characters' mark.
  std::string Shown;
  std::vector<NCopyMark> Marks;
  int Errors = 0; // wrong + missing + extra
  std::vector<NConfusion> Confusions;
};

// Of a long text only the first so many sounded characters are compared, of a copy
// only its first so many characters: a copy is one input line long.
constexpr size_t MaxScoredChars = 1024;

// The character the copy's c stands for: as the keyer sounds it (upper-case letters in
// lower case), the CP437 capitals with umlaut and acute as their small letters, any
// other character as it is; 0 for a blank or control character, which is not scored.
uint8_t CopiedChar(uint8_t c);
// Aligns copy with sent (CP437 texts) at the fewest wrong, missing and extra characters.
NCopyCheck CheckCopy(std::string_view sent, std::string_view copy);

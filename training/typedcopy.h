// Typed copy: what the learner typed, aligned with the text a run sent by edit
// distance, so that the wrong, missing and extra characters can be counted and shown.
// Only sounded characters are scored: characters without a Morse code were never
// heard, and word gaps are not scored (blanks are left out of both sides).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class NCopyMark : uint8_t {
  Plain,     // a blank or line break, or beyond the scored part of a long text
  Right,     // copied as sent
  Wrong,     // copied as another character
  Missing,   // not copied
  Extra,     // typed where nothing was sent (a character of the copy)
  Unsounded, // in the text but without a Morse code: never sounded, never counted
};

// A sent character copied as another one (both as the keyer sounds them: lower case).
struct NConfusion {
  uint8_t Sent;
  uint8_t Copied;
  bool operator==(const NConfusion &) const = default;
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

// The side file's record of confusions: entries of 6 bytes, the sent character, the
// copied one (CP437, lower case as sounded) and how often (32-bit little-endian,
// stopping at its largest value), each pair once, in the order first seen.
constexpr const char *ConfusionTag = "CONF";
struct NConfusionCount {
  NConfusion Pair;
  uint32_t Count;
  bool operator==(const NConfusionCount &) const = default;
};
// The entries of a record (a cut last entry is left out).
std::vector<NConfusionCount> DecodeConfusions(std::string_view record);
// The record with the confusions of one copy added.
std::string AddConfusions(std::string_view record, const std::vector<NConfusion> &confusions);

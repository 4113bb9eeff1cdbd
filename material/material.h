// The kinds of practice material a training window can send besides characters of
// the chosen set, and the text of a run of each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class NMaterial : uint8_t {
  Characters = 0, // random characters of CharSet (the groups window's own)
  Callsigns = 1,
  EnglishWords = 2,
  GermanWords = 3,
  HamWords = 4, // abbreviations and Q-codes
  Qso = 5,
};
constexpr int MaterialCount = 6;

// The text of a run: count calls or words separated by single blanks, or a QSO of
// count overs. Not for Characters, whose groups the window makes itself.
std::string MakeMaterial(NMaterial material, int count);
// count groups (count >= 1) of length characters drawn uniformly from the positions
// of chars (length 0: a random length 1..9 for each group), separated by single
// blanks; empty when chars is.
std::string MakeGroupsOf(std::string_view chars, int count, int length);

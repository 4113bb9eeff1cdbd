// The score of a run: the decoded text aligned with the shown one at the least
// number of edits (a character wrong, missing or extra), blanks only separating words.
// Both texts are compared as they sound: upper case as lower case, a run of blanks
// (or line ends) as one blank, blanks at the ends left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class NAlignKind : uint8_t {
  Right,   // the shown character sent
  Wrong,   // another character sent in its place
  Missing, // the shown character not sent
  Extra,   // a character sent that is not shown
};

// One step of the alignment, in the order of the texts. Shown is 0 for Extra, Sent is
// 0 for Missing. A blank is only ever Right, Missing (words run together) or Extra (a
// word broken up); it never stands against a character.
struct NAlignStep {
  NAlignKind Kind;
  uint8_t Shown;
  uint8_t Sent;
  bool operator==(const NAlignStep &) const = default;
};

struct NSendScore {
  std::vector<NAlignStep> Steps;
  // The counts of characters (blanks not counted).
  int Chars = 0; // shown characters scored
  int Right = 0, Wrong = 0, Missing = 0, Extra = 0;
  // Word gaps missing or extra.
  int MissingGaps = 0, ExtraGaps = 0;
  // Wrong, missing and extra characters: what a run's result keeps as its errors.
  int Errors() const { return Wrong + Missing + Extra; }
};

// Aligns sent with shown. stopped: the run ended before the shown text was done; the
// shown text after the point that fits what was sent best is then not scored (it is
// neither in Steps nor in the counts). The time and memory taken grow with the product
// of the two lengths: pass the text the run showed, not a whole file behind it.
NSendScore ScoreSending(const std::string &shown, const std::string &sent, bool stopped = false);

// Callsigns shaped like those heard on the air: a country's prefix (one or two
// letters, a digit and a letter, or a letter and a digit, as the ITU allocates
// them), a digit, a suffix of one to three letters; now and then a portable (/p),
// mobile (/m), low-power (/qrp) or a prefix/ form of a station abroad. Lower case,
// as the Morse table has the letters.
#pragma once

#include <string>
#include <vector>

// A country's prefix: the characters before the call's digit, the digits its calls
// use, the relative weight of its stations on the air, towns for a QSO's QTH.
struct NPrefix {
  const char *Letters;
  const char *Digits;
  int Weight;
  std::vector<const char *> Towns;
};
const std::vector<NPrefix> &Prefixes();

// A call without any / form, its prefix drawn by weight; prefix (if given) gets the
// index of the prefix in Prefixes().
std::string MakeBaseCall(size_t *prefix = nullptr);
// A call as heard: mostly a base call, sometimes with a / form.
std::string MakeCallsign();
// count calls (count >= 1) separated by single blanks.
std::string MakeCallsigns(int count);

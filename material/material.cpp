/*
 * Picks the generator for a kind of material and passes count through to it; random character
 * groups are built here directly, one draw per character.
 */
#include "material/material.h"

#include "material/callsigns.h"
#include "material/qso.h"
#include "material/words.h"
#include "support/utils.h"

std::string MakeMaterial(NMaterial material, int count) {
  switch (material) {
  case NMaterial::Callsigns: return MakeCallsigns(count);
  case NMaterial::EnglishWords: return MakeWords(NWordList::English, count);
  case NMaterial::GermanWords: return MakeWords(NWordList::German, count);
  case NMaterial::HamWords: return MakeWords(NWordList::Ham, count);
  case NMaterial::Qso: return MakeQso(count);
  case NMaterial::Characters: break;
  }
  return "";
}

std::string MakeGroupsOf(std::string_view chars, int count, int length) {
  std::string text;
  // Returned before any draw, since an empty set has no position to pick.
  if (chars.empty()) return text;
  for (int g = 0; g < count; ++g) {
    // A negative length also counts as random, drawn anew for each group.
    const int n = length > 0 ? length : 1 + RandomBelow(9);
    if (g > 0) text += ' ';
    for (int i = 0; i < n; ++i) text += chars[RandomBelow(static_cast<int32_t>(chars.size()))];
  }
  return text;
}

#include "material/material.h"

#include "material/callsigns.h"
#include "material/qso.h"
#include "material/words.h"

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

/*
 * Offers practice materials in a combo box and remembers which material a test used. The notes lie
 * as fixed 6-byte entries in one side-file record: NoteTestMaterial appends to it and TestMaterial
 * searches it from the end. Both build the figures with Note, so a change to its layout would
 * leave notes already stored unmatched.
 */
#include "training/materialchoice.h"

#include "stats/sidefile.h"
#include "stats/statistics.h"
#include "support/catalogue.h"

const char *MaterialName(NMaterial material) {
  switch (material) {
  case NMaterial::Characters: return TrLater("Zeichen");
  case NMaterial::Callsigns: return TrLater("Rufzeichen");
  case NMaterial::EnglishWords: return TrLater("Englische Wörter");
  case NMaterial::GermanWords: return TrLater("Deutsche Wörter");
  case NMaterial::HamWords: return TrLater("Abkürzungen, Q-Codes");
  case NMaterial::Qso: return TrLater("QSO-Text");
  }
  return "";
}

// Names is filled in the order of Offered, so one index serves both. The list must not be empty,
// as its first entry becomes the text shown.
NMaterialItems::NMaterialItems(std::vector<NMaterial> offered, const char *ownName)
    : Offered(std::move(offered)), Names(static_cast<int>(Offered.size())) {
  for (NMaterial m : Offered)
    Names.AddString(Tr(m == NMaterial::Characters ? ownName : MaterialName(m)));
  Shown = Names.StringAt(0);
}

NMaterialBox::NMaterialBox(const NRect &bounds, std::vector<NMaterial> offered, const char *ownName,
                           uint16_t command)
    : NMaterialItems(std::move(offered), ownName), NComboBox(bounds, &Shown, &Names, command) {}

NMaterial NMaterialBox::Chosen() const {
  // Compares the translated texts, so of two materials shown under one name the first would be
  // returned.
  for (size_t i = 0; i < Offered.size(); ++i)
    if (Names.StringAt(static_cast<int>(i)) == Shown) return Offered[i];
  return Offered.front();
}

uint8_t MaterialTestKind(NMaterial material) {
  switch (material) {
  case NMaterial::Characters:
  case NMaterial::Callsigns: return GroupsKind; // + 0: lengths that vary
  default: return PlainTextKind + 1;            // as a whole text
  }
}

namespace {

constexpr size_t NoteSize = 6;

std::string Note(const TestRecord &t, NMaterial material) {
  // Low byte first: a tempo of 300 is stored as 44, 1.
  const auto tempo = static_cast<uint16_t>(t.Tempo), chars = static_cast<uint16_t>(t.Chars);
  return {static_cast<char>(tempo & 0xFF), static_cast<char>(tempo >> 8),
          static_cast<char>(chars & 0xFF), static_cast<char>(chars >> 8),
          static_cast<char>(t.Kind),       static_cast<char>(material)};
}

} // namespace

void NoteTestMaterial(uint32_t testId, NMaterial material) {
  const int i = TestIndexOf(testId);
  if (i < 0) return;
  const std::string *old = FindSideRecord(MaterialTag);
  std::string data = old ? *old : std::string();
  // 20 bytes become 18, so that the new note starts on a multiple of NoteSize, where TestMaterial
  // looks.
  data.resize(data.size() / NoteSize * NoteSize); // a cut note of a damaged record goes
  data += Note(TestList[i], material);
  // The oldest notes stand at the front and are dropped first.
  if (data.size() > MaxTests * NoteSize) data.erase(0, data.size() - MaxTests * NoteSize);
  PutSideRecord(MaterialTag, std::move(data));
}

NMaterial TestMaterial(int i) {
  const std::string *data = FindSideRecord(MaterialTag);
  if (!data || i < 0 || i >= TestCount) return NMaterial::Characters;
  // The material byte is left out of the comparison, since it is what is being looked up.
  const std::string figures = Note(TestList[i], NMaterial::Characters).substr(0, NoteSize - 1);
  for (size_t n = data->size() / NoteSize; n-- > 0;) {
    if (data->compare(n * NoteSize, NoteSize - 1, figures) != 0) continue;
    const auto m = static_cast<uint8_t>((*data)[n * NoteSize + NoteSize - 1]);
    // The byte comes from stored data, so a value outside the known materials is not cast but read
    // as Characters.
    return m < MaterialCount ? static_cast<NMaterial>(m) : NMaterial::Characters;
  }
  return NMaterial::Characters;
}

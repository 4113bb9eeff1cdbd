// The choice of practice material in the random-groups and text-practice windows
// (with the extensions on), and the note of each test's material in the side file.
#pragma once

#include "gui/listbox.h"
#include "material/material.h"
#include "support/collection.h"

#include <cstdint>
#include <string>
#include <vector>

// The German name of a material (looked up in the catalogue where it is shown).
const char *MaterialName(NMaterial material);

// What the box refers to, kept in a base that is destroyed after the box.
struct NMaterialItems {
  NMaterialItems(std::vector<NMaterial> offered, const char *ownName);
  std::vector<NMaterial> Offered;
  NCollection Names;
  std::string Shown;
};

// A combo box of the materials offered, the first one chosen at first; Characters
// stands for what the window sends of its own and is shown as ownName (German).
class NMaterialBox : private NMaterialItems, public NComboBox {
public:
  NMaterialBox(const NRect &bounds, std::vector<NMaterial> offered, const char *ownName,
               uint16_t command);
  // The material whose name the box shows; the first offered one for any other text.
  NMaterial Chosen() const;
};

// The kind a test of this material is recorded as in the statistics file: calls are
// groups of random length, words and QSOs plain text.
uint8_t MaterialTestKind(NMaterial material);

// The side file's record of the tests' materials: 6 bytes a test, oldest first, at
// most MaxTests of them: the test's tempo and characters (16-bit little-endian) and
// kind as the statistics file has them, then the material (NMaterial). A test is
// found by these figures, the newest note that matches (the statistics file keeps
// no identity of a test).
constexpr const char *MaterialTag = "MATL";
// Notes the material of the test with identity testId (nothing when it is gone).
void NoteTestMaterial(uint32_t testId, NMaterial material);
// The material noted for the test at index i of TestList; Characters when none is.
NMaterial TestMaterial(int i);

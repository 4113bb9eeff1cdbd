// The program's own font and sprite files, as the build generates them.
#include "gfx_fixture.h"

#include "gfx/datafile.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>

namespace {

const std::string DataDir = ZIRPEL_TEST_DATA_DIR;

class ProgramFontTest : public GfxTest {
protected:
  void SetUp() override {
    GfxTest::SetUp();
    LoadFont(0, DataDir + "/system.chr");
    Font = Fonts[0].FontSeg;
  }
  uint16_t Font = 0;
};

TEST_F(ProgramFontTest, EveryCharacterTheProgramWritesHasAGlyph) {
  std::string chars;
  for (int c = 32; c <= 126; ++c) chars += char(c);
  chars += "\x84\x94\x81\x82\x8E\x99\x9A\xE1\xB0\xB1\xB2\xB3";
  for (char c : chars) {
    const uint8_t *g = FindGlyph(Font, uint8_t(c));
    ASSERT_NE(g, nullptr) << int(uint8_t(c));
    // Top-aligned glyphs within the 10-pixel line pitch; letters no wider than 5.
    EXPECT_LE(CharHeight(c, Font), TextLineHeight) << int(uint8_t(c));
    if (c >= 'a' && c <= 'z') {
      EXPECT_LE(g[0], 5) << c;
    }
  }
  EXPECT_EQ(CharHeight('A', Font), 8); // a label is CharHeight('A') + 1 = 9 rows high
  EXPECT_EQ(CharHeight('\x01', Font), 0);
}

TEST_F(ProgramFontTest, CheckAndRadioGlyphsFitTheirControls) {
  // Glyph at x = 0 of a 10-pixel high control, its label from x = 12 on.
  for (uint8_t c : {176, 177, 178, 179}) {
    EXPECT_LE(CharHeight(char(c), Font), 10) << int(c);
    EXPECT_LE(TextWidth(std::string(1, char(c)), Font), 11) << int(c);
  }
}

struct NLabelRoom {
  const char *Text;
  int Room; // pixels the layout leaves before the next control
};

TEST_F(ProgramFontTest, LabelsFitTheRoomTheirLayoutsGiveThem) {
  const NLabelRoom labels[] = {
      {"(0=Zuf\x84llig von 1 bis 9)", 158}, // group window: up to the number field
      {"Zeichen pro Gruppe", 158},
      {"Anzahl Gruppen", 158},
      {"Anzahl Abschnitte:", 130}, // after its radio glyph, up to the number field
      {"Durchsuchen...", 72},      // captions of 81-pixel buttons
      {"Abbrechen", 72},
      {"Abbruch", 72},
      {"Starten", 72},
      {"Speichern...", 72},
      {"L\x94schen", 72},
      {"Filename:", 64},     // up to the input line at x = 70
      {"Trennzeichen:", 98}, // up to the first check box of the panel
      {"Return", 50},        // check box label up to the next check box
      {"Space", 38},         // last check box label up to the panel's edge
      {"Anzahl:", 48},       // up to its radio buttons
  };
  for (const NLabelRoom &l : labels) EXPECT_LE(TextWidth(l.Text, Font), l.Room) << l.Text;
}

TEST_F(ProgramFontTest, GlyphsLeaveTheirGapColumnBlank) {
  const std::string word = "Hallo";
  EXPECT_EQ(DrawText(0, 0, word, Font, 1), TextWidth(word, Font));
  int x = 0;
  for (char c : word) {
    x += FindGlyph(Font, uint8_t(c))[0];
    for (int y = 0; y < TextLineHeight; ++y) EXPECT_EQ(Pixel(x, y), 0) << "gap after " << c;
    ++x;
  }
  EXPECT_GT(CountColour(1), 5 * 8);
}

TEST_F(GfxTest, ProgramSpritesSupplyEveryImageTheToolkitUses) {
  NSpriteTable table{};
  LoadSprites(table, DataDir + "/std256.spr");
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 14}) {
    ASSERT_NE(table[i], nullptr) << i;
    EXPECT_EQ(ImageWidth(0, table[i]), 16) << i;
    EXPECT_EQ(ImageHeight(0, table[i]), 16) << i;
  }
  ASSERT_NE(table[9], nullptr);
  EXPECT_GE(ImageWidth(0, table[9]), 16);
  EXPECT_GE(ImageHeight(0, table[9]), 16);
  for (int i = 15; i < GuiImageCount; ++i) EXPECT_EQ(table[i], nullptr) << i;
  for (int i = 0; i <= 14; ++i) {
    if (!table[i]) continue;
    const uint32_t n = uint32_t(ImageWidth(0, table[i])) * ImageHeight(0, table[i]);
    for (uint32_t k = 0; k < n; ++k) ASSERT_LT(table[i][4 + k], 16) << i;
  }
}

// The test program lies in the build tree's tests/ folder, beside bin/: it finds
// the data the way the installed program does, from its own place.
TEST(DataFileLookup, CurrentDirectoryFirstThenTheDataDirectoryBesideTheExecutable) {
  namespace fs = std::filesystem;
  ScopedTempDir dir(true);
  EXPECT_TRUE(fs::equivalent(FindDataFile("system.chr"), DataDir + "/system.chr"));
  EXPECT_TRUE(fs::equivalent(FindDataFile("std256.spr"), DataDir + "/std256.spr"));
  std::ofstream("system.chr") << "x";
  EXPECT_EQ(FindDataFile("system.chr"), "system.chr");
  EXPECT_EQ(FindDataFile("no-such-file.dat"), "no-such-file.dat");
}

} // namespace

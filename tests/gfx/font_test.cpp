/*
 * Checks how fonts are loaded, measured, drawn and broken into lines, against a small font built
 * in memory so that each expected pixel can be worked out by hand. FontTest puts that font into
 * slot 2 and passes its FontSeg to the text functions; FontFileTest adds a temporary folder for
 * loading real files. Line breaking is tested through Lines, which walks a text with FindLineEnd
 * and holds its result against CountTextLines. Damaged glyph data must count as no glyph, while
 * unusable files must end in a fatal message.
 */
#include "gfx_fixture.h"

#include "gfx/font.h"
#include "support/temp_dir.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace {

// The widths the text examples assume: a..z 5 pixels, blank and hyphen 3, code 1
// without glyph; letters are solid blocks 7 rows high, the blank is empty, the
// hyphen one row.
std::vector<uint8_t> TestFontFile() {
  std::vector<uint8_t> file(FontHeaderSize, 0);
  const auto add = [&](std::vector<int> codes, int width, int height, uint8_t bits = 0xFF) {
    // Taken before the glyph is appended, so the table entries point at its header. The codes of
    // one call share a single glyph, and a code never added keeps offset 0, which means no glyph.
    const size_t at = file.size();
    for (int c : codes) {
      file[FontTableOffset + 2 * c] = uint8_t(at);
      file[FontTableOffset + 2 * c + 1] = uint8_t(at >> 8);
    }
    file.insert(file.end(), {uint8_t(width), 0, uint8_t(height), 0});
    // Rows are padded to whole bytes: 5 pixels take one byte, 30 take four. With 0xFF the padding
    // bits are set too, so drawing beyond the width would show up in the pixel checks.
    file.insert(file.end(), size_t(height) * ((width + 7) / 8), bits);
  };
  std::vector<int> letters;
  for (int c = 'a'; c <= 'z'; ++c) letters.push_back(c);
  add(letters, 5, 7);
  add({' '}, 3, 7, 0x00);
  add({'-'}, 3, 1);
  add({'W'}, 30, 7); // wider than the narrow lines below
  return file;
}

class FontTest : public GfxTest {
protected:
  void SetUp() override {
    GfxTest::SetUp();
    const std::vector<uint8_t> file = TestFontFile();
    AllocFont(2, uint16_t(file.size()));
    std::memcpy(Fonts[2].Block.get(), file.data(), file.size());
    Font = Fonts[2].FontSeg;
  }
  uint16_t Font = 0;
};

TEST_F(FontTest, WidthCountsGlyphsWithTheirGap) {
  // Each glyph counts its width plus one gap column, the last one included: (5 + 1) + (5 + 1) =
  // 12.
  EXPECT_EQ(TextWidth("ab", Font), 12);
  EXPECT_EQ(TextWidth("", Font), 0);
  // The literal is split because "\x01a" would be read as the single character 0x1A. Code 1 has no
  // glyph and adds neither width nor gap.
  EXPECT_EQ(TextWidth("\x01"
                      "a",
                      Font),
            6);
  EXPECT_EQ(TextWidth("a b-", Font), 6 + 4 + 6 + 4);
  EXPECT_EQ(TextWidth("ab", 0), 0); // no font
}

TEST_F(FontTest, DrawTextPlacesGlyphsOneColumnApart) {
  EXPECT_EQ(DrawText(10, 0, "ab", Font, 9), 22);
  // Starts before the text and ends behind it, so the gap columns 15 and 21 and both outer sides
  // are checked as well.
  for (int x = 8; x < 24; ++x)
    EXPECT_EQ(Pixel(x, 0), (x >= 10 && x <= 14) || (x >= 16 && x <= 20) ? 9 : 0) << x;
  EXPECT_EQ(Pixel(10, 6), 9);
  EXPECT_EQ(Pixel(10, 7), 0);
  // The result does not depend on visibility.
  SetClipRect(0, 0, 0, 0);
  EXPECT_EQ(DrawText(-500, 50, "ab\x01", Font, 9), -500 + 12);
}

TEST_F(FontTest, FitCountsLeadingCharacters) {
  // Unlike TextWidth, the fit does not need room for the gap after the last character: "ab" fits
  // in 5 + 1 + 5 = 11 pixels but not in 10. Characters without a glyph fit even into width 0.
  struct NCase {
    const char *Text;
    int Width, Fit;
  } cases[] = {{"abc", 11, 2}, {"abc", 10, 1},     {"abc", 17, 3}, {"", 5, 0},
               {"abc", 4, 0},  {"\x01\x01", 0, 2}, {"a\x01", 5, 2}};
  for (const NCase &c : cases)
    EXPECT_EQ(TextFit(c.Text, int16_t(c.Width), Font), c.Fit) << c.Text << " in " << c.Width;
}

TEST_F(FontTest, CharHeightIsZeroWithoutGlyph) {
  EXPECT_EQ(CharHeight('a', Font), 7);
  EXPECT_EQ(CharHeight('-', Font), 1);
  EXPECT_EQ(CharHeight('\x01', Font), 0);
}

// The lines a text is broken into, as DrawTextBlock lays them out.
std::vector<std::string> Lines(const char *text, int width, uint16_t font) {
  std::vector<std::string> lines;
  const char *p = text;
  for (;;) {
    // The end found must lie beyond the start unless a line end or the terminating NUL stands
    // there; otherwise this loop would never finish.
    const char *e = FindLineEnd(p, int16_t(width), font);
    lines.emplace_back(p, e);
    if (*e == '\0') break;
    p = e;
    // Only a carriage return, with a line feed directly behind it, is skipped. At a wrap nothing
    // is dropped, so the next line starts with the very character that did not fit.
    if (*p == '\r' && *++p == '\n') ++p;
  }
  EXPECT_EQ(CountTextLines(int16_t(width), text, font), int(lines.size())) << text;
  return lines;
}

using NLines = std::vector<std::string>;

TEST_F(FontTest, LinesBreakAfterBlanksAndFittingHyphens) {
  // The c would begin at pixel 16 and need 21, one more than the width.
  EXPECT_EQ(Lines("ab cd", 20, Font), (NLines{"ab ", "cd"}));
  EXPECT_EQ(Lines("abcdef", 20, Font), (NLines{"abc", "def"}));
  EXPECT_EQ(Lines("ab-cd", 20, Font), (NLines{"ab-", "cd"}));
  // A hyphen that does not fit is no break point: the word is split before it.
  EXPECT_EQ(Lines("abc-d", 17, Font), (NLines{"abc", "-d"}));
  // Blanks past the width stay at the end of the line.
  EXPECT_EQ(Lines("abc   d", 17, Font), (NLines{"abc   ", "d"}));
  // Two words with their blank take 23 + 1 + 3 + 1 + 23 = 51 pixels. The blank after them may
  // overhang, so 51 gives two lines and 50 gives three.
  EXPECT_EQ(Lines("aaaa aaaa aaaa", 51, Font), (NLines{"aaaa aaaa ", "aaaa"}));
  EXPECT_EQ(Lines("aaaa aaaa aaaa", 50, Font), (NLines{"aaaa ", "aaaa ", "aaaa"}));
  // A run of blanks, however long, stays on its line, up to what follows it.
  const std::string blanks(100000, ' ');
  // The blanks add up to 400000 pixels, more than a 16-bit position could count.
  EXPECT_EQ(Lines(("ab" + blanks + "c").c_str(), 20, Font), (NLines{"ab" + blanks, "c"}));
  EXPECT_EQ(Lines(("a" + blanks + "\rb").c_str(), 20, Font), (NLines{"a" + blanks, "b"}));
  EXPECT_EQ(Lines(blanks.c_str(), 20, Font), (NLines{blanks}));
  EXPECT_EQ(Lines("  a b", 100, Font), (NLines{"  a b"}));
  EXPECT_EQ(Lines("a  -b", 11, Font), (NLines{"a  ", "-b"}));
}

TEST_F(FontTest, LineEndsAndEmptyLines) {
  EXPECT_EQ(Lines("A\r\rB", 100, Font), (NLines{"A", "", "B"}));
  EXPECT_EQ(Lines("A\r\n", 100, Font), (NLines{"A", ""}));
  // A line feed on its own ends no line; it stays in the text as a character without a glyph.
  EXPECT_EQ(Lines("a\r\nb\n", 100, Font), (NLines{"a", "b\n"}));
  EXPECT_EQ(Lines("", 100, Font), (NLines{""}));
  EXPECT_EQ(CountTextLines(100, "", Font), 1);
}

TEST_F(FontTest, WidthZeroDoesNotWrap) {
  const std::string longText(200, 'a');
  // Width 0 turns wrapping off, but a carriage return still ends the line. A negative width does
  // wrap, one character to a line, as the next test shows.
  EXPECT_EQ(Lines((longText + "\rb").c_str(), 0, Font), (NLines{longText, "b"}));
}

TEST_F(FontTest, CharacterWiderThanTheLineStandsAlone) {
  // At least one character is taken per line even when it does not fit, which keeps the walk
  // through the text moving.
  EXPECT_EQ(Lines("aWa", 20, Font), (NLines{"a", "W", "a"}));
  EXPECT_EQ(Lines("abc", 3, Font), (NLines{"a", "b", "c"}));
  EXPECT_EQ(Lines("W W", 10, Font), (NLines{"W ", "W"}));
  EXPECT_EQ(CountTextLines(-5, "ab", Font), 2);
}

TEST_F(FontTest, TextBlockDrawsLinesTenPixelsApart) {
  DrawTextBlock(100, 20, 20, "ab cd\r\n\rx", Font, 3);
  EXPECT_EQ(Pixel(100, 20), 3);                                   // a
  EXPECT_EQ(Pixel(106, 26), 3);                                   // b
  EXPECT_EQ(Pixel(112, 20), 0);                                   // the blank draws nothing
  EXPECT_EQ(Pixel(100, 30), 3);                                   // c on the second line
  EXPECT_EQ(Pixel(110, 36), 3);                                   // d
  for (int x = 90; x < 140; ++x) EXPECT_EQ(Pixel(x, 40), 0) << x; // empty third line
  EXPECT_EQ(Pixel(100, 50), 3);                                   // x
  // Five letters of 5 x 7 pixels; any stray pixel from the blank or the line ends would raise the
  // count.
  EXPECT_EQ(CountColour(3), 5 * 5 * 7);
}

TEST(FontText, StrToPCharShiftsOverTheLengthByte) {
  // The first byte is the length. Moving the characters down by one frees the place for the NUL,
  // so the conversion works in the same buffer and even an empty string needs only its single
  // byte.
  uint8_t s[5] = {3, 'a', 'b', 'c', 'z'};
  EXPECT_EQ(StrToPChar(s), reinterpret_cast<char *>(s));
  EXPECT_EQ(std::memcmp(s, "abc\0", 4), 0);
  uint8_t empty[1] = {0};
  EXPECT_STREQ(StrToPChar(empty), "");
}

TEST_F(FontTest, GlyphsReachingBeyondTheBlockAreSkipped) {
  std::vector<uint8_t> file = TestFontFile();
  const auto point = [&](int c, size_t at) {
    file[FontTableOffset + 2 * c] = uint8_t(at);
    file[FontTableOffset + 2 * c + 1] = uint8_t(at >> 8);
  };
  // A header of width 8 and height 200 with a single row byte behind it. The offsets below are
  // counted back from the end, so these five bytes must be appended first.
  file.insert(file.end(), {8, 0, 200, 0, 0xFF});
  point('z', file.size() - 5); // 200 rows announced, one present
  point('x', file.size() - 2); // header runs past the end
  point('y', 0xFFFF);          // offset far beyond the end
  AllocFont(4, uint16_t(file.size()));
  std::memcpy(Fonts[4].Block.get(), file.data(), file.size());
  const uint16_t font = Fonts[4].FontSeg;
  EXPECT_EQ(FindGlyph(font, 'x'), nullptr);
  EXPECT_EQ(FindGlyph(font, 'y'), nullptr);
  EXPECT_EQ(FindGlyph(font, 'z'), nullptr);
  EXPECT_EQ(TextWidth("axyz", font), 6);
  EXPECT_EQ(DrawText(0, 0, "xyz", font, 1), 0);
  EXPECT_EQ(CountColour(1), 0);
  // A block too small for the glyph table has no glyphs at all.
  AllocFont(5, 20);
  EXPECT_EQ(FindGlyph(Fonts[5].FontSeg, 'a'), nullptr);
  EXPECT_EQ(FindGlyph(17, 'a'), nullptr);
}

class FontFileTest : public FontTest {
protected:
  std::string Write(const std::string &name, const std::vector<uint8_t> &bytes) {
    const std::string path = (Dir / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  ScopedTempDir Temp;
  // Must stay declared after Temp: members are initialised in order of declaration, and this one
  // reads Temp.Path.
  std::filesystem::path Dir = Temp.Path;
};

TEST_F(FontFileTest, LoadKeepsTheFileAsItIs) {
  const std::vector<uint8_t> file = TestFontFile();
  LoadFont(1, Write("ok.chr", file));
  ASSERT_TRUE(Fonts[1].Block);
  EXPECT_EQ(Fonts[1].Size, file.size());
  // One more than the slot number, as 0 stands for no font.
  EXPECT_EQ(Fonts[1].FontSeg, 2);
  EXPECT_EQ(std::memcmp(Fonts[1].Block.get(), file.data(), file.size()), 0);
  EXPECT_EQ(TextWidth("ab", Fonts[1].FontSeg), 12);
  FreeFont(1);
  EXPECT_EQ(Fonts[1].FontSeg, 0);
  // The old value 2 is used again after freeing and must find no font rather than the released
  // block.
  EXPECT_EQ(TextWidth("ab", 2), 0);
}

TEST_F(FontFileTest, UnusableFilesEndWithTheThreeLineMessage) {
  const auto message = [](const std::string &name) {
    // The literal is broken after \x94 because the following f would be taken as another hex
    // digit.
    return "Die Datei \"" + name +
           "\" wurde nicht\r\n   gefunden oder konnte nicht ge\x94"
           "ffnet\r\n   werden.";
  };
  const std::string missing = (Dir / "missing.chr").string();
  EXPECT_EQ(FatalMessageOf([&] { LoadFont(0, missing); }), message(missing));
  const std::string truncated = Write("short.chr", std::vector<uint8_t>(FontHeaderSize - 1));
  EXPECT_EQ(FatalMessageOf([&] { LoadFont(0, truncated); }), message(truncated));
  const std::string huge = Write("huge.chr", std::vector<uint8_t>(FontMaxSize + 1));
  EXPECT_EQ(FatalMessageOf([&] { LoadFont(0, huge); }), message(huge));
  // The upper limit itself is allowed. The file is all zeros, so it loads without describing a
  // single glyph, and the empty string means that no fatal message came.
  const std::string largest = Write("largest.chr", std::vector<uint8_t>(FontMaxSize));
  EXPECT_EQ(FatalMessageOf([&] { LoadFont(0, largest); }), "");
  EXPECT_EQ(Fonts[0].Size, FontMaxSize);
}

TEST_F(FontFileTest, NamesThatAreNoRegularFileCannotBeOpened) {
  // A directory, and a pipe that would block the start if it were opened.
  const std::filesystem::path dir = Dir / "dir.chr", pipe = Dir / "pipe.chr";
  std::filesystem::create_directory(dir);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string &name : {dir.string(), pipe.string()})
    EXPECT_EQ(FatalMessageOf([&] { LoadFont(0, name); }), FileNotFoundMessage(name));
}

TEST_F(FontFileTest, SlotsBeyondTheSixteenAreIgnored) {
  // The file itself is usable, so only the slot number, the first one past the end, can keep it
  // from being loaded.
  LoadFont(FontSlotCount, Write("ok.chr", TestFontFile()));
  for (int slot = 0; slot < FontSlotCount; ++slot)
    EXPECT_EQ(bool(Fonts[slot].Block), slot == 2) << slot; // 2: the fixture's font
}

// Reading a process's memory file at offset 0 fails on Linux since nothing is mapped there.
// LoadFont then ends the process, so the check runs in a child process and compares its exit code
// and error output.
TEST(FontFileDeathTest, AReadErrorAfterOpeningIsARunTimeError) {
  // Opens as a regular file, but reading its first bytes fails.
  EXPECT_EXIT(LoadFont(0, "/proc/self/mem"), ::testing::ExitedWithCode(rtDiskRead),
              "Laufzeitfehler 100: /proc/self/mem");
}

} // namespace

/*
 * Compares the Morse table and the functions around it with codes written out by hand and with
 * rules that hold for the whole byte range. A code holds one unit per bit, lowest bit first, with
 * tone runs of one or three bits and single zero bits between them; DotsAndDashes reads such a
 * pattern back into text. Unit counts also depend on the global CharPause, which the fixture sets
 * to 10 around each test.
 */
#include "engine/morse.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "engine/settings.h"

namespace {

// The pattern written as dots and dashes, read from the unit bits.
std::string DotsAndDashes(MorseCode code) {
  std::string result;
  int run = 0;
  // The test of run gives one more pass after the last tone bit has been shifted out, without
  // which the final element would be lost. For 'a', binary 11101, the passes see 1, then 0 (writes
  // '.'), then 1, 1, 1, and the extra pass writes '-'.
  for (; code != 0 || run != 0; code >>= 1) {
    if (code & 1) {
      ++run;
    } else {
      // Any other run length becomes '?', which matches none of the expected strings.
      if (run == 1)
        result += '.';
      else if (run == 3)
        result += '-';
      else if (run != 0)
        result += '?';
      run = 0;
    }
  }
  return result;
}

class MorseTest : public testing::Test {
protected:
  void SetUp() override { CharPause = 10; }
  void TearDown() override { CharPause = 10; }
};

} // namespace

TEST_F(MorseTest, EveryRepertoireCharacterHasItsCode) {
  // International Morse code of each repertoire character, in repertoire order.
  const char *const expected[RepertoireSize] = {
      ".-",     "-...",   "-.-.",   "-..",   ".",      "..-.",   "--.",    "....",   "..",
      ".---",   "-.-",    ".-..",   "--",    "-.",     "---",    ".--.",   "--.-",   ".-.",
      "...",    "-",      "..-",    "...-",  ".--",    "-..-",   "-.--",   "--..",   ".-.-",
      "---.",   "..--",   "----",   "..-..", "-----",  ".----",  "..---",  "...--",  "....-",
      ".....",  "-....",  "--...",  "---..", "----.",  ".-.-.-", "---...", "-....-", "-.--.",
      "-.--.-", "--..--", "..--..", "-..-.", ".----.", "-...-",  ".-.-.",  "...-.-", ".-...",
  };
  ASSERT_EQ(std::string(Repertoire).size(), 54u);
  for (int i = 0; i < RepertoireSize; ++i) {
    // The cast matters for characters above 127, which would be negative indexes where char is
    // signed.
    const uint8_t c = static_cast<uint8_t>(Repertoire[i]);
    EXPECT_EQ(DotsAndDashes(MorseTable[c]), expected[i]) << "index " << i;
    EXPECT_EQ(RepertoireIndex(c), i);
  }
  EXPECT_EQ(MorseTable['e'], 0x1u);
  // Five dashes of three units with single gaps: each 7 is a dash and the zero bit above it the
  // gap, 5 * 3 + 4 = 19 units.
  EXPECT_EQ(MorseTable['0'], 0x77777u);
  EXPECT_EQ(std::bit_width(MorseTable['0']), 19);
  EXPECT_EQ(std::bit_width(MorseTable['a']), 5);
}

TEST_F(MorseTest, OnlyTheRepertoireHasCodes) {
  const std::set<uint8_t> repertoire(Repertoire, Repertoire + RepertoireSize);
  // A set of full size shows that no character occurs twice, so RepertoireIndex has one answer for
  // each.
  EXPECT_EQ(repertoire.size(), 54u);
  for (int c = 0; c < 256; ++c) {
    const bool has = MorseTable[c] != 0;
    EXPECT_EQ(has, repertoire.count(static_cast<uint8_t>(c)) == 1) << c;
    EXPECT_EQ(IsRepertoireChar(static_cast<uint8_t>(c)), has);
    if (has) {
      EXPECT_GE(c, 36);
      EXPECT_LE(c, 148);
    }
  }
  EXPECT_EQ(MorseTable[' '], 0u);
  // Capitals have no code of their own; text has to pass through NormalizeChar first.
  EXPECT_EQ(MorseTable['A'], 0u);
  EXPECT_EQ(RepertoireIndex(' '), -1);
  EXPECT_EQ(RepertoireIndex(0), -1);
}

TEST_F(MorseTest, CodesAreRunsOfOneOrThreeSeparatedBySingleGaps) {
  for (int i = 0; i < RepertoireSize; ++i) {
    MorseCode code = MorseTable[static_cast<uint8_t>(Repertoire[i])];
    // A code that began with a zero bit would sound its character a unit late.
    EXPECT_EQ(code & 1, 1u) << i;
    int run = 0, gap = 0;
    for (; code != 0; code >>= 1) {
      if (code & 1) {
        EXPECT_LE(gap, 1) << i;
        gap = 0;
        ++run;
      } else {
        // A run is judged when the gap after it begins and a gap when the next tone bit arrives.
        // The shifting stops with the last tone bit, so the final run is checked after the loop.
        if (run) {
          EXPECT_TRUE(run == 1 || run == 3) << i;
        }
        run = 0;
        ++gap;
      }
    }
    EXPECT_TRUE(run == 1 || run == 3) << i;
  }
}

TEST_F(MorseTest, LabelsShowThreeCharactersUnderTwoLetters) {
  for (int i = 0; i < RepertoireSize; ++i) {
    const char c = Repertoire[i];
    const std::string label = RepertoireLabels[i];
    if (c == '$')
      EXPECT_EQ(label, "ch");
    else if (c == ';')
      EXPECT_EQ(label, "SK");
    else if (c == '_')
      EXPECT_EQ(label, "EB");
    else
      EXPECT_EQ(label, std::string(1, c)) << i;
  }
}

// 255 means "skip". CR gives a blank and LF is skipped, so a CR LF pair yields one blank, not two.
// A to Z become small letters, but the capital umlauts are skipped instead of being converted.
TEST_F(MorseTest, NormalizeChar) {
  struct Case {
    uint8_t in, out;
  } cases[] = {
      {'A', 'a'},   {'Z', 'z'},   {'_', '_'},   {'[', 255},  {0x8E, 255}, // Ä
      {0xE1, 255},  {13, ' '},    {10, 255},    {9, 255},    {'$', '$'},  // ß, CR, LF, tab
      {0, 0},       {' ', ' '},   {'!', 255},   {'"', 255},  {'&', 255},
      {'*', 255},   {0x99, 255},  {0x9A, 255},  {0x90, 255}, {0x84, 0x84}, // Ö Ü É ä
      {0x94, 0x94}, {0x81, 0x81}, {0x82, 0x82}, {149, 255},  {255, 255},
      {1, 255},     {31, 255},    {'e', 'e'},   {'9', '9'},  {';', ';'},
  };
  for (const Case &k : cases) EXPECT_EQ(NormalizeChar(k.in), k.out) << int(k.in);

  // Every result is NUL, a blank, "skip" or a repertoire character.
  for (int c = 0; c < 256; ++c) {
    const uint8_t n = NormalizeChar(static_cast<uint8_t>(c));
    EXPECT_TRUE(n == 0 || n == ' ' || n == 255 || IsRepertoireChar(n)) << c;
  }
}

TEST_F(MorseTest, UnitCounts) {
  // The count is the length of the pattern plus CharPause: 1 + 10 for 'e', 19 + 10 for '0'. A
  // blank counts as one unit plus the pause.
  EXPECT_EQ(CodeUnits(MorseTable['e']), 11);
  EXPECT_EQ(CodeUnits(MorseTable['0']), 29);
  EXPECT_EQ(CodeUnits(0), 11); // the blank
  EXPECT_EQ(TextUnits("vvv"), 57);
  EXPECT_EQ(TextUnits(""), 0);
  EXPECT_EQ(TextUnits("e e"), 11 + 11 + 11);
  CharPause = 2;
  EXPECT_EQ(CodeUnits(MorseTable['e']), 3);
  // With a pause of 2 the characters take 13 + 7 + 9 + 5 + 7 units and the blank 3.
  EXPECT_EQ(TextUnits("paris "), 44);
}

TEST_F(MorseTest, FilterSetKeepsRepertoireCharactersWithRepetitions) {
  // Unlike NormalizeChar, the filter does not convert capitals: 'H' and 'W' are dropped along with
  // the blank, while the repeated 'l' stays.
  EXPECT_EQ(FilterSet("Hallo, Welt"), "allo,elt");
  EXPECT_EQ(FilterSet(".:-(),?/'=+;_"), ".:-(),?/'=+;_");
  EXPECT_EQ(FilterSet("\x8E\x84 !e\r"), "\x84"
                                        "e");
  EXPECT_EQ(FilterSet(""), "");
}

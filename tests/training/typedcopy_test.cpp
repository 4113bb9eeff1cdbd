#include "training/typedcopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One letter per shown character: . right, w wrong, m missing, x extra, u unsounded,
// _ plain.
std::string MarksOf(const NCopyCheck &check) {
  std::string letters;
  for (NCopyMark m : check.Marks) letters += "_.wmxu"[int(m)];
  return letters;
}

TEST(TypedCopyTest, AlignmentCountsAndMarksEachKindOfError) {
  const std::string ue = "\x81", UE = "\x9A", ae = "\x84", AE = "\x8E";
  struct Case {
    std::string sent, copy, shown, marks;
    int errors;
  } cases[] = {
      {"abc", "abc", "abc", "...", 0},
      {"abc", "abxc", "abxc", "..x.", 1},            // inserted
      {"abcd", "abd", "abcd", "..m.", 1},            // deleted
      {"abc", "axc", "abc", ".w.", 1},               // substituted
      {"abc", "acb", "abc", ".ww", 2},               // swapped: two wrong
      {"paris", "parris", "parris", "...x..", 1},    // a doubled letter: one extra
      {"ab", "abcc", "abcc", "..xx", 2},             // extra at the end
      {"ab", "xab", "xab", "x..", 1},                // extra at the start
      {"ab", "", "ab", "mm", 2},                     // nothing copied
      {"", "ab", "ab", "xx", 2},                     // nothing sent
      {"Abc", "aBC", "Abc", "...", 0},               // case does not matter
      {"ab cd", "abcd", "ab cd", ".._..", 0},        // word gaps are not scored
      {"abcd", "ab  cd", "abcd", "....", 0},         // nor blanks typed
      {"ab\r\ncd", "abcd", "ab\r\ncd", ".._u..", 0}, // a line break is a blank
      {"a!b", "ab", "a!b", ".u.", 0},                // no Morse code: never heard
      {"ab", "a#", "ab", ".w", 1},                   // a typed character without a code
      // CP437 umlauts are single characters; capitals copy their small letters.
      {ue + "ber", UE + "ber", ue + "ber", "....", 0},
      {UE + "ber", "ber", UE + "ber", "u...", 0}, // the capital has no code: not sounded
      {UE + "ber", ue + "ber", ue + UE + "ber", "xu...", 1},
      {"m" + ae + "r", "m" + AE + "r", "m" + ae + "r", "...", 0},
  };
  for (const Case &c : cases) {
    const NCopyCheck check = CheckCopy(c.sent, c.copy);
    EXPECT_EQ(check.Shown, c.shown) << c.sent << " / " << c.copy;
    EXPECT_EQ(MarksOf(check), c.marks) << c.sent << " / " << c.copy;
    EXPECT_EQ(check.Errors, c.errors) << c.sent << " / " << c.copy;
  }
}

TEST(TypedCopyTest, ConfusionsAreTheWrongCharactersInTextOrder) {
  const NCopyCheck check = CheckCopy("Hallo Welt", "hqllo wekt x");
  EXPECT_EQ(check.Errors, 3);
  EXPECT_EQ(check.Confusions, (std::vector<NConfusion>{{'a', 'q'}, {'l', 'k'}}));
  EXPECT_EQ(CheckCopy("abc", "ac").Confusions, std::vector<NConfusion>{});
}

// A long text is compared over its first MaxScoredChars sounded characters; the rest
// is shown but not counted.
TEST(TypedCopyTest, OnlyTheBeginningOfALongTextIsScored) {
  const std::string sent(MaxScoredChars + 500, 'e');
  const NCopyCheck check = CheckCopy(sent, "eee");
  EXPECT_EQ(check.Errors, int(MaxScoredChars - 3));
  ASSERT_EQ(check.Marks.size(), sent.size());
  // The copy lines up with the text's beginning.
  EXPECT_EQ(check.Marks[2], NCopyMark::Right);
  EXPECT_EQ(check.Marks[3], NCopyMark::Missing);
  EXPECT_EQ(check.Marks[MaxScoredChars - 1], NCopyMark::Missing);
  EXPECT_EQ(check.Marks[MaxScoredChars], NCopyMark::Plain);
  EXPECT_EQ(check.Marks.back(), NCopyMark::Plain);
}

} // namespace

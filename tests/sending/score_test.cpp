#include "sending/score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The alignment written one step a character: '=' right, 'w' wrong, '-' missing,
// '+' extra.
std::string Marks(const NSendScore &score) {
  std::string marks;
  for (const NAlignStep &s : score.Steps) marks += "=w-+"[static_cast<int>(s.Kind)];
  return marks;
}

} // namespace

TEST(SendScore, CountsAndAlignmentFromATable) {
  struct Case {
    const char *shown, *sent;
    bool stopped;
    const char *marks;
    int chars, right, wrong, missing, extra, missingGaps, extraGaps;
  };
  const Case cases[] = {
      {"paris paris", "paris paris", false, "===========", 10, 10, 0, 0, 0, 0, 0},
      // Compared as sounded: case, runs of blanks and line ends, blanks at the ends.
      {"PARIS  Paris\r\n", " paris\tparis ", false, "===========", 10, 10, 0, 0, 0, 0, 0},
      {"paris", "parts", false, "===w=", 5, 4, 1, 0, 0, 0, 0},
      {"paris", "pris", false, "=-===", 5, 4, 0, 1, 0, 0, 0},
      {"paris", "pariis", false, "====+=", 5, 5, 0, 0, 1, 0, 0},
      // Words run together or broken up: gaps, not character errors.
      {"ab cd", "abcd", false, "==-==", 4, 4, 0, 0, 0, 1, 0},
      {"abcd", "ab cd", false, "==+==", 4, 4, 0, 0, 0, 0, 1},
      // A blank never stands against a character.
      {"ab cd", "abxcd", false, "==+-==", 4, 4, 0, 0, 1, 1, 0},
      {"paris", "ppaaris", false, "=+=+===", 5, 5, 0, 0, 2, 0, 0},
      {"ab", "ba", false, "ww", 2, 0, 2, 0, 0, 0, 0},
      {"ab cd", "ab", false, "==---", 4, 2, 0, 2, 0, 1, 0},
      // The decoder's mark for a pattern that is no character is a wrong one; a shown
      // character that has no code is not sounded and not scored.
      {"abc", "a*c", false, "=w=", 3, 2, 1, 0, 0, 0, 0},
      {"a#b", "ab", false, "==", 2, 2, 0, 0, 0, 0, 0},
      {"abc", "", false, "---", 3, 0, 0, 3, 0, 0, 0},
      // Free sending: nothing shown, everything sent extra.
      {"", "ab c", false, "++++", 0, 0, 0, 0, 3, 0, 1},
      // A stopped run is scored as far as it got.
      {"paris paris paris", "paris pa", true, "========", 7, 7, 0, 0, 0, 0, 0},
      {"paris paris", "paris pe", true, "=======w", 7, 6, 1, 0, 0, 0, 0},
      {"paris paris paris", "paris pais", true, "========-==", 10, 9, 0, 1, 0, 0, 0},
      {"abc", "", true, "", 0, 0, 0, 0, 0, 0, 0},
      {"ab", "xyzab", true, "+++==", 2, 2, 0, 0, 3, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.shown) + " / " + c.sent + (c.stopped ? " (stopped)" : ""));
    NSendScore s = ScoreSending(c.shown, c.sent, c.stopped);
    EXPECT_EQ(Marks(s), c.marks);
    EXPECT_EQ(s.Chars, c.chars);
    EXPECT_EQ(s.Right, c.right);
    EXPECT_EQ(s.Wrong, c.wrong);
    EXPECT_EQ(s.Missing, c.missing);
    EXPECT_EQ(s.Extra, c.extra);
    EXPECT_EQ(s.MissingGaps, c.missingGaps);
    EXPECT_EQ(s.ExtraGaps, c.extraGaps);
    EXPECT_EQ(s.Errors(), c.wrong + c.missing + c.extra);
  }
}

TEST(SendScore, StepsCarryBothTextsCharacters) {
  NSendScore s = ScoreSending("Ab cd", "ax  cdd");
  const std::vector<NAlignStep> expected = {
      {NAlignKind::Right, 'a', 'a'}, {NAlignKind::Wrong, 'b', 'x'}, {NAlignKind::Right, ' ', ' '},
      {NAlignKind::Right, 'c', 'c'}, {NAlignKind::Right, 'd', 'd'}, {NAlignKind::Extra, 0, 'd'},
  };
  EXPECT_EQ(s.Steps, expected);
}

TEST(SendScore, ALongRunIsAlignedWordForWord) {
  // 200 words, every tenth sent with one character wrong, one word left out and two
  // run together: the alignment keeps to the words and counts exactly those faults.
  std::string shown, sent;
  for (int w = 0; w < 200; ++w) {
    std::string word = "cq" + std::string(1, static_cast<char>('a' + w % 26)) + "de";
    shown += word + " ";
    if (w == 50) continue; // left out
    if (w % 10 == 3) word[1] = 'k';
    sent += word + (w == 120 ? "" : " ");
  }
  NSendScore s = ScoreSending(shown, sent);
  EXPECT_EQ(s.Chars, 1000);
  EXPECT_EQ(s.Wrong, 20);
  EXPECT_EQ(s.Missing, 5);
  EXPECT_EQ(s.Extra, 0);
  EXPECT_EQ(s.MissingGaps, 2);
  EXPECT_EQ(s.ExtraGaps, 0);
}

TEST(SendScore, RandomTextsAgainstPlainEditDistance) {
  // Texts of a few letters with blanks: the steps give back both texts as compared,
  // and without blanks the errors are the plain edit distance of the two.
  std::mt19937 random(21);
  const auto text = [&](bool blanks) {
    std::string s;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i)
      s += blanks && random() % 4 == 0 ? ' ' : static_cast<char>('a' + random() % 4);
    return s;
  };
  const auto distance = [](const std::string &a, const std::string &b) {
    std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
      for (size_t j = 0; j <= b.size(); ++j)
        d[i][j] = i == 0   ? static_cast<int>(j)
                  : j == 0 ? static_cast<int>(i)
                           : std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                       d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
    return d[a.size()][b.size()];
  };
  for (int k = 0; k < 300; ++k) {
    const bool blanks = k % 2 == 1;
    const std::string shown = text(blanks), sent = text(blanks);
    SCOPED_TRACE("'" + shown + "' / '" + sent + "'");
    const NSendScore s = ScoreSending(shown, sent);
    std::string shownBack, sentBack;
    for (const NAlignStep &step : s.Steps) {
      if (step.Kind != NAlignKind::Extra) shownBack += static_cast<char>(step.Shown);
      if (step.Kind != NAlignKind::Missing) sentBack += static_cast<char>(step.Sent);
      EXPECT_EQ(step.Kind == NAlignKind::Right, step.Shown == step.Sent);
    }
    // As compared: one blank between words, none at the ends.
    const auto compared = [](const std::string &t) {
      std::string out;
      for (char c : t)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
      if (!out.empty() && out.back() == ' ') out.pop_back();
      return out;
    };
    EXPECT_EQ(shownBack, compared(shown));
    EXPECT_EQ(sentBack, compared(sent));
    if (!blanks) {
      EXPECT_EQ(s.Errors(), distance(shown, sent));
    }
  }
}

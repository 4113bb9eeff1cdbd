#include "sending/paddles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int64_t U = 1000; // one unit, in microseconds

// A change at a time given in tenths of a unit, so that presses can fall inside elements.
NPaddleChange At(int tenths, NPaddle which, bool down) {
  return {tenths * U / 10, which, down};
}
constexpr NPaddle Dot = NPaddle::Dot;
constexpr NPaddle Dash = NPaddle::Dash;

// The marks as dots and dashes; a space stands for a gap longer than one unit, '?' for
// a mark of any other length or a gap shorter than one.
std::string Elements(const std::vector<NKeyEdge> &edges) {
  std::string s;
  for (size_t i = 0; i + 1 < edges.size(); i += 2) {
    if (!edges[i].Down || edges[i + 1].Down) return s + "!";
    if (i > 0) {
      int64_t gap = edges[i].Micros - edges[i - 1].Micros;
      if (gap < U)
        s += '?';
      else if (gap > U)
        s += ' ';
    }
    int64_t mark = edges[i + 1].Micros - edges[i].Micros;
    s += mark == U ? '.' : mark == 3 * U ? '-' : '?';
  }
  return edges.size() % 2 == 0 ? s : s + "!";
}

struct NSqueeze {
  const char *What;
  std::vector<NPaddleChange> Changes;
  const char *IambicA, *IambicB, *Ultimatic;
};

} // namespace

TEST(PaddleKeyer, SqueezesGiveEachModesElements) {
  const NSqueeze cases[] = {
      {"one paddle held repeats its element",
       {At(0, Dot, true), At(55, Dot, false)},
       "...",
       "...",
       "..."},
      {"dash, then dot added, both released during the second dash",
       {At(0, Dash, true), At(10, Dot, true), At(75, Dot, false), At(75, Dash, false)},
       "-.-",
       "-.-.",
       "-.."},
      {"dash, then dot added, both released during the dot",
       {At(0, Dash, true), At(10, Dot, true), At(45, Dot, false), At(45, Dash, false)},
       "-.",
       "-.-",
       "-."},
      {"dot tapped during a dash and let go before its gap ends",
       {At(0, Dash, true), At(10, Dot, true), At(20, Dot, false), At(35, Dash, false)},
       "-",
       "-.",
       "-."},
      {"dot, dash added in the gap, both held into the third element",
       {At(0, Dot, true), At(15, Dash, true), At(95, Dot, false), At(95, Dash, false)},
       ".-.-",
       ".-.-.",
       ".--"},
      {"dots held, dash pressed during a dot and let go during the dash",
       {At(0, Dot, true), At(25, Dash, true), At(45, Dash, false), At(95, Dot, false)},
       "..-.",
       "..-.",
       "..-."},
      {"both pressed at once: the dot first",
       {At(0, Dash, true), At(0, Dot, true), At(35, Dot, false), At(35, Dash, false)},
       ".-",
       ".-.",
       ".-"},
      {"a press after the keyer rested starts at once",
       {At(0, Dot, true), At(5, Dot, false), At(37, Dash, true), At(40, Dash, false)},
       ". -",
       ". -",
       ". -"},
  };
  for (const NSqueeze &c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Elements(KeyPaddles(NPaddleMode::IambicA, U, c.Changes)), c.IambicA);
    EXPECT_EQ(Elements(KeyPaddles(NPaddleMode::IambicB, U, c.Changes)), c.IambicB);
    EXPECT_EQ(Elements(KeyPaddles(NPaddleMode::Ultimatic, U, c.Changes)), c.Ultimatic);
  }
}

TEST(PaddleKeyer, ElementsLieOnTheUnitGridFromTheFirstPress) {
  // The first press at an odd moment starts the first mark at that moment; a press in
  // the gap waits for the gap's end.
  const int64_t t0 = 123457;
  std::vector<NPaddleChange> changes = {{t0, Dot, true},
                                        {t0 + U / 2, Dot, false},
                                        {t0 + 3 * U / 2, Dash, true},
                                        {t0 + 5 * U / 2, Dash, false}};
  std::vector<NKeyEdge> expected = {
      {t0, true}, {t0 + U, false}, {t0 + 2 * U, true}, {t0 + 5 * U, false}};
  for (NPaddleMode mode : {NPaddleMode::IambicA, NPaddleMode::IambicB, NPaddleMode::Ultimatic})
    EXPECT_EQ(KeyPaddles(mode, U, changes), expected);
}

TEST(PaddleKeyer, AdvancingInSmallStepsGivesTheSameEdges) {
  std::vector<NPaddleChange> changes = {At(0, Dash, true), At(10, Dot, true), At(75, Dot, false),
                                        At(75, Dash, false)};
  std::vector<NKeyEdge> whole = KeyPaddles(NPaddleMode::IambicB, U, changes);
  NPaddleKeyer keyer(NPaddleMode::IambicB, U);
  std::vector<NKeyEdge> stepped;
  size_t next = 0;
  for (int64_t t = 0; t <= 20 * U; t += U / 7) {
    while (next < changes.size() && changes[next].Micros <= t) {
      keyer.Paddle(changes[next].Micros, changes[next].Which, changes[next].Down, stepped);
      ++next;
    }
    keyer.Advance(t, stepped);
  }
  EXPECT_EQ(stepped, whole);
  EXPECT_EQ(keyer.NextChange(), NPaddleKeyer::Never);
  EXPECT_FALSE(keyer.KeyDown());
}

TEST(PaddleKeyer, BugGivesDotsAndKeysDashesAsHeld) {
  // Dots from the dot paddle; the dash paddle is a straight key, its mark as long as
  // it is held, joined with a dot it overlaps.
  std::vector<NPaddleChange> changes = {
      At(0, Dot, true),   At(45, Dot, false),  At(70, Dash, true),  At(97, Dash, false),
      At(120, Dot, true), At(125, Dot, false), At(125, Dash, true), At(150, Dash, false)};
  std::vector<NKeyEdge> expected = {
      {0, true},      {U, false},    {2 * U, true},        {3 * U, false}, {4 * U, true},
      {5 * U, false}, {7 * U, true}, {97 * U / 10, false}, {12 * U, true}, {15 * U, false}};
  EXPECT_EQ(KeyPaddles(NPaddleMode::Bug, U, changes), expected);
}

#include "sending/keyinput.h"

#include <gtest/gtest.h>

TEST(SendInput, AStraightKeyKeysWhileEitherContactIsClosed) {
  NSendInput input(NSendKeying::Straight, false, 1000);
  input.Contact(100, NContact::A, true);
  input.Contact(150, NContact::B, true);  // the other button too: still one mark
  input.Contact(170, NContact::A, false); // one let go: the key stays down
  input.Contact(171, NContact::A, false); // a repeated state changes nothing
  input.Contact(230, NContact::B, false);
  input.Advance(100000);
  EXPECT_EQ(input.NextChange(), NPaddleKeyer::Never);
  EXPECT_EQ(input.Take(), (std::vector<NKeyEdge>{{100, true}, {230, false}}));
  EXPECT_TRUE(input.Take().empty());
}

TEST(SendInput, PaddlesOnTheLinesGoThroughTheKeyer) {
  // CTS (bit 1) the dot, DSR (bit 2) the dash; swapped, the other way round.
  const int64_t u = 1000;
  struct NCase {
    bool Swapped;
    std::vector<NKeyEdge> Edges;
  };
  const NCase cases[] = {
      {false, {{0, true}, {u, false}, {2 * u, true}, {5 * u, false}}},
      {true, {{0, true}, {3 * u, false}, {4 * u, true}, {5 * u, false}}},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Swapped);
    NSendInput input(NSendKeying::IambicB, c.Swapped, u);
    input.Lines(0, 1);     // A closed
    input.Lines(u / 2, 2); // A opened, B closed, at the same moment
    input.Lines(5 * u / 2, 0);
    while (input.NextChange() != NPaddleKeyer::Never) input.Advance(input.NextChange());
    EXPECT_EQ(input.Take(), c.Edges);
  }
}

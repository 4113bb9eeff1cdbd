// The main menu's first three entries each open their training window, every time a
// new one at a random place.
#include "training/grouptraining.h"
#include "training/memorytraining.h"
#include "training/texttraining.h"
#include "training_fixture.h"

namespace {

// Adds nothing to the base fixture but its own suite name. The test opens each entry twice, checks
// title and size both times, then compares the two positions.
class TrainingMenuTest : public TrainingTest {};

TEST_F(TrainingMenuTest, EachEntryOpensItsWindowAtARandomPlace) {
  struct NCase {
    int Entry;
    const char *Title;
    int16_t Width, Height;
  };
  // The titles are split after the hex escape because "b" and "e" are hex digits too and would
  // otherwise be read as part of it.
  const std::vector<NCase> cases = {{1,
                                     "\x9A"
                                     "ben",
                                     180, 110},
                                    {2,
                                     "Zeichengruppen \x81"
                                     "ben",
                                     210, 110},
                                    {3,
                                     "Text \x81"
                                     "ben",
                                     260, 190}};
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Title);
    std::vector<NRect> places;
    for (int i = 0; i < 2; ++i) {
      // Counted anew in each round, since the first window stays open while the second is opened.
      const int before = Windows();
      Choose(c.Entry);
      Run();
      ASSERT_EQ(Windows(), before + 1);
      auto *w = dynamic_cast<NWindow *>(Desk->LastChild());
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->Title, c.Title);
      EXPECT_EQ(w->Bounds.Width(), c.Width);
      EXPECT_EQ(w->Bounds.Height(), c.Height);
      places.push_back(w->Bounds);
    }
    // One differing coordinate is enough: (10, 20) and (10, 35) pass, and only an identical corner
    // fails.
    EXPECT_FALSE(places[0].X1 == places[1].X1 && places[0].Y1 == places[1].Y1);
    Restart();
  }
}

} // namespace

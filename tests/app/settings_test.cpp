/*
 * Checks what start-up leaves in the program's global settings, statistics and lists. The fixture
 * first puts wrong values into several of these globals, then runs InitFileDialog and InitTrainer,
 * so a default seen by a test was written by them and is not a leftover. The tests themselves only
 * read that shared state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/startup.h"
#include "engine/keyer.h"
#include "engine/morse.h"
#include "engine/settings.h"
#include "gui/filedialog.h"
#include "stats/statistics.h"

namespace {

// Sorts its own copy; comparing two results ignores order but still counts duplicates.
std::string Sorted(std::string s) {
  std::sort(s.begin(), s.end());
  return s;
}

class SettingsTest : public testing::Test {
protected:
  void SetUp() override {
    // Leftovers of an earlier run must not survive the start-up.
    Tempo = 99;
    TestText = "XYZ";
    TextFileDir = "/tmp";
    CharStatOf('e')->Answers = 7;
    AddTest(30, 10, 17);
    InitFileDialog();
    InitTrainer();
  }
};

} // namespace

TEST_F(SettingsTest, EverySettingStartsAtItsDefault) {
  EXPECT_EQ(TestText, "vvv");
  EXPECT_EQ(Tempo, 30);
  EXPECT_EQ(CharPause, 10);
  EXPECT_EQ(TonePitch, 1000);
  // 60,000,000 us / 30 = 2,000,000 us; over 19 units (9 for a "v", 10 for the pause) that is
  // 105,263, rounded down.
  EXPECT_EQ(UnitMicros, 105263u);
  EXPECT_EQ(TextFileDir, "");
  EXPECT_EQ(CharSet, CharSetTexts->StringAt(0));
  EXPECT_EQ(CharSet.size(), 54u);
  EXPECT_EQ(AnswerTotal, 0);
  EXPECT_EQ(ProgressCount, 0);
  EXPECT_EQ(TestCount, 0);
  for (const CharStat &e : CharStats) {
    EXPECT_EQ(e.Answers, 0);
    EXPECT_EQ(e.Frequency, 0);
  }
}

TEST_F(SettingsTest, TheFourCombinationsInTheirOrder) {
  ASSERT_EQ(CharSetNames->Count(), 4);
  ASSERT_EQ(CharSetTexts->Count(), 4);
  EXPECT_EQ(CharSetNames->Capacity(), 256);
  EXPECT_EQ(CharSetTexts->Capacity(), 256);
  const char *names[] = {"Alle Zeichen", "Buchstaben", "Buchstaben und Zahlen", "Sonderzeichen"};
  // 31 letters and 10 digits make 41; the 13 special characters bring the full set to 54.
  const size_t sizes[] = {54, 31, 41, 13};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CharSetNames->StringAt(i), names[i]);
    EXPECT_EQ(CharSetTexts->StringAt(i).size(), sizes[i]) << names[i];
    // Filtering must drop nothing, or choosing a combination would train fewer characters than it
    // lists.
    EXPECT_EQ(FilterSet(CharSetTexts->StringAt(i)), CharSetTexts->StringAt(i)) << names[i];
  }
  // "Alle Zeichen" is the whole repertoire, with the e-acute before "$".
  EXPECT_EQ(Sorted(CharSetTexts->StringAt(0)), Sorted(Repertoire));
  EXPECT_EQ(CharSetTexts->StringAt(0).substr(26, 5), "\x84\x94\x81\x82$");
  EXPECT_EQ(CharSetTexts->StringAt(2), CharSetTexts->StringAt(1) + "0123456789");
  EXPECT_EQ(CharSetTexts->StringAt(3), ".:-(),?/'=+;_");
}

TEST_F(SettingsTest, TheTextDialogOffersTwoFilters) {
  ASSERT_EQ(FileFilters->Count(), 2);
  EXPECT_EQ(FileFilters->Capacity(), 16);
  EXPECT_EQ(FileFilters->StringAt(0), "*.txt; Textdateien");
  EXPECT_EQ(FileFilters->StringAt(1), "*.* ;alle Dateien");
}

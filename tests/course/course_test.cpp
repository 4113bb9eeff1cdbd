// The course's logic: the recent answers and their side-file record, the medians,
// the lesson order and promotion, the weighted draw and a run's summary.
#include "course/course.h"
#include "course/recent.h"
#include "engine/morse.h"
#include "engine/settings.h"
#include "stats/sidefile.h"
#include "support/utils.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class CourseTest : public ::testing::Test {
protected:
  void SetUp() override {
    SideRecords.clear();
    LoadCourseRecords();
  }
  void TearDown() override {
    SideRecords.clear();
    LoadCourseRecords();
    CharSet.clear();
  }
  // n answers of c, the first `wrong` of them wrong, each taking micros.
  static void Answer(uint8_t c, int n, int wrong = 0, uint64_t micros = 400'000) {
    for (int k = 0; k < n; ++k) NoteRecentAnswer(c, k >= wrong, micros);
  }
};

TEST_F(CourseTest, TheWindowKeepsTheNewestAnswersAndTheirRecordRoundTrips) {
  for (int k = 0; k < RecentLength + 7; ++k) NoteRecentAnswer('e', k % 3 != 0, 1000 * k);
  NoteRecentAnswer('t', true, uint64_t{12} << 32); // beyond 32 bits: held at the most
  const std::vector<NRecentAnswer> &e = RecentAnswers['e'];
  ASSERT_EQ(e.size(), size_t(RecentLength));
  EXPECT_EQ(e.front().Micros, 7000u); // the seven oldest went
  EXPECT_EQ(e.back().Micros, 1000u * (RecentLength + 6));
  EXPECT_EQ(RecentAnswers['t'].back().Micros, UINT32_MAX);
  EXPECT_TRUE(RecentAnswers['t'].back().LongWait);

  // Kept in the side file as it changes, and read back from it.
  const std::map<uint8_t, std::vector<NRecentAnswer>> before = RecentAnswers;
  ASSERT_NE(FindSideRecord(RecentTag), nullptr);
  RecentAnswers.clear();
  LoadCourseRecords();
  EXPECT_EQ(RecentAnswers, before);
}

TEST_F(CourseTest, EveryCutAndFlippedLengthOfTheRecordIsRefusedWithoutACrash) {
  Answer('e', 3);
  Answer('k', 2, 1);
  const std::string bytes = EncodeRecent(RecentAnswers);
  std::map<uint8_t, std::vector<NRecentAnswer>> got;
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    // A cut at a character's boundary is a sound record of fewer characters.
    const bool boundary = cut == 2 + 3 * 5;
    EXPECT_EQ(DecodeRecent(bytes.substr(0, cut), got), boundary) << cut;
    if (!boundary) {
      EXPECT_TRUE(got.empty());
    }
  }
  for (uint8_t count : {0, RecentLength + 1, 4}) {
    std::string bad = bytes;
    bad[1] = char(count);
    EXPECT_FALSE(DecodeRecent(bad, got)) << int(count);
  }
  std::string twice = bytes.substr(0, 17) + bytes.substr(0, 17);
  EXPECT_FALSE(DecodeRecent(twice, got)); // one character twice
  EXPECT_TRUE(DecodeRecent("", got));
  EXPECT_TRUE(got.empty());
}

TEST_F(CourseTest, MediansLeaveOutLongWaits) {
  struct Case {
    std::vector<uint32_t> Micros;
    int64_t Median;
  };
  const Case cases[] = {
      {{}, -1},
      {{300'000}, 300'000},
      {{500'000, 100'000, 300'000}, 300'000},
      {{400'000, 200'000}, 300'000},                          // two middle ones: their mean
      {{400'000, 300'000'000, 500'000}, 450'000},             // five minutes away: left out
      {{LongWaitMicros, LongWaitMicros + 1}, LongWaitMicros}, // exactly 10 s counts
      {{20'000'000, 30'000'000}, -1},
  };
  for (const Case &c : cases) {
    RecentAnswers.clear();
    for (uint32_t m : c.Micros) NoteRecentAnswer('a', false, m);
    EXPECT_EQ(RecentFigures('a').MedianMicros, c.Median) << ::testing::PrintToString(c.Micros);
    EXPECT_EQ(RecentFigures('a').Answers, int(c.Micros.size())); // long waits still count
  }
}

TEST_F(CourseTest, SecondsAreShownToTheHundredth) {
  EXPECT_EQ(SecondsText(440'000), "0,44 s");
  EXPECT_EQ(SecondsText(1'005'000), "1,01 s");
  EXPECT_EQ(SecondsText(259'000'000), "259,00 s");
  EXPECT_EQ(SecondsText(-1), "-");
}

TEST_F(CourseTest, TheDefaultOrderIsTheUsualOneThenTheRestOfTheTable) {
  const std::string order = DefaultLessonOrder();
  EXPECT_EQ(order.substr(0, 41), "kmuresnaptlwi.jz=foy,vg5/q92h38b?47c1d60x");
  EXPECT_EQ(order.size(), size_t(RepertoireSize));
  EXPECT_EQ(CleanLessonOrder(order), order); // each character once
  EXPECT_EQ(order.substr(41), "\x84\x94\x81$\x82:-()'+;_");
  // Typed orders: characters without a code and repetitions left out.
  EXPECT_EQ(CleanLessonOrder("Kmm u#r\x8E"), "mur");
}

TEST_F(CourseTest, ALessonSetsItsCharactersAndIsKeptWithinTheOrder) {
  struct Case {
    int Asked, Lesson;
    const char *Chars;
  };
  const Case cases[] = {{1, 1, "km"}, {2, 2, "kmu"}, {0, 1, "km"}, {-5, 1, "km"}};
  for (const Case &c : cases) {
    GoToLesson(c.Asked);
    EXPECT_EQ(Course.Lesson, c.Lesson);
    EXPECT_EQ(CharSet, c.Chars);
  }
  GoToLesson(999);
  EXPECT_EQ(Course.Lesson, RepertoireSize - 1);
  EXPECT_EQ(CharSet.size(), size_t(RepertoireSize));
  EXPECT_EQ(NewCharsOf(Course, 3), "r");
  EXPECT_EQ(NewCharsOf(Course, 1), "km");

  // A new order keeps the lesson where it can; a useless one gives the default back.
  GoToLesson(5);
  SetLessonOrder("abc");
  EXPECT_EQ(Course.Lesson, 2);
  EXPECT_EQ(CharSet, "abc");
  SetLessonOrder("a!");
  EXPECT_EQ(Course.Order, DefaultLessonOrder());

  // Kept in the side file.
  SetLessonOrder("eish5");
  GoToLesson(3);
  NoteIntroduced(3);
  Course = {};
  LoadCourseRecords();
  EXPECT_EQ(Course.Order, "eish5");
  EXPECT_EQ(Course.Lesson, 3);
  EXPECT_EQ(Course.Introduced, 3);
}

TEST_F(CourseTest, AnUnsoundCourseRecordGivesTheDefault) {
  for (const std::string &data : {std::string("\x02\x00", 2), std::string("\x03\0\0\0\x09\0km", 8),
                                  std::string("\x03\0\0\0\x02\0k!", 8)}) {
    PutSideRecord(CourseTag, data);
    LoadCourseRecords();
    EXPECT_EQ(Course.Order, DefaultLessonOrder());
    EXPECT_EQ(Course.Lesson, 1);
  }
}

TEST_F(CourseTest, TheNextLessonNeedsTwentyAnswersAtNinetyPercentOfEachCharacter) {
  struct Case {
    int KAnswers, KWrong, MAnswers, MWrong;
    bool Mastered;
  };
  const Case cases[] = {
      {20, 2, 20, 0, true},                        // 90 % exactly
      {20, 3, 20, 0, false},                       // 85 %
      {19, 0, 30, 0, false},                       // too few answers of one
      {50, 5, 20, 2, true},  {0, 0, 40, 0, false}, // one never answered
  };
  for (const Case &c : cases) {
    RecentAnswers.clear();
    Answer('k', c.KAnswers, c.KWrong);
    Answer('m', c.MAnswers, c.MWrong);
    EXPECT_EQ(LessonMastered("km"), c.Mastered) << c.KAnswers << "/" << c.KWrong;
  }
  // The window counts the newest answers only: an early bad start is forgotten.
  RecentAnswers.clear();
  Answer('k', RecentLength, RecentLength);
  Answer('k', RecentLength - 5);
  Answer('m', 20);
  EXPECT_EQ(LessonMastered("km"), true);
}

TEST_F(CourseTest, WeakCharactersWeighMoreAndComeAtLeastTwiceAsOften) {
  Answer('k', 20, 0, 400'000);
  Answer('m', 20, 0, 400'000);
  Answer('u', 20, 10, 400'000);  // half of them wrong
  Answer('r', 20, 0, 600'000);   // right, but half again as slow as most
  Answer('e', 20, 0, 2'000'000); // right, but at the cap of slowness
  // s never answered: counts as half wrong.
  const std::vector<int> weights = DrillWeights("kmurse");
  EXPECT_EQ(weights, (std::vector<int>{100, 100, 400, 300, 400, 500}));

  SeedRandom(2027);
  std::map<char, int> drawn;
  constexpr int Draws = 20000;
  for (int k = 0; k < Draws; ++k) ++drawn[char(WeightedChar("kmurse"))];
  const int total = 1800;
  for (size_t k = 0; k < weights.size(); ++k) {
    const char c = "kmurse"[k];
    EXPECT_NEAR(drawn[c], Draws * weights[k] / total, Draws / 50) << c;
  }
  EXPECT_GE(drawn['u'], 2 * drawn['k']);
  EXPECT_GE(drawn['r'], 2 * drawn['m']);
  EXPECT_GT(drawn['k'], Draws / 30); // the floor: a strong one keeps coming
}

TEST_F(CourseTest, ARunIsSummedUpWithItsSlowestAndMostMissed) {
  const std::vector<NRunAnswer> run = {
      {'k', true, 300'000},  {'m', false, 900'000},   {'u', true, 500'000}, {'m', true, 700'000},
      {'r', false, 600'000}, {'e', true, 60'000'000}, {'k', true, 500'000}, {'u', false, 400'000},
      {'m', false, 800'000}, {'s', true, 350'000},
  };
  const NRunSummary s = SummarizeRun(run);
  EXPECT_EQ(s.Answers, 10);
  EXPECT_EQ(s.Right, 6);
  EXPECT_EQ(s.MedianMicros, 500'000); // the minute's wait of e left out
  EXPECT_EQ(s.Slowest, "mru");        // e has no median; k 400, u 450, r 600, m 800 ms
  EXPECT_EQ(s.MostMissed, "mur");     // m twice, then u and r once, in the order they came
  EXPECT_EQ(SummarizeRun({}).MedianMicros, -1);
  EXPECT_EQ(SummarizeRun({{'k', true, 1}}).MostMissed, "");
}

} // namespace

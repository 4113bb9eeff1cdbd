// A learner's practice through the course, on the headless machine: the first
// lesson's characters introduced, answered until each is sure, the course's advice,
// the second lesson with its new character; the statistics and the side file after.
#include "app/coursewindow.h"
#include "app/extras.h"
#include "course/course.h"
#include "course/recent.h"
#include "stats/sidefile.h"
#include "training/intro.h"
#include "training/memorytraining.h"
#include "training/runsummary.h"
#include "training_fixture.h"

namespace {

class CoursePracticeTest : public ExtrasTrainingTest {
protected:
  static NPoint ButtonNamed(const NView *w, const std::string &caption) {
    for (NView *c = w->Children; c; c = c->Next)
      if (auto *b = dynamic_cast<NButton *>(c); b && b->Caption == caption) return Centre(b);
    ADD_FAILURE() << "no button " << caption;
    return {0, 0};
  }
  template <class W> W *Find() const {
    for (NView *c = Desk->Children; c; c = c->Next)
      if (auto *w = dynamic_cast<W *>(c)) return w;
    return nullptr;
  }
};

TEST_F(CoursePracticeTest, FromTheFirstLessonToTheSecond) {
  // "Kurs" is the first entry below the program's own seven.
  auto *course = OpenFromMenu<NCourseWindow>(8);
  ASSERT_NE(course, nullptr);
  EXPECT_EQ(Course.Lesson, 1);
  EXPECT_EQ(CharSet, "km");
  EXPECT_EQ(course->AdviceLabel->Text,
            "Weiter, wenn jedes Zeichen 20 Antworten hat, 90 % richtig.");

  // Practice first introduces both characters, each sounded three times.
  uint64_t start = Press(ButtonNamed(course, "\x9A"
                                             "ben"));
  T += 20000 * Ms;
  Run();
  EXPECT_EQ(Heard(start), "k k k m m m");
  EXPECT_EQ(Course.Introduced, 1);
  ASSERT_NE(Find<NIntroWindow>(), nullptr);
  auto *memory = Find<NMemoryTraining>();
  ASSERT_NE(memory, nullptr);

  // The characters the run will draw, from the generator seeded as it will be.
  constexpr uint32_t Seed = 31;
  SeedRandom(Seed);
  std::string drawn;
  int ks = 0, ms = 0;
  while (ks < 22 || ms < 22) {
    drawn += CharSet[RandomBelow(2)];
    (drawn.back() == 'k' ? ks : ms)++;
  }
  drawn += CharSet[RandomBelow(2)]; // the one waiting at the end
  SeedRandom(Seed);
  start = Press(Centre(memory->StartButton));
  // An answer every 2.5 s; the first two with a wrong key first.
  const size_t answers = drawn.size() - 1;
  for (size_t k = 0; k < answers; ++k) {
    const uint64_t at = start + (k + 1) * 2500 * Ms;
    if (k < 2) Machine.ScriptKey(at - 300 * Ms, 'x');
    Machine.ScriptKey(at, uint8_t(drawn[k]));
  }
  T = start + (answers + 1) * 2500 * Ms;
  Press(Centre(memory->StopButton));
  Run();
  EXPECT_EQ(Heard(start).substr(0, drawn.size()), drawn);

  // The statistics and the recent answers hold every answer.
  EXPECT_EQ(AnswerTotal, int32_t(answers));
  const NRecentFigures k = RecentFigures('k'), m = RecentFigures('m');
  EXPECT_EQ(k.Answers + m.Answers, int(answers));
  EXPECT_EQ(k.Right + m.Right, int(answers) - 2);
  EXPECT_GT(k.MedianMicros, 0);
  EXPECT_LT(k.MedianMicros, 2'500'000);
  auto *summary = Find<NRunSummaryWindow>();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->Summary.Answers, int(answers));
  EXPECT_EQ(summary->Summary.Right, int(answers) - 2);

  // The course now advises the next lesson; "Weiter" goes there.
  Click(Centre(course->LessonLabel)); // back to the front, with the new figures
  Run();
  EXPECT_EQ(course->AdviceLabel->Text, "Alle Zeichen sicher: weiter mit der n\x84"
                                       "chsten Lektion!");
  Press(ButtonNamed(course, "Weiter"));
  Run();
  EXPECT_EQ(Course.Lesson, 2);
  EXPECT_EQ(CharSet, "kmu");
  EXPECT_EQ(course->AdviceLabel->Text,
            "Weiter, wenn jedes Zeichen 20 Antworten hat, 90 % richtig.");
  start = Press(ButtonNamed(course, "\x9A"
                                    "ben"));
  T += 10000 * Ms;
  Run();
  EXPECT_EQ(Heard(start), "u u u");
  EXPECT_EQ(Course.Introduced, 2);

  // The side file as it will be written: read back, the course and the answers again.
  std::vector<NSideRecord> records;
  ASSERT_TRUE(DecodeSideFile(EncodeSideFile(SideRecords), records));
  const auto recent = RecentAnswers;
  SideRecords = records;
  Course = {};
  RecentAnswers.clear();
  LoadCourseRecords();
  EXPECT_EQ(Course.Lesson, 2);
  EXPECT_EQ(Course.Introduced, 2);
  EXPECT_EQ(RecentAnswers, recent);
  EXPECT_EQ(*FindSideRecord(ExtrasTag), "1");
}

} // namespace

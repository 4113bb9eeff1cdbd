// The memory training with the extensions on: the recent answers it keeps, the
// character shown and sounded again after a wrong key, the drill options kept, and
// the summary after a run.
#include "app/extras.h"
#include "course/bigsign.h"
#include "course/course.h"
#include "course/recent.h"
#include "stats/sidefile.h"
#include "training/memorytraining.h"
#include "training/runsummary.h"
#include "training_fixture.h"

namespace {

class DrillTest : public ExtrasTrainingTest {
protected:
  NMemoryTraining *Open() { return OpenFromMenu<NMemoryTraining>(1); }
  // Microseconds from when the end of a mark was heard to t.
  uint64_t After(const NMark &m, uint64_t t) const { return t - (m.Off + Machine.OutputLatency); }
};

TEST_F(DrillTest, AfterAWrongKeyTheCharacterIsShownAndSoundedAgainWithTheOption) {
  struct NCase {
    const char *Name;
    bool Show;
    std::vector<std::pair<uint64_t, uint16_t>> Keys; // after "Starten"
    size_t Marks;                                    // characters sounded
    uint8_t Shown;                                   // at the end
    int Answers, Right;
  };
  const NCase cases[] = {
      {"shown, not yet answered", true, {{3000 * Ms, 'x'}}, 2, 'e', 0, 0},
      {"shown, then answered", true, {{3000 * Ms, 'x'}, {6000 * Ms, 'e'}}, 3, 0, 1, 0},
      {"without the option", false, {{3000 * Ms, 'x'}, {6000 * Ms, 'e'}}, 2, 0, 1, 0},
      {"a right key", true, {{3000 * Ms, 'e'}}, 2, 0, 1, 1},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Name);
    if (&c != &cases[0]) Restart(); // with the extensions on again
    CharSet = "e";
    NMemoryTraining *w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->ShowWrongBox, nullptr);
    if (c.Show) Click(Centre(w->ShowWrongBox));
    const uint64_t start = Press(Centre(w->StartButton));
    for (auto [at, key] : c.Keys) Machine.ScriptKey(start + at, key);
    T = start + 9000 * Ms;
    Press(Centre(w->StopButton));
    Run();
    const std::vector<NMark> marks = Marks(start);
    EXPECT_EQ(marks.size(), c.Marks);
    EXPECT_EQ(w->WrongSign->Char, c.Shown);
    EXPECT_EQ(AnswerTotal, c.Answers);
    EXPECT_EQ(CharStatOf('e')->Correct, c.Right);
    ASSERT_EQ(RecentFigures('e').Answers, c.Answers);
    EXPECT_EQ(RecentFigures('e').Right, c.Right);
    if (c.Answers) {
      // The time counts from the end of the last sounding before the key, as the
      // statistics' ticks do; the replay after the wrong key is that one here.
      const uint64_t key = start + c.Keys.back().first;
      EXPECT_NEAR(double(RecentAnswers['e'].back().Micros), double(After(marks[c.Marks - 2], key)),
                  1000);
    }
    EXPECT_EQ(DrillOptions.ShowAfterWrong, c.Show);
    // A run with answers ends with its summary beside it.
    EXPECT_EQ(Front<NRunSummaryWindow>() != nullptr, c.Answers > 0);
  }
}

TEST_F(DrillTest, ARunEndsWithItsSummaryAndTheOptionsAreKept) {
  CharSet = "e";
  NMemoryTraining *w = Open();
  ASSERT_NE(w, nullptr);
  Click(Centre(w->WeakBox));
  const uint64_t start = Press(Centre(w->StartButton));
  const uint64_t keys[] = {start + 3000 * Ms, start + 5000 * Ms, start + 6500 * Ms};
  Machine.ScriptKey(keys[0], 'e');
  Machine.ScriptKey(keys[1], 'x');
  Machine.ScriptKey(keys[2], 'e');
  T = start + 9000 * Ms;
  Press(Centre(w->StopButton));
  Run();
  const std::vector<NMark> marks = Marks(start);
  ASSERT_EQ(marks.size(), 3u); // the first, the second (answered late), the third
  const uint64_t first = After(marks[0], keys[0]), second = After(marks[1], keys[2]);
  auto *summary = Front<NRunSummaryWindow>();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->Summary.Answers, 2);
  EXPECT_EQ(summary->Summary.Right, 1);
  EXPECT_NEAR(double(summary->Summary.MedianMicros), double(first + second) / 2, 1000);
  EXPECT_EQ(summary->Summary.Slowest, "e");
  EXPECT_EQ(summary->Summary.MostMissed, "e");
  // What it shows, line by line.
  std::vector<std::string> shown;
  for (NView *v = summary->Children; v; v = v->Next)
    if (auto *label = dynamic_cast<NLabel *>(v)) shown.push_back(label->Text);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "Antworten: 2, richtig: 50 %");
  EXPECT_EQ(shown[1], "Reaktionszeit (Median): " + SecondsText(summary->Summary.MedianMicros));
  EXPECT_EQ(shown[3], "Am h\x84ufigsten falsch: e");

  // The weak characters' box is remembered in the side file, for the next window.
  EXPECT_TRUE(DrillOptions.WeakMoreOften);
  const std::string *kept = FindSideRecord(DrillTag);
  ASSERT_NE(kept, nullptr);
  DrillOptions = {};
  LoadCourseRecords();
  EXPECT_TRUE(DrillOptions.WeakMoreOften);
  EXPECT_FALSE(DrillOptions.ShowAfterWrong);
}

TEST_F(DrillTest, SwitchedOffTheTrainingKeepsNothingBesideTheStatistics) {
  SwitchExtras(false);
  SideRecords.clear();
  CharSet = "e";
  NMemoryTraining *w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ShowWrongBox, nullptr);
  EXPECT_EQ(w->Bounds.Height(), 110);
  const uint64_t start = Press(Centre(w->StartButton));
  Machine.ScriptKey(start + 3000 * Ms, 'e');
  T = start + 6000 * Ms;
  Press(Centre(w->StopButton));
  Run();
  EXPECT_EQ(AnswerTotal, 1);
  EXPECT_TRUE(RecentAnswers.empty());
  EXPECT_TRUE(SideRecords.empty());
  EXPECT_EQ(Windows(), 1); // no summary
}

} // namespace

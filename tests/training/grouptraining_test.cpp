// Random groups from the main menu to the test list and the solution window.
#include "training/grouptraining.h"

#include "gui/numberfield.h"
#include "gui/scrollbar.h"
#include "training/memorytraining.h"
#include "training/solutionwindow.h"
#include "training/training.h"
#include "training_fixture.h"

#include <map>

namespace {

class GroupTrainingTest : public TrainingTest {
protected:
  NGroupTraining *Open() { return OpenFromMenu<NGroupTraining>(2); }
};

TEST_F(GroupTrainingTest, MakeGroupsWritesGroupsOfTheLengthSeparatedByBlanks) {
  struct NCase {
    int Count, Length;
  };
  CharSet = "ab";
  for (NCase c : std::vector<NCase>{{1, 5}, {3, 0}, {4, 1}, {2, 9}, {3000, 0}}) {
    SCOPED_TRACE(testing::Message() << c.Count << " x " << c.Length);
    const std::string text = MakeGroups(c.Count, c.Length);
    std::vector<std::string> groups;
    size_t start = 0;
    for (size_t blank; (blank = text.find(' ', start)) != std::string::npos; start = blank + 1)
      groups.push_back(text.substr(start, blank - start));
    groups.push_back(text.substr(start));
    ASSERT_EQ(int(groups.size()), c.Count);
    for (const std::string &g : groups) {
      if (c.Length > 0)
        EXPECT_EQ(int(g.size()), c.Length);
      else
        EXPECT_TRUE(g.size() >= 1 && g.size() <= 9) << g;
      EXPECT_EQ(g.find_first_not_of("ab"), std::string::npos);
    }
  }
  // Random lengths: each of 1..9 about equally often (500 of 4,500 expected).
  const std::string random = MakeGroups(4500, 0);
  std::map<size_t, int> lengths;
  size_t start = 0;
  for (size_t blank; (blank = random.find(' ', start)) != std::string::npos; start = blank + 1)
    ++lengths[blank - start];
  ++lengths[random.size() - start];
  for (size_t n = 1; n <= 9; ++n) {
    EXPECT_GT(lengths[n], 400) << n << " characters";
    EXPECT_LT(lengths[n], 600) << n << " characters";
  }
  EXPECT_EQ(lengths.size(), 9u);
  // A character twice in the set comes about twice as often.
  CharSet = "aab";
  const std::string text = MakeGroups(600, 5);
  const auto a = std::count(text.begin(), text.end(), 'a');
  const auto b = std::count(text.begin(), text.end(), 'b');
  EXPECT_NEAR(double(a) / double(b), 2.0, 0.3);
}

// The whole road: the menu, the fields, "Starten", the groups sounded, the test in the
// list and the solution window on it, confirmed with an error count.
TEST_F(GroupTrainingTest, ARunSoundsTheGroupsRecordsTheTestAndOpensTheCheck) {
  CharSet = "et";
  NGroupTraining *w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GroupLenField->Value(), 5);
  EXPECT_EQ(w->GroupCountField->Value(), 30);
  Type("\b\b2"); // the count field has the focus, its cursor behind the "30"
  Retype(w->GroupLenField, "3");
  const uint64_t start = Press(Centre(w->StartButton));
  T += 60000 * Ms; // long enough for the whole text
  Run();
  EXPECT_TRUE(w->StartButton->State & sfEnabled);
  EXPECT_FALSE(w->StopButton->State & sfEnabled);
  ASSERT_EQ(w->GroupText.size(), 7u);
  EXPECT_EQ(w->GroupText[3], ' ');
  EXPECT_EQ(Heard(start), w->GroupText);
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Tempo, 30);
  EXPECT_EQ(TestList[0].Chars, 6);
  EXPECT_EQ(TestList[0].Kind, 16 + 3);
  auto *check = Front<NSolutionWindow>();
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->SolutionText, w->GroupText);
  Type("2");
  Click(ButtonIn(check, cmSolutionOK));
  Run();
  EXPECT_EQ(Windows(), 1);
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Errors, 2);
}

// "Abbruch" keeps a test of what was sent so far and still opens the check on the
// whole text; closing the window or ending the program during the run records
// nothing. While the run sounds, the fields take no keys.
TEST_F(GroupTrainingTest, HowARunEndsDecidesWhetherItIsRecorded) {
  enum { Stop, Close, Quit };
  for (int how : {Stop, Close, Quit}) {
    SCOPED_TRACE(how);
    if (how != Stop) Restart();
    CharSet = "e";
    NGroupTraining *w = Open();
    ASSERT_NE(w, nullptr);
    const uint64_t start = Press(Centre(w->StartButton));
    T = start + 5000 * Ms;
    // The right button on a field during the run opens no preset list, which would
    // hold up the keying and could change the field.
    const NPoint field = Centre(w->GroupCountField);
    MoveTo(field);
    const uint64_t held = T;
    Machine.ScriptMouse(held, field.X, field.Y, PlatRightButton);
    Machine.ScriptMouse(held + 4000 * Ms, field.X, field.Y, 0);
    T = held + 4100 * Ms;
    Type("77");
    const uint64_t end = T;
    if (how == Stop) Press(Centre(w->StopButton));
    if (how == Close) Click(CloseBox(w));
    if (how == Quit) Machine.ScriptQuit(end);
    Run();
    EXPECT_EQ(Machine.ToneHz(), 0);
    EXPECT_FALSE(SoundsAfter(end + 100 * Ms));
    if (how != Stop) {
      EXPECT_EQ(TestCount, 0);
      EXPECT_EQ(Front<NSolutionWindow>(), nullptr);
      continue;
    }
    EXPECT_EQ(w->GroupCountField->DigitText, "30");
    EXPECT_FALSE(Marks(held + 200 * Ms).empty() || Marks(held + 200 * Ms)[0].On > held + 3800 * Ms);
    const std::string heard = Heard(start);
    const int sent = int(std::count(heard.begin(), heard.end(), 'e'));
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 150);
    ASSERT_EQ(TestCount, 1);
    EXPECT_EQ(TestList[0].Chars, sent);
    EXPECT_EQ(TestList[0].Kind, 16 + 5);
    auto *check = Front<NSolutionWindow>();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->SolutionText.size(), 30u * 6 - 1);
  }
}

// A memory training's slider changed the speed and its window closed again: the
// run sounds at the speed put back and records it.
TEST_F(GroupTrainingTest, ARunAfterAMemoryTrainingUsesTheRestoredSpeed) {
  const uint32_t unit = UnitMicros;
  CharSet = "e";
  Choose(1);
  Run();
  auto *memory = Front<NMemoryTraining>();
  ASSERT_NE(memory, nullptr);
  for (int i = 0; i < 5; ++i) Click(Centre(memory->SpeedBar)); // paging towards 300
  Run();
  EXPECT_GT(Tempo, 30);
  Click(CloseBox(memory));
  Run();
  NGroupTraining *w = Open();
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  T = start + 3000 * Ms;
  Press(Centre(w->StopButton));
  Run();
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Tempo, 30);
  const std::vector<NMark> marks = Marks(start);
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks[0].Off - marks[0].On, unit);
}

TEST_F(GroupTrainingTest, AnEmptyCharacterSetStartsNoRun) {
  NGroupTraining *w = Open();
  ASSERT_NE(w, nullptr);
  CharSet.clear();
  ExpectRefused(Press(Centre(w->StartButton)), NoCharSetMessage);
  EXPECT_EQ(Windows(), 1);
}

} // namespace

// The whole program as main runs it, on the headless machine: from the start to
// "Programmende", and to a fatal error in the middle of the run, with the statistics
// file checked afterwards.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sys/wait.h>

#include "engine/settings.h"
#include "platform/headless_platform.h"
#include "stats/statistics.h"
#include "stats/statsfile.h"
#include "support/collection.h"
#include "support/stats_snapshot.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A machine on which, from a chosen moment, the program meets what a run can meet:
// a recorded answer (as the memory training gives) and then a fault deep inside the
// desktop's loop.
class NFaultyMachine : public NHeadlessPlatform {
public:
  uint16_t PollKey() override {
    if (Now() >= AnswerAt && !Answered) {
      RecordAnswer('e', 9, false);
      Answered = true;
    }
    if (Now() >= FaultAt) CharSetNames->StringAt(999); // an index error: fatal
    return NHeadlessPlatform::PollKey();
  }
  uint64_t AnswerAt = UINT64_MAX, FaultAt = UINT64_MAX;
  bool Answered = false;
};

class ProgramTest : public testing::Test {
protected:
  void SetUp() override {
    Platform = &Machine;
    Machine.QuitWhenScriptDone(600000000); // a safety net: ten virtual minutes at most
  }
  void TearDown() override { Platform = nullptr; }
  // The main menu opened with the right button at (40, 30) and "Programmende", its
  // seventh entry, chosen at time t.
  void ChooseProgrammende(uint64_t t) {
    Machine.ScriptMouse(t, 40, 30, 0);
    Machine.ScriptMouse(t + 20000, 40, 30, PlatRightButton);
    Machine.ScriptMouse(t + 60000, 52, 30 + 5 + 12 * 6 + 6, PlatRightButton);
    Machine.ScriptMouse(t + 100000, 52, 30 + 5 + 12 * 6 + 6, 0);
  }
  // What the file in the directory holds, loaded as the next start would.
  static std::string Stored() {
    ResetStatistics();
    SetDefaultSettings();
    StatsFileName = "ZIRPEL.STS";
    LoadStatistics();
    return StatsSnapshot();
  }
  static std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(".")) names.push_back(e.path().filename());
    return names;
  }
  ScopedTempDir dir{true};
  NFaultyMachine Machine;
};

} // namespace

TEST_F(ProgramTest, FromTheStartToProgrammende) {
  ChooseProgrammende(500000);
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_LT(Machine.Now(), 2000000u); // ended by the menu, not by the safety net
  EXPECT_EQ(Listing(), std::vector<std::string>{"ZIRPEL.STS"});
  EXPECT_EQ(fs::file_size("ZIRPEL.STS"), 926u);
  ResetStatistics();
  SetDefaultSettings();
  EXPECT_EQ(Stored(), StatsSnapshot());
}

TEST_F(ProgramTest, AFatalErrorInTheMiddleOfARunSavesWhatWasRecorded) {
  Machine.AnswerAt = 300000;
  Machine.FaultAt = 400000;
  ChooseProgrammende(800000); // never reached
  EXPECT_EXIT(RunProgram(), testing::ExitedWithCode(1), "");
  Stored();
  EXPECT_EQ(AnswerTotal, 1);
  EXPECT_EQ(CharStatOf('e')->Answers, 1);
  EXPECT_EQ(Listing(), std::vector<std::string>{"ZIRPEL.STS"});
}

// Ctrl+Q and Alt+F4 end the program as "Programmende" does, the statistics saved:
// from the desktop and from inside a memory-training run (a loop of its own).
TEST_F(ProgramTest, CtrlQAndAltF4EndTheProgramWithTheStatisticsSaved) {
  for (uint16_t key : {kbCtrlQ, kbAltF4}) {
    for (bool inRun : {false, true}) {
      SCOPED_TRACE(testing::Message() << key << (inRun ? " in a run" : " on the desktop"));
      fs::remove("ZIRPEL.STS");
      NFaultyMachine machine;
      Platform = &machine;
      machine.QuitWhenScriptDone(600000000);
      machine.AnswerAt = 300000;
      uint64_t t = 400000;
      if (inRun) {
        // F10, "Gedächtnistraining", Enter: "Starten".
        for (uint16_t k : {kbF10, uint16_t('1'), kbEnter}) machine.ScriptKey(t += 50000, k);
        t += 2000000;
      }
      machine.ScriptKey(t + 50000, key);
      EXPECT_EQ(RunProgram(), 0);
      EXPECT_LT(machine.Now(), t + 1000000);      // ended by the key, not by the safety net
      EXPECT_EQ(!machine.ToneLog.empty(), inRun); // the run sounded
      Platform = &Machine;
      Stored();
      EXPECT_EQ(AnswerTotal, 1);
      EXPECT_EQ(CharStatOf('e')->Answers, 1);
    }
  }
}

// Started as a desktop program (welcome), the very first start shows the welcome
// message: the box holds the screen, so "Programmende" chosen with the mouse at
// 0.5 s reaches no menu and the program runs on until the safety net ends it,
// unless Enter or Escape closed the box first. Not as a desktop program, or with a
// statistics file there, it ends at once.
TEST_F(ProgramTest, OnlyTheFirstStartAsADesktopProgramShowsTheWelcome) {
  struct NCase {
    bool Welcome, FileThere;
    uint16_t Key; // at 0.3 s
    bool StaysOpen;
  } cases[] = {
      {true, false, 0, true}, {true, false, kbEnter, false}, {true, false, kbEscape, false},
      {true, true, 0, false}, {false, false, 0, false},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Welcome << c.FileThere << " " << c.Key);
    fs::remove("ZIRPEL.STS");
    if (c.FileThere) {
      ChooseProgrammende(Machine.Now() + 500000);
      ASSERT_EQ(RunProgram(), 0);
    }
    ASSERT_EQ(fs::exists("ZIRPEL.STS"), c.FileThere);
    NFaultyMachine machine;
    Platform = &machine;
    machine.QuitWhenScriptDone(600000000);
    if (c.Key) machine.ScriptKey(300000, c.Key);
    machine.ScriptMouse(500000, 40, 30, 0);
    machine.ScriptMouse(520000, 40, 30, PlatRightButton);
    machine.ScriptMouse(560000, 52, 30 + 5 + 12 * 6 + 6, PlatRightButton);
    machine.ScriptMouse(600000, 52, 30 + 5 + 12 * 6 + 6, 0);
    EXPECT_EQ(RunProgram({}, false, c.Welcome), 0);
    EXPECT_EQ(FirstStart(), !c.FileThere);
    EXPECT_EQ(machine.Now() > 600000000, c.StaysOpen);
    Platform = &Machine;
  }
}

// The memory training from the main menu to the per-character statistics.
#include "training/memorytraining.h"

#include "gui/scrollbar.h"
#include "platform/platform.h"
#include "training_fixture.h"

namespace {

constexpr uint64_t Unit = 105263; // the default speed scale at 30 characters per minute

class MemoryTrainingTest : public TrainingTest {
protected:
  NMemoryTraining *Open() { return OpenFromMenu<NMemoryTraining>(1); }
  // The right arrow of the speed slider (one step faster).
  static NPoint Faster(const NMemoryTraining *w) {
    const NScrollBar *bar = w->SpeedBar;
    return {int16_t(bar->AbsoluteX() + bar->Bounds.Width() - 8), int16_t(bar->AbsoluteY() + 8)};
  }
  // Ticks of the platform's counter from when a tone that went off at `off` was heard
  // to `key`.
  uint32_t TicksBetween(uint64_t off, uint64_t key) const {
    const uint64_t heard = off + Machine.OutputLatency;
    return key <= heard ? 0 : uint32_t(TicksAfter(key) - TicksAfter(heard));
  }

  // One expected answer: the scripted key that gives it, the character whose end the
  // time counts from (index into the marks; -1: time 0) and the error flag.
  struct NAnswer {
    size_t Key;
    int Mark;
    bool HadError;
  };
  // The record that these answers for character c give, compared with the one the
  // training produced.
  void ExpectAnswers(uint8_t c, const std::vector<NAnswer> &answers,
                     const std::vector<uint64_t> &keyTimes, const std::vector<NMark> &marks) {
    const CharStat got = *CharStatOf(c);
    const int32_t total = AnswerTotal;
    ResetStatistics();
    std::vector<int32_t> ticks;
    for (const NAnswer &a : answers) {
      ASSERT_LT(a.Key, keyTimes.size());
      ASSERT_LT(a.Mark, int(marks.size()));
      ticks.push_back(a.Mark < 0 ? 0 : int32_t(TicksBetween(marks[a.Mark].Off, keyTimes[a.Key])));
      RecordAnswer(c, ticks.back(), a.HadError);
    }
    const CharStat want = *CharStatOf(c);
    EXPECT_EQ(total, int32_t(answers.size()));
    EXPECT_EQ(got.Answers, want.Answers);
    EXPECT_EQ(got.Correct, want.Correct);
    EXPECT_EQ(got.TimeSum, want.TimeSum) << "reaction ticks " << testing::PrintToString(ticks);
  }
};

TEST_F(MemoryTrainingTest, TheMenuEntryOpensTheWindowWithItsControls) {
  NMemoryTraining *w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->StartButton->Caption, "Starten");
  EXPECT_EQ(w->StopButton->Caption, "Abbrechen");
  EXPECT_FALSE(w->StopButton->State & sfEnabled);
  EXPECT_EQ(w->SpeedBar->Position, Tempo - 5);
  EXPECT_EQ(w->SpeedBar->Max, 295);
  EXPECT_FALSE(w->RepeatBox->Marked);
  EXPECT_FALSE(w->Running);
}

// Answers as the user gives them, with and without "Zeichen wiederholen": the
// statistics record exactly the answers the keys give, each with the ticks from when
// the end of its character was heard.
TEST_F(MemoryTrainingTest, KeysGiveAnswersWithTheirTimesAndErrors) {
  struct NCase {
    const char *Name;
    bool Repeat;
    std::vector<std::pair<uint64_t, uint16_t>> Keys; // time after "Starten", key
    std::vector<NAnswer> Answers;
    int Clicks;
  };
  const std::vector<NCase> cases = {
      // Two wrong keys (one of them the upper-case letter), then the right one: one
      // answer with the error and the whole wait. A right key typed right after an
      // answer, before the next character is heard, answers nothing.
      {"without repetition",
       false,
       {{3000 * Ms, 'e'}, {4000 * Ms, 'x'}, {4500 * Ms, 'E'}, {6000 * Ms, 'e'}, {6001 * Ms, 'e'}},
       {{0, 0, false}, {3, 1, true}},
       2},
      // Every wrong key is an error answer and replays the character; the right key's
      // time counts from the end of the last replay.
      {"with repetition",
       true,
       {{3000 * Ms, 'x'}, {5000 * Ms, 256 * 72}, {7000 * Ms, 'e'}},
       {{0, 0, true}, {1, 1, true}, {2, 2, false}},
       2},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Name);
    if (&c != &cases.front()) Restart();
    CharSet = "e";
    Machine.OutputLatency = 40 * Ms;
    NMemoryTraining *w = Open();
    ASSERT_NE(w, nullptr);
    if (c.Repeat) Click(Centre(w->RepeatBox));
    const uint64_t start = Press(Centre(w->StartButton));
    std::vector<uint64_t> keyTimes;
    for (auto [at, key] : c.Keys) {
      keyTimes.push_back(start + at);
      Machine.ScriptKey(start + at, key);
    }
    T = start + 9000 * Ms;
    // Controls of the options do nothing while the run sounds.
    Click(Faster(w));
    Click(Centre(w->RepeatBox));
    Press(Centre(w->StopButton));
    Run();
    EXPECT_FALSE(w->Running);
    EXPECT_TRUE(w->StartButton->State & sfEnabled);
    EXPECT_FALSE(w->StopButton->State & sfEnabled);
    EXPECT_EQ(Tempo, 30);
    EXPECT_EQ(w->RepeatBox->Marked, c.Repeat);
    ExpectAnswers('e', c.Answers, keyTimes, Marks(start));
    EXPECT_EQ(std::count_if(Machine.ToneLog.begin(), Machine.ToneLog.end(),
                            [&](const NToneEvent &e) { return e.Click && e.Micros >= start; }),
              c.Clicks);
    // After "Abbrechen" nothing sounds.
    EXPECT_FALSE(SoundsAfter(T - 300 * Ms));
  }
}

// A right key while the dash of "t" sounds cuts it at once; the next "t" starts at
// the next unit. The answer's time is 0.
TEST_F(MemoryTrainingTest, ARightKeyDuringTheMarkStopsTheTone) {
  CharSet = "t";
  NMemoryTraining *w = Open();
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  const uint64_t key = start + 2 * Unit + 30 * Ms; // in the second unit of the dash
  Machine.ScriptKey(key, 't');
  T = key + 2000 * Ms;
  Press(Centre(w->StopButton));
  Run();
  const std::vector<NMark> marks = Marks(start);
  ASSERT_GE(marks.size(), 2u);
  EXPECT_EQ(marks[0].Off, key);
  EXPECT_GT(marks[1].On, key);
  EXPECT_EQ(marks[1].Off - marks[1].On, 3 * Unit);
  ExpectAnswers('t', {{0, -1, false}}, {key}, marks);
}

// Keys typed before a character is heard (its first unit plus the output latency)
// answer nothing: no answer, no click, no error for the answer that follows.
TEST_F(MemoryTrainingTest, KeysTypedBeforeTheCharacterIsHeardAreNoAnswers) {
  struct NCase {
    const char *Name;
    std::vector<std::pair<int64_t, uint16_t>> Keys; // time after the first mark's start
    std::vector<NAnswer> Answers;                   // the answers after the first mark
  };
  constexpr int64_t Latency = 40 * Ms;
  const std::vector<NCase> cases = {
      {"right key just before it is heard", {{Latency - 1, 'e'}}, {}},
      {"wrong key just before it is heard",
       {{Latency - 1, 'x'}, {2000 * Ms, 'e'}},
       {{1, 0, false}}},
      {"wrong key before the first unit", {{-1, 'x'}, {2000 * Ms, 'e'}}, {{1, 0, false}}},
      {"right key as soon as it is heard", {{Latency, 'e'}}, {{0, -1, false}}},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Name);
    if (&c != &cases.front()) Restart();
    CharSet = "e";
    Machine.OutputLatency = Latency;
    NMemoryTraining *w = Open();
    ASSERT_NE(w, nullptr);
    const uint64_t start = Press(Centre(w->StartButton));
    // The first mark starts at the first unit after "Starten".
    const uint64_t on = start + Unit;
    std::vector<uint64_t> keyTimes;
    for (auto [at, key] : c.Keys) {
      keyTimes.push_back(on + at);
      Machine.ScriptKey(on + at, key);
    }
    T = on + 4000 * Ms;
    Press(Centre(w->StopButton));
    Run();
    ASSERT_FALSE(Marks(start).empty());
    ASSERT_EQ(Marks(start)[0].On, on);
    ExpectAnswers('e', c.Answers, keyTimes, Marks(start));
    EXPECT_TRUE(std::none_of(Machine.ToneLog.begin(), Machine.ToneLog.end(),
                             [](const NToneEvent &e) { return e.Click; }));
  }
}

// A stream of keys far faster than the characters: only the first key after each
// character is heard answers it, so there are as many answers as characters.
TEST_F(MemoryTrainingTest, TypeAheadGivesOneAnswerPerCharacterHeard) {
  CharSet = "e";
  Machine.OutputLatency = 40 * Ms;
  NMemoryTraining *w = Open();
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  for (uint64_t k = 1; k <= 3000; ++k) Machine.ScriptKey(start + k * Ms, 'e');
  T = start + 3500 * Ms;
  Press(Centre(w->StopButton));
  Run();
  const std::vector<NMark> marks = Marks(start);
  // Each answer cuts its mark within a millisecond after it is heard; the
  // character after the last key sounds whole and waits unanswered.
  ASSERT_GE(marks.size(), 10u);
  EXPECT_EQ(AnswerTotal, int32_t(marks.size() - 1));
  for (size_t i = 0; i + 1 < marks.size(); ++i) {
    EXPECT_GE(marks[i].Off - marks[i].On, 40 * Ms) << i;
    EXPECT_LE(marks[i].Off - marks[i].On, 41 * Ms) << i;
  }
  EXPECT_EQ(marks.back().Off - marks.back().On, Unit);
}

// Half an hour without an answer, across the wrap of the 32-bit tick counter: the
// time is recorded as 32767 ticks; the next answer's time is counted afresh.
TEST_F(MemoryTrainingTest, ALongWaitIsCappedAndTheCounterMayWrap) {
  Machine.SetTickOrigin(0xFFFFFFFFu - 40);
  CharSet = "e";
  NMemoryTraining *w = Open();
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  const std::vector<uint64_t> keys = {start + 1900000 * Ms, start + 1905000 * Ms};
  for (uint64_t k : keys) Machine.ScriptKey(k, 'e');
  T = keys.back() + 1000 * Ms;
  Press(Centre(w->StopButton));
  Run();
  const CharStat e = *CharStatOf('e');
  const std::vector<NMark> marks = Marks(start);
  ASSERT_GE(marks.size(), 2u);
  EXPECT_EQ(AnswerTotal, 2);
  EXPECT_EQ(e.TimeSum, (32767 + 1) * 49 / 50 + int32_t(TicksBetween(marks[1].Off, keys[1])));
}

// A Test on the speed page that was interrupted leaves text in the string source;
// the memory training's units never take characters from it.
TEST_F(MemoryTrainingTest, LeftoverTestTextNeverSounds) {
  SetSendString("ttttt");
  CharSet = "e";
  NMemoryTraining *w = Open();
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  Machine.ScriptKey(start + 3000 * Ms, 'e');
  T = start + 4000 * Ms;
  Press(Centre(w->StopButton));
  Run();
  const std::vector<NMark> marks = Marks(start);
  ASSERT_GE(marks.size(), 2u);
  for (const NMark &m : marks) EXPECT_EQ(m.Off - m.On, Unit); // only dots of "e"
  ExpectAnswers('e', {{0, 0, false}}, {start + 3000 * Ms}, marks);
  EXPECT_EQ(CharStatOf('t')->Answers, 0);
}

// The slider sets the speed while windows are open; when the last of two windows
// closes the speed from before the first move is back, with its unit length.
TEST_F(MemoryTrainingTest, TheSliderSpeedLastsWhileAWindowIsOpen) {
  const uint32_t unit = UnitMicros;
  NMemoryTraining *a = Open();
  ASSERT_NE(a, nullptr);
  Click(Faster(a));
  Run();
  EXPECT_EQ(Tempo, 31);
  NMemoryTraining *b = Open();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->SpeedBar->Position, 26);
  Click(Faster(b));
  Run();
  EXPECT_EQ(Tempo, 32);
  // Closed in the order they were opened: the older one is brought to the front
  // first by a click on its title bar where the other does not cover it.
  for (int16_t x = a->Bounds.X2; x > a->Bounds.X1 + 16; x -= 4)
    if (Desk->ChildAt(x, int16_t(a->Bounds.Y1 + 8)) == a) {
      Click({x, int16_t(a->Bounds.Y1 + 8)});
      break;
    }
  Run();
  ASSERT_EQ(Desk->LastChild(), a);
  Click(CloseBox(a));
  Run();
  EXPECT_EQ(Tempo, 32);
  Click(CloseBox(b));
  Run();
  EXPECT_EQ(Windows(), 0);
  EXPECT_EQ(Tempo, 30);
  EXPECT_EQ(UnitMicros, unit);
}

// With no characters chosen, neither the menu entry nor "Starten" trains: the message
// asks for characters.
TEST_F(MemoryTrainingTest, AnEmptyCharacterSetIsRefusedWithTheMessage) {
  const std::string &message = NoCharSetMessage;
  CharSet.clear();
  Choose(1);
  ConfirmMessage(message);
  Run();
  EXPECT_TRUE(ShowedMessage(message));
  EXPECT_EQ(Windows(), 0);

  CharSet = "e";
  NMemoryTraining *w = Open();
  ASSERT_NE(w, nullptr);
  CharSet.clear(); // as the character page may do while the window is open
  Machine.Shots.clear();
  const uint64_t start = Press(Centre(w->StartButton));
  ConfirmMessage(message);
  Run();
  EXPECT_TRUE(ShowedMessage(message));
  EXPECT_FALSE(w->Running);
  EXPECT_FALSE(SoundsAfter(start));
  EXPECT_EQ(AnswerTotal, 0);
}

// Closing the window or ending the program during a run ends it at once; the
// character that was waiting is not recorded and nothing sounds afterwards.
TEST_F(MemoryTrainingTest, ClosingDuringARunRecordsNothingMore) {
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "program ended" : "close box");
    if (quit) Restart();
    CharSet = "e";
    NMemoryTraining *w = Open();
    ASSERT_NE(w, nullptr);
    const uint64_t start = Press(Centre(w->StartButton));
    Machine.ScriptKey(start + 1000 * Ms, 'e');
    T = start + 1500 * Ms;
    const uint64_t end = T;
    if (quit)
      Machine.ScriptQuit(end);
    else
      Click(CloseBox(w));
    Run();
    EXPECT_EQ(Windows(), quit ? 1 : 0);
    EXPECT_EQ(AnswerTotal, 1);
    EXPECT_EQ(Machine.ToneHz(), 0);
    EXPECT_FALSE(SoundsAfter(end + 100 * Ms));
  }
}

} // namespace

// The sending practice end to end on the headless machine: the window opened from the
// main menu, a text file's words sent with a straight key and with paddles through
// scripted contact changes, the sidetone at the edges' own times, the decoded text
// shown as it comes, the report and the side file's records after the run.
#include "app/extras.h"
#include "app/startup.h"
#include "engine/settings.h"
#include "gui/listbox.h"
#include "sending/decoder.h"
#include "sending/results.h"
#include "sending/sendreport.h"
#include "sending/sendsettings.h"
#include "sending/sendwindow.h"
#include "support/catalogue.h"
#include "support/temp_dir.h"
#include "training/training_fixture.h"

#include <fstream>

namespace {

constexpr uint16_t Pitch = 700;

class SendWindowTest : public ExtrasTrainingTest {
protected:
  void SetUp() override {
    ExtrasTrainingTest::SetUp();
    TonePitch = Pitch;
    std::ofstream(Dir.Path / "words.txt") << "Paris \u2014 Test\r\n"; // the dash has no code
  }
  // The settings the window opens with: the file's two words, keyed on the Ctrl keys.
  NSendSettings FileSettings(NSendKeying keying) const {
    NSendSettings s;
    s.Exercise = NSendExercise::TextFile;
    s.TextFile = (Dir.Path / "words.txt").string();
    s.Count = 2;
    s.Keying = keying;
    s.Wpm = 20;
    return s;
  }
  NSendWindow *Open(const NSendSettings &settings) {
    KeepSendSettings(settings);
    // The sending practice follows "Kurs" below the program's own seven entries.
    return OpenFromMenu<NSendWindow>(9);
  }
  // The same with the mouse as the key.
  NSendWindow *OpenMouseKeyed() {
    NSendSettings settings = FileSettings(NSendKeying::Straight);
    settings.Input = NSendInputKind::Mouse;
    return Open(settings);
  }
  // The ideal edges of text keyed from `from` at unit (down, up, ...), with the
  // contact changes of a straight key on the left Ctrl scripted for them.
  std::vector<NToneEvent> KeyStraight(uint64_t from, const std::string &text, uint64_t unit) {
    std::vector<NToneEvent> edges = IdealEdges(from, text, unit);
    for (const NToneEvent &e : edges) Machine.ScriptContactKey(e.Micros, HidLeftCtrl, e.Hz != 0);
    return edges;
  }
  // The same through the paddles (left Ctrl the dot, right Ctrl the dash): each
  // element's paddle pressed from the start of the gap before it (at the start of a
  // character: from the element's own start) until the middle of the element.
  std::vector<NToneEvent> KeyPaddles(uint64_t from, const std::string &text, uint64_t unit) {
    std::vector<NToneEvent> edges = IdealEdges(from, text, unit);
    for (size_t i = 0; i < edges.size(); i += 2) {
      const bool dash = edges[i + 1].Micros - edges[i].Micros > unit;
      const bool first = i == 0 || edges[i].Micros - edges[i - 1].Micros > unit;
      const uint16_t paddle = dash ? HidRightCtrl : HidLeftCtrl;
      const uint64_t press = first ? edges[i].Micros : edges[i - 1].Micros;
      Machine.ScriptContactKey(press, paddle, true);
      Machine.ScriptContactKey((edges[i].Micros + edges[i + 1].Micros) / 2, paddle, false);
    }
    return edges;
  }
  static std::vector<NToneEvent> IdealEdges(uint64_t t, const std::string &text, uint64_t unit) {
    std::vector<NToneEvent> edges;
    for (char c : text) {
      if (c == ' ') {
        t += 4 * unit; // a character gap was added after the character before
        continue;
      }
      for (char e : PatternOfChar(uint8_t(c))) {
        edges.push_back({t, Pitch});
        t += (e == '-' ? 3 : 1) * unit;
        edges.push_back({t, 0});
        t += unit;
      }
      t += 2 * unit;
    }
    return edges;
  }
  // Whether the shot shows the text area as it paints itself with decoded as its text.
  bool ShowsDecoded(NSendWindow *w, const std::string &decoded, const std::vector<uint8_t> &shot) {
    const std::string kept = std::exchange(w->TextArea->Decoded, decoded);
    RedrawView(w->TextArea);
    HideOverlays();
    const NRect r = AbsoluteBounds(w->TextArea);
    bool same = true;
    for (int y = r.Y1; y <= r.Y2; ++y)
      for (int x = r.X1; x <= r.X2; ++x)
        same = same && Machine.Framebuffer[y * FrameWidth + x] == shot[y * FrameWidth + x];
    ShowOverlays();
    w->TextArea->Decoded = kept;
    return same;
  }
  static NRect AbsoluteBounds(const NView *v) {
    const int16_t x = v->AbsoluteX(), y = v->AbsoluteY();
    return MakeRect(x, y, int16_t(x + v->Bounds.Width() - 1), int16_t(y + v->Bounds.Height() - 1));
  }
  std::vector<NSendResult> Results() const {
    const std::string *record = FindSideRecord(SendResultsTag);
    return record ? DecodeSendResults(*record) : std::vector<NSendResult>{};
  }

  ScopedTempDir Dir;
};

TEST_F(SendWindowTest, AStraightKeysRunIsDecodedAsItComesSoundedAtItsEdgesAndKept) {
  NSendWindow *w = Open(FileSettings(NSendKeying::Straight));
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  constexpr uint64_t Unit = 60 * Ms;
  const uint64_t from = start + 1000 * Ms;
  const std::vector<NToneEvent> edges = KeyStraight(from, "paris test", Unit);
  // A screen while "test" is keyed: "paris" decoded, "test" not yet.
  Machine.CaptureAt(edges[30].Micros); // "test"'s e begins
  T = edges.back().Micros + 3000 * Ms;
  Run();

  EXPECT_EQ(w->TextArea->Shown, "paris test");
  EXPECT_EQ(w->TextArea->Decoded, "paris test ");
  EXPECT_EQ(Machine.SidetoneLog, edges);
  // The sidetone's stream kept open from the start of the run to its end.
  ASSERT_EQ(Machine.SidetoneKeeps.size(), 2u);
  EXPECT_TRUE(Machine.SidetoneKeeps[0].second);
  EXPECT_LE(Machine.SidetoneKeeps[0].first, start + 100 * Ms);
  EXPECT_FALSE(Machine.SidetoneKeeps[1].second);
  EXPECT_GT(Machine.SidetoneKeeps[1].first, edges.back().Micros);
  ASSERT_EQ(Machine.Shots.size(), 1u);
  // The run ended by itself: its report beside the window, its result kept.
  auto *report = Front<NSendReportWindow>();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->Score.Errors(), 0);
  const std::vector<NSendResult> results = Results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].Exercise, NSendExercise::TextFile);
  EXPECT_EQ(results[0].Keying, NSendKeying::Straight);
  EXPECT_EQ(results[0].Chars, 9);
  EXPECT_EQ(results[0].Errors, 0);
  EXPECT_NEAR(double(results[0].UnitMicros), double(Unit), 1000);
  EXPECT_EQ(LoadSendSettings(), FileSettings(NSendKeying::Straight));
  // With the report closed, the window as it was shown while "test" was keyed.
  report->State |= sfClosing;
  Run();
  EXPECT_TRUE(ShowsDecoded(w, "paris t", Machine.Shots[0]));
  EXPECT_FALSE(ShowsDecoded(w, "paris", Machine.Shots[0]));
}

TEST_F(SendWindowTest, PaddlesKeyThroughTheKeyerWokenForEachElement) {
  for (NSendKeying keying : {NSendKeying::IambicA, NSendKeying::IambicB}) {
    SCOPED_TRACE(int(keying));
    NSendWindow *w = Open(FileSettings(keying));
    ASSERT_NE(w, nullptr);
    const uint64_t start = Press(Centre(w->StartButton));
    const uint64_t from = start + 1000 * Ms;
    // 20 wpm: the keyer's unit is 60 ms.
    const std::vector<NToneEvent> edges = KeyPaddles(from, "paris test", 60 * Ms);
    T = edges.back().Micros + 3000 * Ms;
    Run();
    EXPECT_EQ(w->TextArea->Decoded, "paris test ");
    EXPECT_EQ(Machine.SidetoneLog, edges);
    const std::vector<NSendResult> results = Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Keying, keying);
    EXPECT_EQ(results[0].Errors, 0);
    EXPECT_EQ(results[0].UnitMicros, 60000u);
    Machine.SidetoneLog.clear();
    Restart();
  }
}

TEST_F(SendWindowTest, ARunStoppedMidwayIsScoredAsFarAsItGotAndTheSidetoneEnds) {
  NSendWindow *w = Open(FileSettings(NSendKeying::Straight));
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  const uint64_t from = start + 1000 * Ms;
  std::vector<NToneEvent> edges = KeyStraight(from, "parix", 60 * Ms);
  // The key is down, a dash long, when Escape stops the run.
  const uint64_t stop = edges.back().Micros + 700 * Ms;
  Machine.ScriptContactKey(stop - 180 * Ms, HidLeftCtrl, true);
  Machine.ScriptKey(stop, kbEscape);
  T = stop + 500 * Ms;
  Run();
  edges.push_back({stop - 180 * Ms, Pitch});
  edges.push_back({stop, 0});
  EXPECT_EQ(Machine.SidetoneLog, edges);
  EXPECT_EQ(w->TextArea->Decoded, "parix t ");
  auto *report = Front<NSendReportWindow>();
  ASSERT_NE(report, nullptr);
  // Scored up to the "t" that was reached: one wrong, nothing missing of the rest.
  EXPECT_EQ(report->Score.Chars, 6);
  EXPECT_EQ(report->Score.Wrong, 1);
  EXPECT_EQ(report->Score.Missing + report->Score.Extra, 0);
  const std::vector<NSendResult> results = Results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].Chars, 6);
  EXPECT_EQ(results[0].Errors, 1);
}

TEST_F(SendWindowTest, FreeSendingCountsWhatWasDecodedAndHasNoErrors) {
  NSendSettings settings = FileSettings(NSendKeying::Straight);
  settings.Exercise = NSendExercise::Free;
  NSendWindow *w = Open(settings);
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  const std::vector<NToneEvent> edges = KeyStraight(start + 1000 * Ms, "cq de", 60 * Ms);
  // Nothing is shown, so only Abbruch ends it.
  T = edges.back().Micros + 3000 * Ms;
  Click(Centre(w->StopButton));
  Run();
  EXPECT_EQ(w->TextArea->Shown, "");
  EXPECT_EQ(w->TextArea->Decoded, "cq de ");
  auto *report = Front<NSendReportWindow>();
  ASSERT_NE(report, nullptr);
  EXPECT_FALSE(report->Scored);
  const std::vector<NSendResult> results = Results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].Exercise, NSendExercise::Free);
  EXPECT_EQ(results[0].Chars, 4);
  EXPECT_EQ(results[0].Errors, 0);
}

TEST_F(SendWindowTest, AKeyIsLearnedByPressingIt) {
  NSendWindow *w = Open(FileSettings(NSendKeying::IambicB));
  ASSERT_NE(w, nullptr);
  Click(Centre(w->KeyButtons[1]));
  Machine.ScriptContactKey(T + 100 * Ms, HidRightShift, true);
  Machine.ScriptContactKey(T + 150 * Ms, HidRightShift, false);
  T += 300 * Ms;
  Run();
  EXPECT_EQ(w->KeyButtons[1]->Caption, "Umschalt rechts");
  EXPECT_EQ(LoadSendSettings().Keys, (std::array<uint16_t, 2>{HidLeftCtrl, HidRightShift}));
  // A key that types: what it types does not reach the window (Enter would start
  // a run).
  Click(Centre(w->KeyButtons[0]));
  Machine.ScriptContactKey(T + 100 * Ms, 40, true);
  Machine.ScriptKey(T + 100 * Ms, kbEnter);
  T += 300 * Ms;
  Run();
  EXPECT_EQ(w->KeyButtons[0]->Caption, "Eingabetaste");
  EXPECT_EQ(w->Run, nullptr);
}

TEST_F(SendWindowTest, TheMouseKeysOverTheKeyFieldAndStillWorksTheButtons) {
  NSendWindow *w = OpenMouseKeyed();
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  const NPoint key = Centre(w->KeyField);
  // "te" with the left button, then the right one's "e" (either contact keys).
  constexpr uint64_t Unit = 60 * Ms;
  uint64_t t = start + 1000 * Ms;
  for (const auto &[button, units] :
       std::vector<std::pair<uint8_t, uint64_t>>{{PlatLeftButton, 3}, {PlatLeftButton, 1}}) {
    Machine.ScriptMouse(t, key.X, key.Y, button);
    Machine.ScriptMouse(t + units * Unit, key.X, key.Y, 0);
    t += (units + 3) * Unit;
  }
  t += 4 * Unit;
  Machine.ScriptMouse(t, key.X, key.Y, PlatRightButton);
  Machine.ScriptMouse(t + Unit, key.X, key.Y, 0);
  T = t + 1000 * Ms;
  Click(Centre(w->StopButton));
  Run();
  EXPECT_EQ(w->TextArea->Decoded, "te e ");
  ASSERT_EQ(Machine.SidetoneLog.size(), 6u);
  EXPECT_EQ(Machine.SidetoneLog[0], (NToneEvent{start + 1000 * Ms, Pitch}));
  EXPECT_EQ(Machine.SidetoneLog[5], (NToneEvent{t + Unit, 0}));
  EXPECT_NE(Front<NSendReportWindow>(), nullptr); // Abbruch ended it
}

// Ctrl+E during a run (the mouse as the key leaves the Ctrl keys free) switches
// nothing: its message box would hold the run's loop, the sidetone sounding on after
// the key is up.
TEST_F(SendWindowTest, CtrlEDuringARunSwitchesNothingAndTheKeyStaysLive) {
  NSendWindow *w = OpenMouseKeyed();
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  const NPoint key = Centre(w->KeyField);
  const uint64_t down = start + 1000 * Ms, up = down + 300 * Ms;
  Machine.ScriptMouse(down, key.X, key.Y, PlatLeftButton);
  Machine.ScriptKey(down + 100 * Ms, kbCtrlE);
  Machine.ScriptMouse(up, key.X, key.Y, 0);
  Machine.CaptureAt(up + 500 * Ms);
  T = up + 1000 * Ms;
  Run();
  EXPECT_TRUE(ExtrasOn());
  EXPECT_FALSE(ShowedMessage(ExtrasToggledText(false)));
  EXPECT_EQ(Machine.SidetoneLog, (std::vector<NToneEvent>{{down, Pitch}, {up, 0}}));
  EXPECT_EQ(w->TextArea->Decoded, "t ");
}

TEST_F(SendWindowTest, APortThatCannotBeUsedIsToldAndNothingRuns) {
  NSendSettings settings = FileSettings(NSendKeying::IambicB);
  settings.Input = NSendInputKind::Serial;
  settings.SerialDevice = (Dir.Path / "ttyNONE").string();
  NSendWindow *w = Open(settings);
  ASSERT_NE(w, nullptr);
  std::string error;
  ASSERT_FALSE(Machine.WatchSerialKey(settings.SerialDevice, error));
  Press(Centre(w->StartButton));
  ConfirmMessage(
      Tr("Die Schnittstelle %s kann nicht benutzt werden: %s", {settings.SerialDevice, error}));
  Run();
  EXPECT_TRUE(ShowedMessage(
      Tr("Die Schnittstelle %s kann nicht benutzt werden: %s", {settings.SerialDevice, error})));
  EXPECT_EQ(w->Run, nullptr);
  EXPECT_TRUE(w->StartButton->State & sfEnabled);
}

// A port unplugged during a run: the run ends as Abbruch ends it, the learner is
// told, the port is no longer watched and the next run can start.
TEST_F(SendWindowTest, APortThatFailsDuringARunIsToldAndEndsTheRun) {
  NSendSettings settings = FileSettings(NSendKeying::Straight);
  settings.Input = NSendInputKind::Serial;
  settings.SerialDevice = "/dev/ttyUSB7";
  Machine.StandInPort = settings.SerialDevice;
  NSendWindow *w = Open(settings);
  ASSERT_NE(w, nullptr);
  const uint64_t start = Press(Centre(w->StartButton));
  const uint64_t unplugged = start + 3000 * Ms;
  Machine.ScriptUnplug(unplugged);
  T = unplugged;
  const std::string told =
      Tr("Die Schnittstelle %s ist ausgefallen; die Übung ist beendet.", {settings.SerialDevice});
  ConfirmMessage(told);
  Run();
  EXPECT_TRUE(ShowedMessage(told));
  ASSERT_NE(w->Run, nullptr); // it ran until then
  EXPECT_TRUE(w->StartButton->State & sfEnabled);
  EXPECT_FALSE(w->StopButton->State & sfEnabled);
  EXPECT_FALSE(Machine.SerialKey().Watched);
  EXPECT_EQ(Front<NSendReportWindow>(), nullptr); // nothing was keyed: no report
}

TEST_F(SendWindowTest, TheFileIsAskedForOnlyWhenTheTextFileBecomesTheExercise) {
  NSendSettings settings = FileSettings(NSendKeying::Straight);
  settings.Exercise = NSendExercise::Free;
  NSendWindow *w = Open(settings);
  ASSERT_NE(w, nullptr);
  // "Textdatei" chosen from the box's list: the arrow held, released on its row.
  const auto chooseFile = [&] {
    const NRect list = w->ExerciseBox->ListBounds();
    const NPoint arrow = Centre(w->ExerciseBox->Button);
    MoveTo(arrow);
    Machine.ScriptMouse(T, arrow.X, arrow.Y, PlatLeftButton);
    const NPoint row = {int16_t(list.X1 + 20),
                        int16_t(list.Y1 + 5 + int(NSendExercise::TextFile) * ListRowHeight)};
    Machine.ScriptMouse(T + 50 * Ms, row.X, row.Y, PlatLeftButton);
    Machine.ScriptMouse(T + 100 * Ms, row.X, row.Y, 0);
    T += 200 * Ms;
  };
  // The file dialog, once it ran (here cancelled by Escape), leaves the folder it showed.
  TextFileDir.clear();
  chooseFile();
  Key(kbEscape);
  Run();
  EXPECT_EQ(w->ExerciseBox->Chosen(), int(NSendExercise::TextFile));
  EXPECT_FALSE(TextFileDir.empty());
  // Chosen again while it is the exercise, and the window closed: nothing asked.
  TextFileDir.clear();
  chooseFile();
  Click(CloseBox(w));
  Run();
  EXPECT_TRUE(TextFileDir.empty());
  EXPECT_EQ(Windows(), 0);
  EXPECT_EQ(LoadSendSettings().Exercise, NSendExercise::TextFile);
  EXPECT_EQ(LoadSendSettings().TextFile, settings.TextFile);
}

class SendWindowOffTest : public TrainingTest {};

TEST_F(SendWindowOffTest, SwitchedOffTheMenuHasNoEntryAndTheSideFileStaysUntouched) {
  RegisterExtensions();
  SideRecords.clear();
  Choose(9);
  Run();
  EXPECT_EQ(Windows(), 0);
  EXPECT_TRUE(SideRecords.empty());
}

} // namespace

#include "engine/morsewindow.h"

#include "engine/keyer.h"
#include "engine/settings.h"
#include "gui/control_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t Unit = 10000; // microseconds
constexpr uint16_t Pitch = 600;

// Counts the unit ticks it answers and runs a test's action after each one; notes
// how many calls of its Execute were active at the deepest tick.
class NTickWindow : public NMorseWindow {
public:
  using NMorseWindow::NMorseWindow;
  void HandleEvent(uint16_t kind, uint16_t data) override {
    NMorseWindow::HandleEvent(kind, data);
    if (kind == evMorseTick) {
      ++Ticks;
      TickDepth = std::max(TickDepth, Depth);
      if (OnTick) OnTick(Ticks);
    }
    if (kind == evKey && OnKey) OnKey(data);
  }
  // With StopWhenSent, the units have something to sound only until the string
  // source and the character are done (as the settings window's Test).
  bool Sending() const override {
    return !StopWhenSent || SendPos < SendString.size() || KeyBit != KeyIdle;
  }
  uint16_t Execute() override {
    ++Depth;
    const uint16_t ended = NMorseWindow::Execute();
    --Depth;
    return ended;
  }
  int Ticks = 0;
  int Depth = 0, TickDepth = 0;
  std::function<void(int)> OnTick;
  std::function<void(uint16_t)> OnKey;
  bool StopWhenSent = false;
};

class MorseWindowTest : public RootTest {
protected:
  void SetUp() override {
    RootTest::SetUp();
    UnitMicros = Unit;
    CharPause = 10;
    TonePitch = Pitch;
    KeyBit = KeyIdle;
    IdleUnits = 0;
    Window = new NTickWindow(MakeRect(50, 50, 249, 149), "Test");
    Root->Insert(Window);
  }
  // Tone change at `units` after the loop started.
  NToneEvent At(uint64_t units, uint16_t hz) const { return {Start + units * Unit, hz}; }
  void Sound(const std::string &s) {
    SetSendString(s);
    Start = Machine.Now();
    Window->Execute();
  }
  // After the loop: time passes and the desktop's plain loop runs on.
  void RunOn() {
    Machine.Advance(50 * Unit);
    EXPECT_EQ(Window ? Window->UnitFlag : 0, 0) << "the interval was not cancelled";
    Root->Execute();
  }

  NTickWindow *Window;
  uint64_t Start = 0;
};

TEST_F(MorseWindowTest, SoundsAStringOneUnitPerTickOnTheVirtualClock) {
  // "e" is one dot: with a pause of 10 units the second one starts in unit 13.
  Window->OnTick = [&](int n) {
    if (n == 20) Window->State |= sfEndModal;
  };
  Sound("ee");
  EXPECT_EQ(Machine.ToneLog,
            (std::vector<NToneEvent>{At(1, Pitch), At(2, 0), At(13, Pitch), At(14, 0)}));
  EXPECT_EQ(Window->Ticks, 20);
  RunOn();
  EXPECT_EQ(Window->Ticks, 20); // no tick outside the window's own loop
}

TEST_F(MorseWindowTest, TicksGoToTheFocusedViewFirstAndClimbToTheWindow) {
  auto *child = new NRecorder(MakeRect(10, 20, 60, 40));
  child->Options |= ofSelectable;
  Window->Insert(child);
  Window->OnTick = [&](int n) {
    if (n == 3) Window->State |= sfEndModal;
  };
  Sound("e");
  EXPECT_EQ(child->Of(evMorseTick), (std::vector<uint16_t>{0, 0, 0}));
  EXPECT_EQ(Machine.ToneLog, (std::vector<NToneEvent>{At(1, Pitch), At(2, 0)}));
}

TEST_F(MorseWindowTest, EndingTheLoopInTheMiddleOfADashStopsTheToneAtOnce) {
  Window->OnTick = [&](int n) {
    if (n == 2) Window->State |= sfEndModal; // a stop in the second of three units
  };
  Sound("t");
  EXPECT_EQ(Machine.ToneLog, (std::vector<NToneEvent>{At(1, Pitch), At(2, 0)}));
  EXPECT_EQ(Machine.ToneHz(), 0);
  RunOn();
  EXPECT_EQ(Window->Ticks, 2);
}

TEST_F(MorseWindowTest, ClosingTheWindowWhileItSoundsStopsTheToneAndTheTicks) {
  // Press the close box (at the window's top-left corner) half-way through the dash.
  Machine.ScriptClick(Machine.Now() + Unit * 3 / 2, 55, 55);
  Sound("t");
  EXPECT_EQ(Machine.ToneHz(), 0);
  ASSERT_EQ(Machine.ToneLog.size(), 2u);
  EXPECT_EQ(Machine.ToneLog[0], At(1, Pitch));
  EXPECT_LT(Machine.ToneLog[1].Micros, Start + 2 * Unit);
  EXPECT_EQ(Machine.ToneLog[1].Hz, 0);
  int ticks = Window->Ticks;
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(Window->State & sfClosing);
  RunOn(); // the desktop's idle pass destroys the window
  EXPECT_EQ(Root->Children, nullptr);
}

TEST_F(MorseWindowTest, LosingTheFocusSilencesTheWindow) {
  auto *other = new NWindow(MakeRect(0, 0, 99, 79), "Other");
  Root->Insert(other);
  Window->Focus();
  uint16_t heardAfterUnfocus = 1;
  Window->OnTick = [&](int n) {
    if (n == 2) {
      other->Focus();
      heardAfterUnfocus = Machine.ToneHz();
      Window->State |= sfEndModal;
    }
  };
  Sound("t");
  EXPECT_EQ(heardAfterUnfocus, 0);
  EXPECT_EQ(Machine.ToneLog, (std::vector<NToneEvent>{At(1, Pitch), At(2, 0)}));
}

TEST_F(MorseWindowTest, DestroyingTheWindowStopsTheTone) {
  Platform->ToneOn(Pitch);
  Root.reset();
  EXPECT_EQ(Machine.ToneHz(), 0);
}

// As a Test button pressed again does: a handler inside the running loop starts the
// text afresh and calls the window's Execute. The loop is not started again inside
// itself: the call returns at once, the running loop sounds the new text from the
// next unit, and every tick is handled in the one loop.
TEST_F(MorseWindowTest, ExecuteDuringTheRunningLoopRestartsTheTextInIt) {
  std::vector<int> returnedAt;
  Window->OnTick = [&](int n) {
    if (n == 3 || n == 6) {
      SetSendString("e");
      Window->Execute();
      returnedAt.push_back(Window->Ticks);
    } else if (n == 9) {
      Window->HandleEvent(evCommand, voClose);
    }
  };
  Sound("t");
  EXPECT_EQ(Window->TickDepth, 1);
  EXPECT_EQ(returnedAt, (std::vector<int>{3, 6}));
  EXPECT_EQ(Window->Ticks, 9);
  // "t" from unit 1, cut by the restart in unit 3; "e" in unit 4; the second restart
  // falls into the pause after it, "e" again in unit 7.
  EXPECT_EQ(Machine.ToneLog, (std::vector<NToneEvent>{At(1, Pitch), At(3, 0), At(4, Pitch),
                                                      At(5, 0), At(7, Pitch), At(8, 0)}));
  RunOn();
  EXPECT_EQ(Root->Children, nullptr);
}

// A window whose sending is over stops its unit wait (so that the sound device
// can close after its silence) and keeps its loop; a new sending through
// Execute starts the units again one unit after it.
TEST_F(MorseWindowTest, WhenNothingIsLeftToSoundTheUnitsStopUntilTheNextSending) {
  Window->StopWhenSent = true;
  std::vector<bool> runningAtKey;
  uint64_t again = 0;
  Window->OnKey = [&](uint16_t key) {
    runningAtKey.push_back(Machine.IntervalRunning());
    if (key == 'a') {
      again = Machine.Now();
      SetSendString("e");
      Window->Execute();
    } else {
      Window->HandleEvent(evCommand, voClose);
    }
  };
  Machine.ScriptKey(Machine.Now() + 100 * Unit + Unit / 2, 'a');
  Machine.ScriptKey(Machine.Now() + 300 * Unit + Unit / 2, 'x');
  Sound("e");
  EXPECT_EQ(runningAtKey, (std::vector<bool>{false, false}));
  // "e" and the ticks it needed; then, from the key on, "e" again.
  const std::vector<NToneEvent> expected = {
      At(1, Pitch), At(2, 0), {again + Unit, Pitch}, {again + 2 * Unit, 0}};
  EXPECT_EQ(Machine.ToneLog, expected);
}

} // namespace

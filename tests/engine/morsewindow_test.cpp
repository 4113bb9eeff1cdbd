#include "engine/morsewindow.h"

#include "engine/settings.h"
#include "engine/keyer.h"
#include "gui/control_fixture.h"

#include <functional>
#include <memory>

namespace {

constexpr uint32_t Unit = 10000; // microseconds
constexpr uint16_t Pitch = 600;

// Counts the unit ticks it answers and runs a test's action after each one.
class NTickWindow : public NMorseWindow {
public:
  using NMorseWindow::NMorseWindow;
  void HandleEvent(uint16_t kind, uint16_t data) override {
    NMorseWindow::HandleEvent(kind, data);
    if (kind == evMorseTick) {
      ++Ticks;
      if (OnTick) OnTick(Ticks);
    }
  }
  int Ticks = 0;
  std::function<void(int)> OnTick;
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

TEST_F(MorseWindowTest, ClosingEndsNestedLoopsOfTheWindowAtOnce) {
  // As a Test button does: a handler inside the loop starts the text again and runs
  // the window's loop once more.
  int returned = 0;
  Window->OnTick = [&](int n) {
    if (n == 3) {
      SetSendString("e");
      Window->Execute();
      ++returned;
    } else if (n == 6) {
      Window->HandleEvent(evCommand, voClose);
    }
  };
  Sound("t");
  EXPECT_EQ(returned, 1);
  EXPECT_EQ(Window->Ticks, 6);
  // "t" from unit 1; the restart in unit 3 cuts it there (the new loop holds the old
  // one up) and sounds "e" in unit 4, off in unit 5.
  EXPECT_EQ(Machine.ToneLog,
            (std::vector<NToneEvent>{At(1, Pitch), At(3, 0), At(4, Pitch), At(5, 0)}));
  RunOn();
  EXPECT_EQ(Root->Children, nullptr);
}

} // namespace

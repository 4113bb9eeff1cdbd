/*
 * Tests mouse polling and the pointer overlay on a headless platform. A test scripts a mouse
 * state, PollMouse turns it into the globals MouseEvent, MouseX, MouseY and MouseButtons, and the
 * framebuffer shows where the pointer was drawn. The fixture saves the screen before the pointer
 * first appears, so a test can prove that hiding or stopping it restores every pixel.
 */
#include "support/mouse.h"

#include "gfx/draw.h"
#include "gfx/graphics.h"
#include "gfx/sprite.h"
#include "platform/headless_platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MouseTest : public ::testing::Test {
protected:
  void SetUp() override {
    Platform = &Machine;
    InitGraphics();
    SetVideoMode(Mode320x200x16);
    // The values run from 1 to 7 and never reach 15, the value checked at the pointer's position,
    // so pointer and background cannot be confused.
    for (int i = 0; i < FrameWidth * FrameHeight; ++i) Machine.Framebuffer[i] = uint8_t(i % 7 + 1);
    // Must be copied before MouseStart, which draws the pointer.
    Background.assign(std::begin(Machine.Framebuffer), std::end(Machine.Framebuffer));
    InitMouse();
    MouseStart();
  }
  void TearDown() override {
    MouseStop();
    SetVideoMode(TextMode);
    // Machine is destroyed with the fixture, so the global must not keep pointing at it.
    Platform = nullptr;
  }
  // The mouse at (x, y) with these buttons held, polled once.
  uint16_t PollAt(int16_t x, int16_t y, uint8_t buttons) {
    Machine.ScriptMouse(Machine.Now(), x, y, buttons);
    PollMouse();
    return MouseEvent;
  }
  std::vector<uint8_t> Screen() const {
    return {std::begin(Machine.Framebuffer), std::end(Machine.Framebuffer)};
  }

  NHeadlessPlatform Machine;
  std::vector<uint8_t> Background;
};

TEST(MouseEvents, ButtonChangesGiveTheEventTable) {
  // The difference of the button bytes and its event bits, for presses (d > 0)
  // and releases (d < 0) of any set of buttons.
  const int table[][2] = {{-7, 84}, {-6, 80}, {-5, 68}, {-4, 64}, {-3, 20}, {-2, 16}, {-1, 4},
                          {1, 2},   {2, 8},   {3, 10},  {4, 32},  {5, 34},  {6, 40},  {7, 42}};
  // Each button adds its own bits: 3 is left and right pressed, 2 + 8 = 10; -5 is left and middle
  // released, 4 + 64 = 68.
  for (auto [d, ev] : table) {
    const uint8_t old = uint8_t(d < 0 ? -d : 0), now = uint8_t(d > 0 ? d : 0);
    EXPECT_EQ(ButtonEvents(old, now), ev) << d;
  }
  // The same for presses on top of held buttons.
  EXPECT_EQ(ButtonEvents(1, 3), mbRightDown);
  EXPECT_EQ(ButtonEvents(6, 2), mbMiddleUp);
  EXPECT_EQ(ButtonEvents(5, 5), 0);
}

TEST(MouseEvents, ReleaseAndPressInOnePollReportBoth) {
  // The bytes differ by 1, which the table above lists as a left press. Only comparing button by
  // button shows a left release with a right press.
  EXPECT_EQ(ButtonEvents(1, 2), mbLeftUp | mbRightDown);
  EXPECT_EQ(ButtonEvents(3, 4), mbLeftUp | mbRightUp | mbMiddleDown);
  EXPECT_EQ(ButtonEvents(4, 3), mbMiddleUp | mbLeftDown | mbRightDown);
}

TEST_F(MouseTest, PollsReportPressReleaseAndMovement) {
  EXPECT_EQ(PollAt(0, 0, 0), 0);
  EXPECT_EQ(PollAt(0, 0, PlatLeftButton), mbLeftDown);
  EXPECT_EQ(MouseButtons, 1);
  EXPECT_EQ(PollAt(0, 0, 0), mbLeftUp);
  EXPECT_EQ(PollAt(0, 0, PlatLeftButton | PlatRightButton), mbLeftDown | mbRightDown);
  EXPECT_EQ(PollAt(0, 0, 0), mbLeftUp | mbRightUp);
  EXPECT_EQ(PollAt(20, 30, PlatLeftButton), mbMoved | mbLeftDown);
  EXPECT_EQ(MouseX, 20);
  EXPECT_EQ(MouseY, 30);
  // A button still held is no new event.
  EXPECT_EQ(PollAt(20, 30, PlatLeftButton), 0);
}

TEST_F(MouseTest, QuietPollLeavesThePointerAlone) {
  PollAt(40, 40, 0);
  const std::vector<uint8_t> withPointer = Screen();
  // A view draws over the pointer's place without a drawing section: a poll that
  // finds nothing changed must not redraw the pointer there.
  Machine.Framebuffer[40 * FrameWidth + 40] = 9;
  EXPECT_EQ(PollAt(40, 40, 0), 0);
  EXPECT_EQ(Machine.Framebuffer[40 * FrameWidth + 40], 9);
  EXPECT_EQ(Overlays[MouseOverlay].DrawnX, 40);
}

TEST_F(MouseTest, PointerFollowsWithoutLeavingATrace) {
  EXPECT_EQ(Machine.Framebuffer[0], 15); // shown at (0, 0) by the start
  for (int16_t x = 0; x < 320; x += 23) {
    // The scaling keeps y on the screen: the last x, 299, gives 186.
    PollAt(x, int16_t(x * 199 / 319), 0);
    EXPECT_EQ(Machine.Framebuffer[MouseY * FrameWidth + MouseX], 15);
  }
  HideOverlays();
  // Compares the whole screen, so a leftover from any earlier position would show.
  EXPECT_EQ(Screen(), Background);
  ShowOverlays();
}

TEST_F(MouseTest, SetPositionIsReportedByTheNextPoll) {
  SetMousePos(100, 80);
  // The new position reaches MouseX only with the next poll.
  EXPECT_EQ(MouseX, 0);
  PollMouse();
  EXPECT_EQ(MouseEvent, mbMoved);
  EXPECT_EQ(MouseX, 100);
  EXPECT_EQ(MouseY, 80);
}

TEST_F(MouseTest, RelativeMovementIsLimitedAtTheScreenEdge) {
  PollAt(300, 190, 0);
  MarkMouseRef();
  PollAt(330, 180, 0); // beyond the right edge: held at 319
  // 319 - 300 = 19 and 180 - 190 = -10, both counted from the marked position.
  EXPECT_EQ(MouseDX(), 19);
  EXPECT_EQ(MouseDY(), -10);
  PollAt(-20, -20, 0);
  EXPECT_EQ(MouseX, 0);
  EXPECT_EQ(MouseY, 0);
}

TEST_F(MouseTest, StopTakesThePointerOffAndFreesItsSlot) {
  PollAt(50, 60, 0);
  // Kept so that the slot can still be looked up after the stop.
  const uint8_t slot = MouseOverlay;
  MouseStop();
  EXPECT_EQ(Screen(), Background);
  EXPECT_FALSE(Overlays[slot].InUse);
  MouseStart(); // for TearDown
}

TEST(MouseAbsent, NoMouseReportsNothing) {
  NHeadlessPlatform machine;
  // Has to be set before InitMouse runs.
  machine.MouseAvailable = false;
  Platform = &machine;
  InitGraphics();
  SetVideoMode(Mode320x200x16);
  InitMouse();
  MouseStart();
  EXPECT_TRUE(NoMouse);
  // A press and a movement that a working mouse would report.
  machine.ScriptMouse(0, 10, 10, PlatLeftButton);
  PollMouse();
  EXPECT_EQ(MouseEvent, 0);
  EXPECT_EQ(MouseX, 0);
  MouseStop();
  SetVideoMode(TextMode);
  Platform = nullptr;
  // The flag is global, so it is put back for the tests that follow.
  NoMouse = false;
}

} // namespace

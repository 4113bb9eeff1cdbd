#include "gui/scrollbar.h"

#include "control_fixture.h"
#include "gfx/sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr uint8_t ThumbColour = 12;

// An image in the sprite format: width, height (16-bit little-endian), pixel bytes.
std::vector<uint8_t> SolidImage(uint16_t w, uint16_t h, uint8_t colour) {
  std::vector<uint8_t> img = {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
  img.resize(4 + size_t(w) * h, colour);
  return img;
}

// Scroll bars in a full-screen owner that records what they report, with arrow
// and thumb images of their own (the arrows' size makes their bounds).
class ScrollBarTest : public RootTest {
protected:
  void SetUp() override {
    RootTest::SetUp();
    Saved = GuiImages;
    for (int i : {ArrowUpImage, ArrowDownImage, ArrowLeftImage, ArrowRightImage})
      GuiImages[i] = Arrow.data();
    GuiImages[ThumbImage] = Thumb.data();
  }
  void TearDown() override {
    GuiImages = Saved;
    RootTest::TearDown();
  }
  NScrollBar *Bar(int16_t x, int16_t y, int16_t length, int16_t max, bool vertical) {
    auto *bar = new NScrollBar(x, y, length, max, vertical, 77);
    Root->Insert(bar);
    return bar;
  }
  // A left press at (x, y) without movement in the same poll, handed to the bar
  // (which runs its loop while the button is held), released at releaseAt.
  void Press(NScrollBar *bar, int16_t x, int16_t y, uint64_t releaseAt) {
    PointerAt(x, y);
    PointerAt(x, y, PlatLeftButton);
    ASSERT_EQ(MouseEvent, mbLeftDown);
    Machine.ScriptMouse(releaseAt, x, y, 0);
    bar->HandleEvent(evMouse, MouseEvent);
  }
  size_t Notes() const { return Root->Of(evNotify).size(); }

  NSpriteTable Saved;
  std::vector<uint8_t> Arrow = SolidImage(16, 16, 1);
  std::vector<uint8_t> Thumb = SolidImage(14, 14, ThumbColour);
};

TEST_F(ScrollBarTest, TheThumbTravelsOverTheTrackLessSixteenPixels) {
  // A bar of length 100 has a track of 68 pixels: edges at 16 and 83, the thumb's
  // top between 17 and 69.
  struct Case {
    bool vertical;
    int16_t position;
    int thumbStart; // along the axis, in the bar
  };
  for (Case c : {Case{true, 0, 17}, Case{true, 50, 43}, Case{true, 100, 69}, Case{false, 0, 17},
                 Case{false, 100, 69}}) {
    SCOPED_TRACE(testing::Message() << "vertical " << c.vertical << " position " << c.position);
    NScrollBar *bar = Bar(100, 50, 100, 100, c.vertical);
    bar->Position = c.position;
    bar->Colour = 3;
    RedrawView(bar);
    auto at = [&](int along, int across) {
      return c.vertical ? Pixel(100 + across, 50 + along) : Pixel(100 + along, 50 + across);
    };
    EXPECT_EQ(at(c.thumbStart, 5), ThumbColour);
    EXPECT_EQ(at(c.thumbStart + 13, 5), ThumbColour);
    EXPECT_NE(at(c.thumbStart - 1, 5), ThumbColour);
    EXPECT_EQ(at(16, 0), 8);                                         // dark first edge of the track
    EXPECT_EQ(at(83, 0), 15);                                        // light far edge
    EXPECT_EQ(at(c.position == 0 ? 60 : 20, 5), c.vertical ? 3 : 7); // track fill
    EXPECT_EQ(at(5, 5), 1); // the arrows are painted over the ends
    EXPECT_EQ(at(95, 5), 1);
    delete bar;
  }
}

TEST_F(ScrollBarTest, WithoutAMaximumTheTrackIsInertAndTheThumbHidden) {
  NScrollBar *bar = Bar(100, 50, 100, 0, true);
  RedrawView(bar);
  EXPECT_EQ(CountColour(100, 50, 115, 149, ThumbColour), 0);
  Press(bar, 108, 100, Machine.Now() + 100000);
  EXPECT_EQ(bar->Position, 0);
  EXPECT_EQ(Notes(), 0u);
}

TEST_F(ScrollBarTest, APressAfterTheThumbPagesAndRepeatsFromTheSixthTick) {
  // The first timer event of the press only sets the delay; the next page comes
  // five ticks later, then one per tick while the button is held.
  struct Case {
    int releaseTick; // after the tick of the press
    int16_t position;
  };
  for (Case c : {Case{5, 10}, Case{6, 20}, Case{9, 50}}) {
    SCOPED_TRACE(c.releaseTick);
    NScrollBar *bar = Bar(100, 20, 150, 1000, true);
    Root->Events.clear();
    uint64_t k0 = TicksAfter(Machine.Now());
    Press(bar, 108, 140, TickTime(k0 + c.releaseTick) + 1000);
    EXPECT_EQ(bar->Position, c.position);
    EXPECT_EQ(Notes(), size_t(c.position / 10));
    EXPECT_EQ(bar->PressMode, pmIdle);
    delete bar;
  }
}

TEST_F(ScrollBarTest, PagingStopsAtTheEndsButTheLoopLastsUntilTheRelease) {
  NScrollBar *bar = Bar(100, 20, 150, 25, true);
  uint64_t release = Machine.Now() + 2000000;
  Press(bar, 108, 150, release);
  EXPECT_EQ(bar->Position, 25);
  EXPECT_EQ(Notes(), 3u); // 10, 20, 25
  EXPECT_GE(Machine.Now(), release);

  Root->Events.clear();
  Press(bar, 108, 40, Machine.Now() + 2000000); // before the thumb, back to 0
  EXPECT_EQ(bar->Position, 0);
  EXPECT_EQ(Notes(), 3u); // 15, 5, 0
}

TEST_F(ScrollBarTest, APressOnTheThumbMovesItUnderThePointerAndReportsAtTheRelease) {
  // Span 52 on a 100-pixel bar with Max 52: one position per pixel.
  for (bool live : {false, true}) {
    SCOPED_TRACE(live);
    NScrollBar *bar = Bar(100, 40, 100, 52, true);
    bar->LiveNotify = live;
    Root->Events.clear();
    // The track starts at row 56; the thumb at position 0 covers offsets 0..15.
    int16_t y = 56 + 8 + 4; // 4 pixels below the thumb's centre
    uint64_t t = Machine.Now();
    PointerAt(108, y);
    Machine.ScriptMouse(t + 10000, 108, y, PlatLeftButton);
    Machine.ScriptMouse(t + 20000, 103, int16_t(y + 10), PlatLeftButton); // off the centre line
    Machine.ScriptMouse(t + 30000, 108, int16_t(y + 10), 0);
    Machine.AdvanceTo(t + 10000);
    PollMouse();
    ASSERT_EQ(MouseEvent, mbLeftDown);
    bar->HandleEvent(evMouse, MouseEvent);
    EXPECT_EQ(bar->Position, 14);
    EXPECT_EQ(bar->PressMode, pmIdle);
    // Without LiveNotify only the release reports; with it every change does, too.
    EXPECT_EQ(Notes(), live ? 2u : 1u);
    delete bar;
  }
}

TEST_F(ScrollBarTest, DraggingKeepsThePointerOnTheCentreLineInsideTheTrack) {
  NScrollBar *bar = Bar(100, 40, 100, 52, true);
  uint64_t t = Machine.Now();
  PointerAt(108, 64);
  Machine.ScriptMouse(t + 10000, 108, 64, PlatLeftButton);
  Machine.ScriptMouse(t + 20000, 140, 190, PlatLeftButton); // far right and below the bar
  Machine.ScriptMouse(t + 40000, 140, 190, 0);
  Machine.AdvanceTo(t + 10000);
  PollMouse();
  bar->HandleEvent(evMouse, MouseEvent);
  EXPECT_EQ(bar->Position, 52);
  PollMouse();
  // Centre column of the bar; the last row at which the pointer still lies within
  // the track's clip less 7.
  EXPECT_EQ(MouseX, 108);
  EXPECT_EQ(MouseY, 40 + 100 - 16 - 1 - 7);
}

TEST_F(ScrollBarTest, APressThatMovesInTheSamePollIsNoTrackPress) {
  NScrollBar *bar = Bar(100, 40, 100, 52, true);
  PointerAt(108, 100, PlatLeftButton);
  uint64_t before = Machine.Now();
  bar->HandleEvent(evMouse, mbMoved | mbLeftDown);
  EXPECT_EQ(bar->Position, 0);
  EXPECT_EQ(bar->PressMode, pmIdle);
  EXPECT_EQ(Machine.Now(), before); // no loop of its own ran
  EXPECT_EQ(Notes(), 0u);
}

TEST_F(ScrollBarTest, SetMaxClampsThePositionAndReportsOnlyThen) {
  struct Case {
    int16_t position, newMax, result;
    size_t notes;
  };
  for (Case c : {Case{30, 20, 20, 1}, Case{10, 20, 10, 0}, Case{20, 20, 20, 0}}) {
    NScrollBar *bar = Bar(100, 40, 100, 50, true);
    bar->Position = c.position;
    Root->Events.clear();
    bar->SetMax(c.newMax);
    EXPECT_EQ(bar->Max, c.newMax);
    EXPECT_EQ(bar->Position, c.result);
    EXPECT_EQ(Notes(), c.notes);
    EXPECT_TRUE(bar->State & sfRedraw);
    delete bar;
  }
}

TEST_F(ScrollBarTest, TheArrowsStepByOneAndRepeatWhileHeldWithinTheRange) {
  NScrollBar *bar = Bar(100, 40, 100, 3, false);
  Press(bar, 195, 48, Machine.Now() + 2000000); // the right arrow, held two seconds
  EXPECT_EQ(bar->Position, 3);
  EXPECT_EQ(Notes(), 3u);

  bar->Position = 0;
  Root->Events.clear();
  Press(bar, 104, 48, Machine.Now() + 100000); // the left arrow at 0
  EXPECT_EQ(bar->Position, 0);
  EXPECT_EQ(Notes(), 0u);
}

TEST_F(ScrollBarTest, ABarReachingAboveTheScreenMeasuresFromItsOwnTrack) {
  // Track from row -24, span 152 for Max 152: one position per pixel. The thumb at
  // 110 lies at offsets 110..125; a press at row 100 (offset 124) is on it.
  NScrollBar *bar = Bar(100, -40, 200, 152, true);
  bar->Position = 110;
  Press(bar, 108, 100, Machine.Now() + 20000);
  EXPECT_EQ(bar->Position, 116);
}

} // namespace

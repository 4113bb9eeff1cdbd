/*
 * Draws on the headless screen and reads the framebuffer back to check pixels, lines, fills,
 * images, bitmaps and the clip stack. Coordinates passed to the drawing calls are relative to the
 * origin in the global ClipState, while clip edges, patterns and Pixel() are in screen
 * coordinates. PointsOf and CountColour scan the whole screen, so a test also notices stray
 * pixels, but it has to use a colour that nothing else has left there. The image tests at the end
 * repeat the save and restore round trip with the image in EMS pages instead of ordinary memory.
 */
#include "gfx_fixture.h"

#include "support/ems.h"

#include <set>
#include <utility>
#include <vector>

namespace {

using DrawTest = GfxTest;
using NPoints = std::set<std::pair<int, int>>;

// Turns each framebuffer index back into a position, for example 325 into column 5 of row 1. The
// result is a set, so drawing order and repeated writes don't show; the outline test counts writes
// for that reason.
NPoints PointsOf(const NHeadlessPlatform &m, uint8_t colour) {
  NPoints points;
  for (int i = 0; i < FrameWidth * FrameHeight; ++i)
    if (m.Framebuffer[i] == colour) points.insert({i % FrameWidth, i / FrameWidth});
  return points;
}

TEST_F(DrawTest, PixelsFollowOriginAndClip) {
  // The origin is the clip's own top left corner. Relative x = 10 is therefore screen column 20,
  // one past the right edge, and x = -1 is column 9, one before the left edge.
  SetClip(10, 20, 19, 29, 10, 20);
  PutPixel(0, 0, 7);
  PutPixel(10, 0, 7);
  PutPixel(-1, 0, 7);
  EXPECT_EQ(Pixel(10, 20), 7);
  EXPECT_EQ(CountColour(7), 1);
  EXPECT_EQ(GetPixel(0, 0), 7);
  // Stored directly, bypassing the clip. The 0 read back next shows that GetPixel clips as well,
  // not merely that the pixel was blank.
  Pixel(9, 20) = 5;
  EXPECT_EQ(GetPixel(-1, 0), 0);
  PutPixel(1, 1, 0x1D); // only the low 4 bits count
  EXPECT_EQ(Pixel(11, 21), 13);
}

TEST_F(DrawTest, LinePatternsAreAnchoredToTheScreen) {
  // Pattern 5 is binary 0101. Bit x % 4 decides column x, so the even columns are set.
  DrawHLine(0, 0, 319, 5, 15);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0), x % 2 == 0 ? 15 : 0) << x;
  SetClip(0, 0, 319, 199, 1, 0);
  // With origin 1 the line starts at screen column 1, yet the even screen columns are still the
  // ones set. Adjoining lines drawn from different origins thus keep a continuous pattern.
  DrawHLine(0, 1, 318, 5, 15);
  EXPECT_EQ(Pixel(1, 1), 0);
  EXPECT_EQ(Pixel(2, 1), 15);
  EXPECT_EQ(Pixel(3, 1), 0);
  EXPECT_EQ(Pixel(4, 1), 15);
  // Vertical lines use the row: pattern 2 = rows 1, 5, 9 ... whatever the origin.
  SetClip(0, 0, 319, 199, 0, 3);
  DrawVLine(100, 10, -3, 2, 9); // reversed ends: absolute rows 0..13
  EXPECT_EQ(PointsOf(Machine, 9), (NPoints{{100, 1}, {100, 5}, {100, 9}, {100, 13}}));
}

TEST_F(DrawTest, LinesAreClippedAtBothEnds) {
  SetClip(50, 50, 59, 59);
  // Ends far outside are cut to columns 50..59. The expected set holds just these ten pixels and
  // the two of the last vertical line.
  DrawHLine(-20000, 55, 20000, SolidLine, 4);
  DrawHLine(0, 49, 319, SolidLine, 4);  // row above the clip
  DrawHLine(60, 52, 100, SolidLine, 4); // starts beyond the far edge
  DrawVLine(49, 0, 199, SolidLine, 4);  // column left of the clip
  DrawVLine(52, 58, 16383, SolidLine, 4);
  NPoints expected{{52, 58}, {52, 59}};
  for (int x = 50; x <= 59; ++x) expected.insert({x, 55});
  EXPECT_EQ(PointsOf(Machine, 4), expected);
}

TEST_F(DrawTest, FillCoversExactlyTheClipRectangle) {
  SetClip(30, 40, 35, 42, 30, 40);
  // A far corner of 16383 stands for "up to the clip edge". Adding the origin of 30 or 40 still
  // fits into 16 bits.
  FillRect(0, 0, 16383, 16383, SolidFill, 6);
  EXPECT_EQ(CountColour(6), 6 * 3);
  EXPECT_EQ(Pixel(30, 40), 6);
  EXPECT_EQ(Pixel(35, 42), 6);
  FillRect(16383, 16383, 0, 0, SolidFill, 2); // corners in either order
  EXPECT_EQ(CountColour(2), 6 * 3);
}

TEST_F(DrawTest, FillPatternsSelectRowsAndColumns) {
  // Each nibble of a fill pattern describes one row, chosen by y % 4. 0x000F fills nibble 0 alone,
  // so rows 0 and 4 are solid and the others keep their old pixels.
  FillRect(0, 0, 7, 7, 0x000F, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, y), y % 4 == 0 ? 1 : 0) << x << "," << y;
  // Pattern pixels that are off aren't written, so the previous pattern has to be erased first.
  FillRect(0, 0, 7, 7, 0xFFFF, 0);
  FillRect(0, 0, 7, 7, CheckerFill, 3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, y), (x + y) % 2 == 1 ? 3 : 0) << x << "," << y;
  // Nibble 0's most significant bit is the leftmost of each group of four.
  FillRect(0, 8, 7, 8, 0x0008, 5);
  EXPECT_EQ(PointsOf(Machine, 5), (NPoints{{0, 8}, {4, 8}}));
  // Anchored to the screen: the same call with origin (1, 0) moves nothing.
  SetClip(0, 0, 319, 199, 1, 0);
  // Relative columns -1..6 are screen columns 0..7, and the pattern picks columns 0 and 4 as
  // before.
  FillRect(-1, 12, 6, 12, 0x0008, 5);
  EXPECT_EQ(PointsOf(Machine, 5), (NPoints{{0, 8}, {4, 8}, {0, 12}, {4, 12}}));
}

struct NLineCase {
  int X1, Y1, X2, Y2;
  NPoints Pixels;
};

// The shallow line is given in both directions and must set the same four pixels. Where the exact
// course lies halfway between two rows, the table fixes the choice: from (0,2) to (4,0) the height
// at x = 1 is 1.5, and row 1 is expected.
TEST_F(DrawTest, BresenhamLinesSetTheExpectedPixels) {
  const std::vector<NLineCase> cases = {
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{3, 1}, {2, 1}, {1, 0}, {0, 0}}},
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {4, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {0, 2, 4, 0, {{0, 2}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}},
  };
  for (const NLineCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.X1 << "," << c.Y1 << " - " << c.X2 << "," << c.Y2);
    // Erases the previous case, since PointsOf would also find its pixels.
    FillRect(0, 0, 319, 199, SolidFill, 0);
    DrawLine(int16_t(c.X1), int16_t(c.Y1), int16_t(c.X2), int16_t(c.Y2), 11);
    EXPECT_EQ(PointsOf(Machine, 11), c.Pixels);
  }
}

// A clipped line must set the same pixels as the full line inside the clip. Computing a new slope
// from the point where the line enters the clip would shift some steps by a pixel, so the full
// line is drawn first and serves as the reference.
TEST_F(DrawTest, ClippedLineKeepsItsCourse) {
  DrawLine(-7, -3, 40, 20, 11);
  const NPoints full = PointsOf(Machine, 11);
  FillRect(0, 0, 319, 199, SolidFill, 0);
  SetClip(10, 0, 25, 199);
  DrawLine(-7, -3, 40, 20, 11);
  NPoints inside;
  for (auto p : full)
    if (p.first >= 10 && p.first <= 25) inside.insert(p);
  // Without this check two empty sets would compare equal and prove nothing.
  EXPECT_FALSE(inside.empty());
  EXPECT_EQ(PointsOf(Machine, 11), inside);
}

// Counts every pixel the line operations set, to check that no pixel is drawn twice.
std::vector<int> Writes;
// Keeps the real operations while the counting ones are in DrawOps. The table is global, so it
// must be put back before anything else draws.
NDrawOps Inner;
// Takes the ends in either order, like the real operation, but doesn't clip. A rectangle outside
// the screen would index beyond Writes.
void CountH(int16_t x1, int16_t y, int16_t x2, uint8_t, uint8_t) {
  for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) ++Writes[y * FrameWidth + x];
}
void CountV(int16_t x, int16_t y1, int16_t y2, uint8_t, uint8_t) {
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) ++Writes[y * FrameWidth + x];
}

TEST_F(DrawTest, RectangleOutlineSetsEachPixelOnce) {
  Writes.assign(FrameWidth * FrameHeight, 0);
  Inner = DrawOps;
  DrawOps.DrawHLine = CountH;
  DrawOps.DrawVLine = CountV;
  // Columns 2..9 and rows 1..5 make an outline 8 wide and 5 high. The corners belong to the
  // horizontal lines, so the sides cover rows 2..4 only: 2 * 8 + 2 * 3 = 22 writes.
  DrawRect(9, 5, 2, 1, SolidLine, 1);
  DrawOps = Inner;
  int total = 0;
  for (int i = 0; i < FrameWidth * FrameHeight; ++i) {
    EXPECT_LE(Writes[i], 1) << i % FrameWidth << "," << i / FrameWidth;
    total += Writes[i];
  }
  EXPECT_EQ(total, 2 * 8 + 2 * 3);
}

// At height 1 the top and bottom row coincide, and at height 2 no rows lie between them for the
// sides. The 4 x 4 outline is the normal case: 16 pixels less the 2 x 2 inside gives 12.
TEST_F(DrawTest, FlatRectanglesAreRowsWithoutSides) {
  DrawRect(0, 0, 9, 0, SolidLine, 1);
  EXPECT_EQ(CountColour(1), 10);
  DrawRect(0, 10, 9, 11, SolidLine, 2);
  EXPECT_EQ(CountColour(2), 20);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(Pixel(x, 11), 2);
  DrawRect(20, 20, 23, 23, SolidLine, 3);
  EXPECT_EQ(CountColour(3), 12);
  EXPECT_EQ(Pixel(21, 21), 0);
}

TEST_F(DrawTest, ImageHalfOutsideTheClipSavesAndRestoresTheVisiblePart) {
  PaintBackground();
  SetClip(100, 0, 319, 199);
  // Four header bytes, then one byte per pixel. The background holds only 0..15, so a byte that is
  // still 0xEE was not written by GetImage.
  std::vector<uint8_t> image(4 + 10 * 4, 0xEE);
  GetImage(104, 20, 95, 23, 0, image.data()); // corners in either order
  EXPECT_EQ(ImageWidth(0, image.data()), 10);
  EXPECT_EQ(ImageHeight(0, image.data()), 4);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 10; ++col) {
      // Image columns 0..4 are screen columns 95..99, left of the clip, and keep their filler.
      // Column 5 is the first visible one.
      const uint8_t b = image[4 + row * 10 + col];
      if (col < 5)
        EXPECT_EQ(b, 0xEE) << col;
      else
        EXPECT_EQ(b, Pixel(95 + col, 20 + row)) << col;
    }
  const std::vector<uint8_t> before(std::begin(Machine.Framebuffer), std::end(Machine.Framebuffer));
  // The clip is lifted so that the columns left of 100 are erased too; otherwise the comparison
  // below would find the old background there.
  ResetClip();
  FillRect(0, 0, 319, 199, SolidFill, 0);
  SetClip(100, 0, 319, 199);
  PutImage(95, 20, 0, image.data());
  for (int y = 0; y < FrameHeight; ++y)
    for (int x = 0; x < FrameWidth; ++x) {
      const bool restored = x >= 100 && x <= 104 && y >= 20 && y <= 23;
      EXPECT_EQ(Pixel(x, y), restored ? before[y * FrameWidth + x] : 0) << x << "," << y;
    }
}

TEST_F(DrawTest, ImagePixelsAreOpaqueLowNibbles) {
  // Width 2 and height 1 as 16-bit words, low byte first, then the pixels. 0x1C is drawn as 12,
  // and the 0 overwrites the 9 already there, so colour 0 is not transparent.
  const uint8_t image[] = {2, 0, 1, 0, 0x1C, 0x00};
  Pixel(51, 60) = 9;
  PutImage(50, 60, 0, image);
  EXPECT_EQ(Pixel(50, 60), 12);
  EXPECT_EQ(Pixel(51, 60), 0);
}

TEST_F(DrawTest, ImagesFarOffScreenOrNilDrawNothing) {
  const uint8_t image[] = {2, 0, 2, 0, 1, 2, 3, 4};
  PutImage(-32000, 5, 0, image);
  // Only the image's first pixel, value 1, falls on the screen, in the last column of the last
  // row.
  PutImage(319, 199, 0, image);
  PutImage(0, 0, 0, nullptr);
  PutImage(0, 0, 77, nullptr); // handle that was never allocated
  EXPECT_EQ(Pixel(319, 199), 1);
  EXPECT_EQ(CountColour(0), FrameWidth * FrameHeight - 1);
  EXPECT_EQ(ImageWidth(0, nullptr), 0);
  EXPECT_EQ(ImageHeight(0, nullptr), 0);
}

TEST_F(DrawTest, BitmapIsClippedInPlace) {
  // An 8 x 8 frame, one bit per pixel with the highest bit leftmost. At x = -3 columns 3..7 remain
  // visible: 5 pixels each in the top and bottom row, and the right edge in the 6 rows between.
  const uint8_t bitmap[] = {8, 0, 8, 0, 0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
  EXPECT_EQ(DrawBitmap(-3, 0, bitmap, 14), 5);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Pixel(x, 0), x <= 4 ? 14 : 0) << x;
  EXPECT_EQ(Pixel(4, 3), 14); // bitmap column 7
  EXPECT_EQ(Pixel(0, 3), 0);  // bitmap column 3
  EXPECT_EQ(CountColour(14), 5 + 5 + 6);
  // The result is x plus the width even when nothing is visible, so callers can go on placing
  // things from it.
  EXPECT_EQ(DrawBitmap(1000, 1000, bitmap, 14), 1008);
  // Bits after a row's last pixel are ignored.
  const uint8_t narrow[] = {3, 0, 1, 0, 0xFF};
  EXPECT_EQ(DrawBitmap(100, 100, narrow, 2), 103);
  EXPECT_EQ(CountColour(2), 3);
}

TEST_F(DrawTest, ClipWrittenBeyondTheScreenNeverReachesPastTheFramebuffer) {
  // Written directly, without the limits SetClipRect applies, so the drawing operations themselves
  // have to stop at the screen edges.
  ClipState = {0, 0, -50, -50, 1000, 1000};
  FillRect(-100, -100, 16383, 16383, SolidFill, 15);
  DrawHLine(-5, 250, 500, SolidLine, 15);
  DrawVLine(400, 0, 300, SolidLine, 15);
  PutPixel(320, 0, 15);
  const uint8_t image[] = {4, 0, 4, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  PutImage(318, 198, 0, image);
  EXPECT_EQ(Machine.Palette, DefaultPalette);
  EXPECT_EQ(GetPixel(320, 0), 0);
  // The fill left 15 here. The 1 shows that the visible corner of the image was still drawn.
  EXPECT_EQ(Pixel(319, 199), 1);
}

TEST_F(DrawTest, ClipStackOverflowAndUnderflowAreFatal) {
  // Each level gets its own origin, so the pops below can show that states return in reverse
  // order.
  for (int i = 0; i < ClipStackSize; ++i) {
    ClipState.DrawOriginX = int16_t(i);
    PushClip();
  }
  ClipState.DrawOriginX = 99;
  // The literal is split after \x9A because the "be" that follows are hex digits and would be read
  // as part of the escape.
  EXPECT_EQ(FatalMessageOf(PushClip), "\x9A"
                                      "berlauf des Stacks f\x81r die Clipping-R\x84nder!");
  EXPECT_EQ(ClipStack.Depth, ClipStackSize);
  for (int i = ClipStackSize - 1; i >= 0; --i) {
    PopClip();
    EXPECT_EQ(ClipState.DrawOriginX, i);
  }
  ClipState.DrawOriginX = 42;
  // A refused pop leaves both the current state and the depth as they were, just as the refused
  // push left the depth.
  EXPECT_EQ(FatalMessageOf(PopClip), "Unterlauf des Stacks f\x81r die Clipping-R\x84nder!");
  EXPECT_EQ(ClipState.DrawOriginX, 42);
  EXPECT_EQ(ClipStack.Depth, 0);
}

TEST_F(DrawTest, ClipRectIsSortedAndLimitedToTheScreen) {
  ClipState.DrawOriginX = 7;
  SetClipRect(500, 300, -10, 20);
  EXPECT_EQ(ClipState.ClipX1, 0);
  EXPECT_EQ(ClipState.ClipY1, 20);
  EXPECT_EQ(ClipState.ClipX2, 319);
  EXPECT_EQ(ClipState.ClipY2, 199);
  EXPECT_EQ(ClipState.DrawOriginX, 7);
  // The left edge isn't pulled back to the screen, which leaves 400..319. Such a reversed range is
  // an empty clip, and the drawing calls below set nothing.
  SetClipRect(400, 0, 500, 199);
  EXPECT_EQ(ClipState.ClipX1, 400);
  EXPECT_EQ(ClipState.ClipX2, 319);
  ResetClip();
  EXPECT_EQ(ClipState.DrawOriginX, 0);
  SetClipRect(400, 0, 500, 199);
  FillRect(0, 0, 16383, 16383, SolidFill, 4);
  DrawLine(0, 0, 319, 199, 4);
  PutPixel(319, 5, 4);
  EXPECT_EQ(CountColour(4), 0);
}

// Handle is a member so that TearDown frees the pages even when an ASSERT ends the test early; 0
// means nothing was allocated.
class EmsImageTest : public GfxTest {
protected:
  void TearDown() override {
    if (Handle) EmsFree(Handle);
    GfxTest::TearDown();
  }
  uint16_t Handle = 0;
};

TEST_F(EmsImageTest, FullScreenImageSpansPagesAndRestores) {
  Handle = EmsAlloc(4); // 64 004 bytes need four pages
  ASSERT_NE(Handle, 0);
  PaintBackground();
  const std::vector<uint8_t> before(std::begin(Machine.Framebuffer), std::end(Machine.Framebuffer));
  // With a handle other than 0 the last argument isn't a real address but a page and offset packed
  // by EmsImagePos.
  GetImage(0, 0, 319, 199, Handle, EmsImagePos(0, 0));
  EXPECT_EQ(ImageWidth(Handle, EmsImagePos(0, 0)), 320);
  EXPECT_EQ(ImageHeight(Handle, EmsImagePos(0, 0)), 200);
  FillRect(0, 0, 319, 199, SolidFill, 0);
  PutImage(0, 0, Handle, EmsImagePos(0, 0));
  EXPECT_EQ(std::vector<uint8_t>(std::begin(Machine.Framebuffer), std::end(Machine.Framebuffer)),
            before);
}

TEST_F(EmsImageTest, ImagePositionIsPageAndOffset) {
  Handle = EmsAlloc(2);
  PaintBackground();
  // Header straddling the page boundary: width at bytes 16383/16384.
  GetImage(10, 10, 12, 11, Handle, EmsImagePos(0, 16383));
  EXPECT_EQ(ImageWidth(Handle, EmsImagePos(0, 16383)), 3);
  EXPECT_EQ(ImageHeight(Handle, EmsImagePos(0, 16383)), 2);
  // The header lies at bytes 16383..16386, width first. Reading from 16385 therefore takes the
  // height, 2, for a width.
  EXPECT_EQ(ImageWidth(Handle, EmsImagePos(1, 1)), 2); // the same bytes: offset 16385
  size_t available = 0;
  const uint8_t *page1 = EmsAddress(Handle, 1, 0, available);
  ASSERT_NE(page1, nullptr);
  EXPECT_EQ(page1[3], Pixel(10, 10)); // first pixel byte: 16383 + 4 = page 1, byte 3
}

TEST_F(EmsImageTest, TransfersStopAtTheEndOfTheAllocation) {
  Handle = EmsAlloc(1);
  PaintBackground();
  const std::vector<uint8_t> before(std::begin(Machine.Framebuffer), std::end(Machine.Framebuffer));
  // A full-screen image does not fit one page: only what fits is saved.
  GetImage(0, 0, 319, 199, Handle, EmsImagePos(0, 0));
  // The header records the full size although the pixels were cut off, so PutImage has to stop at
  // the end of the allocation as well.
  EXPECT_EQ(ImageWidth(Handle, EmsImagePos(0, 0)), 320);
  FillRect(0, 0, 319, 199, SolidFill, 0);
  PutImage(0, 0, Handle, EmsImagePos(0, 0));
  // One page less the header leaves 16380 pixels: 51 full rows and 60 pixels of the next.
  const size_t saved = EmsPageSize - 4;
  for (size_t i = 0; i < before.size(); ++i)
    ASSERT_EQ(Machine.Framebuffer[i], i < saved ? before[i] : 0) << i;
  // Positions beyond the allocation are no image at all.
  EXPECT_EQ(ImageWidth(Handle, EmsImagePos(1, 0)), 0);
  size_t available = 0;
  const uint8_t *tail = EmsAddress(Handle, 0, 16382, available);
  ASSERT_EQ(available, 2u);
  // Copied because tail points into the page itself and would show any change on both sides of the
  // comparison.
  const uint8_t tailBefore[2] = {tail[0], tail[1]};
  GetImage(0, 0, 9, 9, Handle, EmsImagePos(0, 16382)); // the header would not fit
  EXPECT_EQ(tail[0], tailBefore[0]);
  EXPECT_EQ(tail[1], tailBefore[1]);
}

} // namespace

/*
 * Checks mode switching, drawing in text mode, palette access and the start-up state of the
 * graphics layer. Most tests set up some state, call one function of the layer and read the effect
 * back from its globals, such as ScreenWidth and ClipState, or from Machine, which holds the
 * framebuffer and the palette. The last test has no fixture, so it fills its own slots and calls
 * InitGraphics itself.
 */
#include "gfx_fixture.h"

#include "gfx/font.h"
#include "gfx/sprite.h"

#include <algorithm>
#include <array>

namespace {

const std::string NoVideoMode = "Videomodus nicht verf\x81gbar!";

using GraphicsTest = GfxTest;

TEST_F(GraphicsTest, Mode10ResetsGeometryClipAndScreen) {
  // Screen, clip, origin and clip stack are all disturbed first, so that the reset values below
  // can come only from the mode change.
  FillRect(0, 0, 319, 199, SolidFill, 9);
  SetClipRect(10, 10, 20, 20);
  ClipState.DrawOriginX = 5;
  PushClip();
  PushClip();
  SetVideoMode(Mode320x200x16);
  EXPECT_EQ(ScreenWidth, 320);
  EXPECT_EQ(ScreenHeight, 200);
  EXPECT_EQ(BytesPerLine, 40);
  EXPECT_EQ(ClipState.DrawOriginX, 0);
  EXPECT_EQ(ClipState.DrawOriginY, 0);
  EXPECT_EQ(ClipState.ClipX1, 0);
  EXPECT_EQ(ClipState.ClipY1, 0);
  EXPECT_EQ(ClipState.ClipX2, 319);
  EXPECT_EQ(ClipState.ClipY2, 199);
  EXPECT_EQ(ClipStack.Depth, 0);
  EXPECT_EQ(CountColour(0), FrameWidth * FrameHeight);
}

TEST_F(GraphicsTest, ModesOtherThanTextAnd10AreRefused) {
  for (int mode : {1, 2, 3, 6, 0x11, 0x14, 0x15, 0x20, 0xFF}) {
    SCOPED_TRACE(mode);
    DrawOps.PutPixel(1, 1, 5);
    EXPECT_EQ(FatalMessageOf([&] { SetVideoMode(uint8_t(mode)); }), NoVideoMode);
    // Nothing half done: still drawing on the same screen.
    EXPECT_EQ(ScreenWidth, 320);
    EXPECT_EQ(Pixel(1, 1), 5);
  }
}

TEST_F(GraphicsTest, NoDisplayEndsWithTheVideoModeMessage) {
  SetVideoMode(TextMode);
  Machine.DisplayAvailable = false;
  EXPECT_EQ(FatalMessageOf([] { SetVideoMode(Mode320x200x16); }), NoVideoMode);
  EXPECT_EQ(ScreenWidth, 80);
}

TEST_F(GraphicsTest, TextModeDrawsNothing) {
  SetVideoMode(TextMode);
  EXPECT_FALSE(Machine.GraphicsOpen());
  EXPECT_EQ(ScreenWidth, 80);
  EXPECT_EQ(ScreenHeight, 25);
  // Written straight into the buffer, past the drawing calls: one stray pixel from them would
  // lower the count of colour 3.
  std::fill(std::begin(Machine.Framebuffer), std::end(Machine.Framebuffer), 3);
  FillRect(0, 0, 16383, 16383, SolidFill, 12);
  const uint8_t bitmap[] = {8, 0, 1, 0, 0xFF};
  // The end position is still worked out although nothing is drawn: start 10 plus bitmap width 8
  // gives 18.
  EXPECT_EQ(DrawBitmap(10, 0, bitmap, 12), 18);
  PutPixel(0, 0, 12);
  DrawLine(0, 0, 50, 50, 12);
  EXPECT_EQ(CountColour(3), FrameWidth * FrameHeight);
  EXPECT_EQ(GetPixel(0, 0), 0);
}

TEST_F(GraphicsTest, DacSumSelectsComponents) {
  SetPaletteColour(5, 10, 20, 30);
  EXPECT_EQ(GetDacSum(5, 1), 10);
  EXPECT_EQ(GetDacSum(5, 2), 20);
  EXPECT_EQ(GetDacSum(5, 4), 30);
  EXPECT_EQ(GetDacSum(5, 7), 60);
  EXPECT_EQ(GetDacSum(5, 0x80), 30);
  // Default palette: light red is 63, 21, 21.
  EXPECT_EQ(GetDacSum(12, 1), 63);
  EXPECT_EQ(GetDacSum(12, 7), 105);
}

TEST_F(GraphicsTest, PaletteRegistersRoundTripAndShowOnScreen) {
  const uint8_t colours[6] = {63, 0, 0, 1, 2, 3};
  SetPalette(14, 2, colours);
  // Three registers of three bytes: 0 to 2 hold register 13, which was not set, 3 to 5 register 14
  // and 6 to 8 register 15.
  std::array<uint8_t, 9> back{};
  GetPalette(13, 3, back.data());
  EXPECT_EQ(back[3], 63);
  EXPECT_EQ(back[6], 1);
  EXPECT_EQ(back[8], 3);
  // The default table keeps 8-bit values and the registers 6-bit ones, hence the shift.
  EXPECT_EQ(back[0], DefaultPalette[13][0] >> 2);
  EXPECT_EQ(Machine.Palette[14][0], 255);
  EXPECT_EQ(Machine.Palette[14][1], 0);
  // Registers past the 256th are ignored, not written beyond the table.
  std::array<uint8_t, 12> many{};
  SetPalette(254, 4, many.data());
  GetPalette(254, 4, many.data());
  InitGraphics();
  EXPECT_EQ(GetDacSum(14, 1), 63);
}

TEST(GraphicsInit, InitEmptiesFontAndOverlaySlots) {
  AllocFont(3, 600);
  Overlays[2].InUse = true;
  InitGraphics();
  EXPECT_EQ(Fonts[3].FontSeg, 0);
  EXPECT_FALSE(Fonts[3].Block);
  EXPECT_FALSE(Overlays[2].InUse);
  EXPECT_EQ(ScreenWidth, 80);
  EXPECT_EQ(BytesPerLine, 0);
}

} // namespace

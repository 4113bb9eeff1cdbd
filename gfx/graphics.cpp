/*
 * Switches between text and graphics screen by replacing the DrawOps table and the geometry
 * globals together, so callers draw the same way in both and have no effect on the text screen.
 * The colour registers live here in Dac, whether or not a display exists. SetPalette passes its
 * changes on to the platform's palette, while InitGraphics resets the registers without doing so;
 * SetVideoMode copies them over when it opens the graphics screen.
 */
#include "gfx/graphics.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/platform.h"
#include "support/catalogue.h"
#include "support/utils.h"

#include <array>

namespace {

// The text screen draws nothing.
void TextPutPixel(int16_t, int16_t, uint8_t) {}
uint8_t TextGetPixel(int16_t, int16_t) {
  return 0;
}
void TextSetPlotColour(uint8_t) {}
void TextPlotPixel(int16_t, int16_t) {}
void TextHLine(int16_t, int16_t, int16_t, uint8_t, uint8_t) {}
void TextVLine(int16_t, int16_t, int16_t, uint8_t, uint8_t) {}
void TextFillRect(int16_t, int16_t, int16_t, int16_t, uint16_t, uint8_t) {}
void TextGetImage(int16_t, int16_t, int16_t, int16_t, uint16_t, NImagePtr) {}
void TextPutImage(int16_t, int16_t, uint16_t, NImagePtr) {}
void TextPutImageZoomed(int16_t, int16_t, uint16_t, NImagePtr, int16_t, int16_t, int16_t, int16_t) {
}
// Keeps the advance of text output consistent in every mode.
int16_t TextDrawBitmap(int16_t x, int16_t, const uint8_t *bitmap, uint8_t) {
  // The first two bytes are the width, low byte first: width 5 at x 10 returns 15, and DrawChars
  // then adds its blank column.
  return bitmap ? int16_t(x + (bitmap[0] | bitmap[1] << 8)) : x;
}

// Filled by position, so the order must match NDrawOps; TextHLine and TextVLine share a signature,
// and swapping them would still compile.
constexpr NDrawOps TextOps = {TextPutPixel, TextGetPixel,       TextSetPlotColour, TextPlotPixel,
                              TextHLine,    TextVLine,          TextFillRect,      TextGetImage,
                              TextPutImage, TextPutImageZoomed, TextDrawBitmap};

using NDac = std::array<std::array<uint8_t, 3>, 256>;

// Registers 0..15 hold the default palette in the DAC's 6-bit form.
constexpr NDac DefaultDac() {
  NDac dac{};
  for (size_t i = 0; i < DefaultPalette.size(); ++i)
    for (size_t k = 0; k < 3; ++k) dac[i][k] = DefaultPalette[i][k] >> 2;
  return dac;
}

// Colour registers (red, green, blue, 0..63).
NDac Dac = DefaultDac();

// The 16 colours of the screen follow registers 0..15.
void ShowDacEntry(size_t index) {
  if (!Platform || index >= Platform->Palette.size()) return;
  for (size_t k = 0; k < 3; ++k) {
    const uint8_t v = Dac[index][k] & 63;
    // Widens 6 bits to 8 by repeating the top two bits at the bottom, so 63 becomes 252 | 3 = 255
    // and 42 becomes 168 | 2 = 170.
    Platform->Palette[index][k] = uint8_t(v << 2 | v >> 4);
  }
}

} // namespace

const NDrawOps TextDrawOps = TextOps;
NDrawOps DrawOps = TextOps; // constant-initialized: safe before any start-up code runs
int16_t ScreenWidth = 80;
int16_t ScreenHeight = 25;
int16_t BytesPerLine = 0;
bool VesaPresent = false;

void DetectVesa() {
  ScreenWidth = 80;
  ScreenHeight = 25;
  BytesPerLine = 0;
  ClipStack.Depth = 0;
  DrawOps = TextDrawOps;
  VesaPresent = false; // this library offers no VESA modes
}

void InitGraphics() {
  DetectVesa();
  Dac = DefaultDac();
  for (int slot = 0; slot < FontSlotCount; ++slot) FreeFont(uint8_t(slot));
  ClearOverlays();
}

void SetVideoMode(uint8_t mode) {
  if (mode == Mode320x200x16) {
    if (!Platform || !Platform->OpenGraphics()) {
      FatalErrorHook(Tr("Videomodus nicht verfügbar!"), true);
      return;
    }
    ScreenWidth = FrameWidth;
    ScreenHeight = FrameHeight;
    BytesPerLine = FrameWidth / 8;
    DrawOps = Ega16DrawOps;
    for (size_t i = 0; i < Platform->Palette.size(); ++i) ShowDacEntry(i);
  } else if (mode == TextMode) {
    if (Platform) Platform->CloseGraphics();
    ScreenWidth = 80;
    ScreenHeight = 25;
    BytesPerLine = 160;
    DrawOps = TextDrawOps;
  } else {
    FatalErrorHook(Tr("Videomodus nicht verfügbar!"), true);
    return;
  }
  // Must follow the geometry change, since ResetClip takes the whole screen as the clip. The
  // failure paths return earlier and leave the clip state as it was.
  ClipStack.Depth = 0;
  ResetClip();
}

void GetPalette(uint16_t first, uint16_t count, uint8_t *buffer) {
  // Stops after register 255: first 250 with count 10 writes 6 entries, 18 bytes, and leaves the
  // rest of the buffer alone.
  for (uint32_t i = first; i < uint32_t(first) + count && i < Dac.size(); ++i)
    for (size_t k = 0; k < 3; ++k) *buffer++ = Dac[i][k];
}

void SetPalette(uint16_t first, uint16_t count, const uint8_t *buffer) {
  for (uint32_t i = first; i < uint32_t(first) + count && i < Dac.size(); ++i) {
    // Keeps registers within 0..63 by dropping the high bits, so 64 becomes 0, not 63.
    for (size_t k = 0; k < 3; ++k) Dac[i][k] = *buffer++ & 63;
    ShowDacEntry(i);
  }
}

void SetPaletteColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  const uint8_t entry[3] = {red, green, blue};
  SetPalette(index, 1, entry);
}

uint8_t GetDacSum(uint8_t index, uint8_t mask) {
  int sum = 0;
  if (mask & 1) sum += Dac[index][0];
  if (mask & 2) sum += Dac[index][1];
  if (mask & ~3) sum += Dac[index][2];
  // At most 3 * 63 = 189, so the sum fits the byte.
  return uint8_t(sum);
}

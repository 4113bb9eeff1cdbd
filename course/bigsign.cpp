/*
 * Paints one character as a magnified glyph with its Morse code as a row of blocks beneath. Show
 * only stores the character and sets sfRedraw; Draw does all the painting from that state.
 */
#include "course/bigsign.h"

#include "engine/morse.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/toolkit.h"

namespace {
constexpr uint8_t SignColour = 0;
}

NBigSign::NBigSign(const NRect &bounds, int16_t scale) : NView(bounds), Scale(scale) {
  Colour = 7;
}

void NBigSign::Show(uint8_t c) {
  Char = c;
  State |= sfRedraw;
}

void NBigSign::Draw() {
  FillRect(0, 0, 16383, 16383, SolidFill, Colour);
  // Character 0 leaves just the background, so Show(0) blanks the sign.
  if (!Char) return;
  const int16_t width = Bounds.Width();
  // The letter, centred, each pixel of its glyph a Scale x Scale square.
  int16_t bottom = 0;
  if (const uint8_t *g = FindGlyph(UiFont(), Char)) {
    // Width and height are stored low byte first; rows follow from byte 4, padded to whole bytes,
    // leftmost pixel in the top bit, so w = 9 takes 2 bytes a row.
    const int w = g[0] | g[1] << 8, h = g[2] | g[3] << 8, rowBytes = (w + 7) / 8;
    const int16_t left = int16_t((width - w * Scale) / 2);
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        if (g[4 + row * rowBytes + col / 8] & (0x80 >> (col % 8)))
          FillRect(int16_t(left + col * Scale), int16_t(row * Scale),
                   int16_t(left + (col + 1) * Scale - 1), int16_t((row + 1) * Scale - 1), SolidFill,
                   SignColour);
    bottom = int16_t(h * Scale);
  }
  // The sign beneath: one unit of the code is Scale pixels wide.
  const MorseCode code = MorseTable[Char];
  // Counts up to the highest set bit: binary 11101 gives 5 units, drawn from bit 0 as one block, a
  // gap, then three blocks.
  int units = 0;
  for (MorseCode c = code; c; c >>= 1) ++units;
  const int16_t unit = Scale, top = int16_t(bottom + 2 * Scale);
  const int16_t left = int16_t((width - units * unit) / 2);
  for (int k = 0; k < units; ++k)
    if (code >> k & 1)
      FillRect(int16_t(left + k * unit), top, int16_t(left + (k + 1) * unit - 1),
               int16_t(top + unit - 1), SolidFill, SignColour);
}

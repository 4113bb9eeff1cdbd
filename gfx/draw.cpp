/*
 * Draws pixels, lines, filled areas, images and one-bit bitmaps into a framebuffer of one byte per
 * pixel, with colours 0 to 15. The Ega functions are reached through a table, and DrawLine and
 * DrawRect are built on whichever table DrawOps holds. Apart from EgaPlotPixel, the primitives
 * take view coordinates: they add the origin in ClipState, cut the result to the clip rectangle
 * and only then touch memory. Origin and limits form one shared state, which PushClip and PopClip
 * save and restore as a whole, so their calls must be paired.
 */
#include "gfx/draw.h"

#include "platform/platform.h"
#include "support/catalogue.h"
#include "support/ems.h"
#include "support/utils.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

NClipState ClipState;
NClipStack ClipStack;

namespace {

// The clip rectangle as drawing may use it: never beyond the framebuffer, even
// when a caller wrote wider limits into ClipState.
struct NBox {
  // All four limits are inclusive.
  int X1, Y1, X2, Y2;
  bool Contains(int x, int y) const { return x >= X1 && x <= X2 && y >= Y1 && y <= Y2; }
};

NBox Clip() {
  return {std::max<int>(ClipState.ClipX1, 0), std::max<int>(ClipState.ClipY1, 0),
          std::min<int>(ClipState.ClipX2, FrameWidth - 1),
          std::min<int>(ClipState.ClipY2, FrameHeight - 1)};
}

// Does no check of its own; callers clip the coordinates first.
uint8_t *Pixel(int x, int y) {
  return Platform->Framebuffer + y * FrameWidth + x;
}

// An image's bytes and how many of them may be touched: unchecked in ordinary
// memory (the caller's buffer), limited to the allocation in expanded memory.
struct NImageBytes {
  uint8_t *Data = nullptr;
  size_t Available = 0;
};

// Handle 0 means ordinary memory. A null image gets 0 available bytes, so the callers' test for a
// 4-byte header turns it away before Data is used.
NImageBytes Resolve(uint16_t handle, NImagePtr image) {
  NImageBytes bytes;
  if (handle == 0) {
    bytes.Data = image.Mem;
    bytes.Available = image.Mem ? SIZE_MAX : 0;
  } else {
    bytes.Data = EmsAddress(handle, image.Page, image.Offset, bytes.Available);
  }
  return bytes;
}

// Reads the low byte first, whatever the byte order of the machine.
uint16_t Word(const uint8_t *p) {
  return uint16_t(p[0] | p[1] << 8);
}

void EgaPutPixel(int16_t x, int16_t y, uint8_t colour) {
  const int ax = x + ClipState.DrawOriginX, ay = y + ClipState.DrawOriginY;
  if (Clip().Contains(ax, ay)) *Pixel(ax, ay) = colour & 15;
}

uint8_t EgaGetPixel(int16_t x, int16_t y) {
  const int ax = x + ClipState.DrawOriginX, ay = y + ClipState.DrawOriginY;
  return Clip().Contains(ax, ay) ? *Pixel(ax, ay) & 15 : 0;
}

uint8_t PlotColour = 0;

void EgaSetPlotColour(uint8_t colour) {
  PlotColour = colour & 15;
}

// Takes absolute screen coordinates: DrawLine has already added the origin, and adding it here
// would shift the line twice.
void EgaPlotPixel(int16_t x, int16_t y) {
  if (Clip().Contains(x, y)) *Pixel(x, y) = PlotColour;
}

// Sorts a coordinate pair, adds the origin and clamps it to [lo, hi]; false when
// the range misses it.
bool ClipRange(int a, int b, int origin, int lo, int hi, int &from, int &to) {
  if (a > b) std::swap(a, b);
  a += origin;
  b += origin;
  if (a > hi || b < lo) return false;
  from = std::max(a, lo);
  to = std::min(b, hi);
  return true;
}

// The pattern is tied to screen columns, not to the start of the line, so adjoining pieces join
// without a break. Only its low four bits count, bit 0 for columns divisible by 4: pattern 5 sets
// columns 0, 2, 4, 6 and so on.
void EgaHLine(int16_t x1, int16_t y, int16_t x2, uint8_t pattern, uint8_t colour) {
  const NBox c = Clip();
  const int ay = y + ClipState.DrawOriginY;
  int from, to;
  if (ay < c.Y1 || ay > c.Y2) return;
  if (!ClipRange(x1, x2, ClipState.DrawOriginX, c.X1, c.X2, from, to)) return;
  uint8_t *row = Pixel(0, ay);
  for (int x = from; x <= to; ++x)
    if (pattern >> (x & 3) & 1) row[x] = colour & 15;
}

void EgaVLine(int16_t x, int16_t y1, int16_t y2, uint8_t pattern, uint8_t colour) {
  const NBox c = Clip();
  const int ax = x + ClipState.DrawOriginX;
  int from, to;
  if (ax < c.X1 || ax > c.X2) return;
  if (!ClipRange(y1, y2, ClipState.DrawOriginY, c.Y1, c.Y2, from, to)) return;
  for (int y = from; y <= to; ++y)
    if (pattern >> (y & 3) & 1) *Pixel(ax, y) = colour & 15;
}

// The low nibble of the pattern serves the rows divisible by 4. With 0x5A5A, row 0 takes nibble A
// and sets columns 0 and 2 of each four, row 1 takes 5 and sets columns 1 and 3, which gives a
// checkerboard fixed to the screen.
void EgaFillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t pattern, uint8_t colour) {
  const NBox c = Clip();
  int xa, xb, ya, yb;
  if (!ClipRange(x1, x2, ClipState.DrawOriginX, c.X1, c.X2, xa, xb)) return;
  if (!ClipRange(y1, y2, ClipState.DrawOriginY, c.Y1, c.Y2, ya, yb)) return;
  for (int y = ya; y <= yb; ++y) {
    // The row's nibble: its bit 3 is the leftmost of each group of four columns.
    const unsigned nibble = pattern >> (4 * (y & 3)) & 15;
    uint8_t *row = Pixel(0, y);
    for (int x = xa; x <= xb; ++x)
      if (nibble >> (3 - (x & 3)) & 1) row[x] = colour & 15;
  }
}

// The part of a width x height block at (x, y), in view coordinates, that lies
// inside the clip: absolute columns X1..X2, rows Y1..Y2; Left, Top = the block's
// absolute top-left corner.
struct NVisible {
  int X1, Y1, X2, Y2, Left, Top;
};

bool VisiblePart(int x, int y, int width, int height, NVisible &v) {
  if (width <= 0 || height <= 0) return false;
  const NBox c = Clip();
  v.Left = x + ClipState.DrawOriginX;
  v.Top = y + ClipState.DrawOriginY;
  // Left and Top already contain the origin, hence the 0. A block 16 wide at absolute column -8,
  // with the clip starting at 0, gives X1 = 0 and X2 = 7.
  return ClipRange(v.Left, v.Left + width - 1, 0, c.X1, c.X2, v.X1, v.X2) &&
         ClipRange(v.Top, v.Top + height - 1, 0, c.Y1, c.Y2, v.Y1, v.Y2);
}

// Calls transfer(screen, image bytes, n) for each visible row of an image, limited
// to the bytes the image may touch.
template <class F>
void ForImageRows(const NImageBytes &img, int width, const NVisible &v, F &&transfer) {
  for (int y = v.Y1; y <= v.Y2; ++y) {
    // Skips the 4-byte header, the rows above the clip and the columns left of it. For a block at
    // column -8 cut at 0, the first visible row starts at byte 4 + 8 = 12.
    const size_t first = 4 + size_t(y - v.Top) * width + (v.X1 - v.Left);
    // Offsets only grow from row to row, so no later row can fit either.
    if (first >= img.Available) break;
    transfer(Pixel(v.X1, y), img.Data + first,
             std::min<size_t>(v.X2 - v.X1 + 1, img.Available - first));
  }
}

void EgaGetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle, NImagePtr image) {
  const NImageBytes img = Resolve(handle, image);
  if (img.Available < 4) return;
  // The header is written before clipping and gives the full size, even if nothing is visible.
  // Bytes for pixels outside the clip keep their old contents, and the buffer needs 4 + width *
  // height bytes.
  const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
  img.Data[0] = uint8_t(width);
  img.Data[1] = uint8_t(width >> 8);
  img.Data[2] = uint8_t(height);
  img.Data[3] = uint8_t(height >> 8);
  NVisible v;
  if (!VisiblePart(std::min(x1, x2), std::min(y1, y2), width, height, v)) return;
  ForImageRows(img, width, v, [](const uint8_t *screen, uint8_t *bytes, size_t n) {
    std::copy_n(screen, n, bytes);
  });
}

void EgaPutImage(int16_t x, int16_t y, uint16_t handle, NImagePtr image) {
  const NImageBytes img = Resolve(handle, image);
  if (img.Available < 4) return;
  const int width = Word(img.Data);
  NVisible v;
  if (!VisiblePart(x, y, width, Word(img.Data + 2), v)) return;
  // Colour 0 is copied like any other, so the image covers its whole rectangle.
  ForImageRows(img, width, v, [](uint8_t *screen, const uint8_t *bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) screen[i] = bytes[i] & 15;
  });
}

void EgaPutImageZoomed(int16_t, int16_t, uint16_t, NImagePtr, int16_t, int16_t, int16_t, int16_t) {}

// Returns the x just after the bitmap even when it is clipped away, so a caller can set the next
// one beside it; a null bitmap takes no width. Clear bits leave the screen as it was.
int16_t EgaDrawBitmap(int16_t x, int16_t y, const uint8_t *bitmap, uint8_t colour) {
  if (!bitmap) return x;
  // Each row is padded to whole bytes: a width of 9 takes 2.
  const int width = Word(bitmap), rowBytes = (width + 7) / 8;
  NVisible v;
  if (VisiblePart(x, y, width, Word(bitmap + 2), v))
    for (int row = v.Y1; row <= v.Y2; ++row) {
      const uint8_t *bits = bitmap + 4 + (row - v.Top) * rowBytes;
      uint8_t *dest = Pixel(0, row);
      for (int col = v.X1; col <= v.X2; ++col) {
        const int bx = col - v.Left;
        if (bits[bx >> 3] & (0x80 >> (bx & 7))) dest[col] = colour & 15;
      }
    }
  return int16_t(x + width);
}

} // namespace

// The entries are matched to the fields of NDrawOps by position, so their order must follow the
// struct.
const NDrawOps Ega16DrawOps = {EgaPutPixel, EgaGetPixel,       EgaSetPlotColour, EgaPlotPixel,
                               EgaHLine,    EgaVLine,          EgaFillRect,      EgaGetImage,
                               EgaPutImage, EgaPutImageZoomed, EgaDrawBitmap};

// Bresenham's algorithm: each pass moves one pixel along the longer axis, and the sign of d
// decides whether the shorter one moves too. From (0,0) to (4,2), n = 5, a = 4, d = 0 and b = -4,
// which plots (0,0), (1,1), (2,1), (3,2), (4,2).
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour) {
  DrawOps.SetPlotColour(uint8_t(colour));
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x1 <= x2 ? 1 : -1, sy = y1 <= y2 ? 1 : -1;
  int n, a, d, b, stepX, stepY;
  if (dx >= dy) {
    n = dx + 1, a = 2 * dy, d = 2 * dy - dx, b = 2 * (dy - dx), stepX = sx, stepY = 0;
  } else {
    n = dy + 1, a = 2 * dx, d = 2 * dx - dy, b = 2 * (dx - dy), stepX = 0, stepY = sy;
  }
  int x = x1 + ClipState.DrawOriginX, y = y1 + ClipState.DrawOriginY;
  for (; n > 0; --n) {
    // Without this test a sum outside 16 bits would wrap when narrowed: -65536 would turn into
    // column 0 and appear on the screen.
    if (x >= INT16_MIN && x <= INT16_MAX && y >= INT16_MIN && y <= INT16_MAX)
      DrawOps.PlotPixel(int16_t(x), int16_t(y));
    if (d < 0) {
      d += a;
      x += stepX;
      y += stepY;
    } else {
      d += b;
      x += sx;
      y += sy;
    }
  }
}

void DrawRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t pattern, uint8_t colour) {
  const int16_t ya = std::min(y1, y2), yb = std::max(y1, y2);
  // The horizontal lines draw the corners, so the sides leave them out. The test is needed because
  // DrawVLine sorts its ends: a rectangle with both y at 5 would ask for 6 to 4 and mark rows
  // outside itself.
  if (ya + 1 <= yb - 1) {
    DrawOps.DrawVLine(x2, int16_t(ya + 1), int16_t(yb - 1), pattern, colour);
    DrawOps.DrawVLine(x1, int16_t(ya + 1), int16_t(yb - 1), pattern, colour);
  }
  DrawOps.DrawHLine(x1, y1, x2, pattern, colour);
  DrawOps.DrawHLine(x1, y2, x2, pattern, colour);
}

// Takes absolute screen coordinates and leaves the drawing origin alone.
void SetClipRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  ClipState.ClipX1 = std::max<int16_t>(x1, 0);
  ClipState.ClipX2 = std::min<int16_t>(x2, int16_t(ScreenWidth - 1));
  ClipState.ClipY1 = std::max<int16_t>(y1, 0);
  ClipState.ClipY2 = std::min<int16_t>(y2, int16_t(ScreenHeight - 1));
}

void PushClip() {
  if (ClipStack.Depth >= ClipStackSize) {
    FatalErrorHook(Tr("Überlauf des Stacks für die Clipping-Ränder!"), true);
    // FatalErrorHook may return, and then the stack must stay as it is.
    return;
  }
  ClipStack.Saved[ClipStack.Depth++] = ClipState;
}

void PopClip() {
  if (ClipStack.Depth <= 0) {
    FatalErrorHook(Tr("Unterlauf des Stacks für die Clipping-Ränder!"), true);
    return;
  }
  ClipState = ClipStack.Saved[--ClipStack.Depth];
}

void ResetClip() {
  // Puts the origin back to 0 as well, but leaves the saved states on the stack.
  ClipState = {0, 0, 0, 0, int16_t(ScreenWidth - 1), int16_t(ScreenHeight - 1)};
}

namespace {

// Gives 0 if the image is null or too short to hold the word, so such an image measures as empty.
uint16_t HeaderWord(uint16_t handle, NImagePtr image, size_t at) {
  const NImageBytes img = Resolve(handle, image);
  return img.Available >= at + 2 ? Word(img.Data + at) : 0;
}

} // namespace

uint16_t ImageWidth(uint16_t handle, NImagePtr image) {
  return HeaderWord(handle, image, 0);
}
uint16_t ImageHeight(uint16_t handle, NImagePtr image) {
  return HeaderWord(handle, image, 2);
}

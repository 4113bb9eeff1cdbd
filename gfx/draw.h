// Drawing primitives, images and the clip stack. Every operation works relative
// to the drawing origin and draws only inside the clip rectangle.
#pragma once

#include "gfx/graphics.h"

#include <cstdint>

// Origin and clip rectangle (absolute, inclusive). The GUI writes these fields
// directly when it sets a view's drawing context.
struct NClipState {
  int16_t DrawOriginX = 0;
  int16_t DrawOriginY = 0;
  int16_t ClipX1 = 0;
  int16_t ClipY1 = 0;
  int16_t ClipX2 = 0;
  int16_t ClipY2 = 0;
};
extern NClipState ClipState;

constexpr int ClipStackSize = 10;
struct NClipStack {
  NClipState Saved[ClipStackSize];
  int Depth = 0;
};
extern NClipStack ClipStack;

// Line patterns (low 4 bits; bit (x mod 4) of the absolute column / row).
constexpr uint8_t SolidLine = 15;
// Fill patterns: nibble (y mod 4), bit 3 of a nibble = leftmost of four columns.
constexpr uint16_t SolidFill = 0xFFFF;
constexpr uint16_t CheckerFill = 0xA5A5;

// The mode-dependent operations, dispatched through DrawOps.
inline void PutPixel(int16_t x, int16_t y, uint8_t colour) {
  DrawOps.PutPixel(x, y, colour);
}
inline uint8_t GetPixel(int16_t x, int16_t y) {
  return DrawOps.GetPixel(x, y);
}
inline void DrawHLine(int16_t x1, int16_t y, int16_t x2, uint8_t pattern, uint8_t colour) {
  DrawOps.DrawHLine(x1, y, x2, pattern, colour);
}
inline void DrawVLine(int16_t x, int16_t y1, int16_t y2, uint8_t pattern, uint8_t colour) {
  DrawOps.DrawVLine(x, y1, y2, pattern, colour);
}
inline void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t pattern,
                     uint8_t colour) {
  DrawOps.FillRect(x1, y1, x2, y2, pattern, colour);
}
inline void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle,
                     NImagePtr image) {
  DrawOps.GetImage(x1, y1, x2, y2, handle, image);
}
inline void PutImage(int16_t x, int16_t y, uint16_t handle, NImagePtr image) {
  DrawOps.PutImage(x, y, handle, image);
}
inline int16_t DrawBitmap(int16_t x, int16_t y, const uint8_t *bitmap, uint8_t colour) {
  return DrawOps.DrawBitmap(x, y, bitmap, colour);
}

// Mode-independent operations.
// Bresenham line, both ends included; pixels outside the clip are skipped.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour);
// Outline; the four sides never set a pixel twice (unless the rectangle is flat).
void DrawRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t pattern, uint8_t colour);
// Clip rectangle from absolute coordinates, limited to the screen; origin unchanged.
void SetClipRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Save / restore the whole ClipState; overflow (more than 10) and underflow are
// fatal errors.
void PushClip();
void PopClip();
// Keeps the drawing origin and clip rectangle by value and puts them back when it
// goes out of scope, so nesting is limited only by the call depth (repainting a tree
// of any depth uses one per level).
class NClipSaver {
public:
  NClipSaver() : Saved(ClipState) {}
  ~NClipSaver() { ClipState = Saved; }
  NClipSaver(const NClipSaver &) = delete;
  NClipSaver &operator=(const NClipSaver &) = delete;

private:
  NClipState Saved;
};
// Origin (0,0), clip = whole screen; the stack is untouched.
void ResetClip();
// Header words of an image; 0 for a nil image in ordinary memory or an
// expanded-memory position outside its allocation.
uint16_t ImageWidth(uint16_t handle, NImagePtr image);
uint16_t ImageHeight(uint16_t handle, NImagePtr image);
// Bytes an image buffer of that size needs (header included).
inline uint32_t ImageSize(uint16_t width, uint16_t height) {
  return 4u + uint32_t(width) * height;
}

// The operation tables of the two families; SetVideoMode installs them.
extern const NDrawOps TextDrawOps;
extern const NDrawOps Ega16DrawOps;

// Video modes, screen geometry, the palette and the table of mode-dependent
// drawing operations. The program uses mode $10 (320 x 200, 16 colours) for its
// whole run and mode 0 (text) at its end.
#pragma once

#include <cstddef>
#include <cstdint>

// An image is named by an expanded-memory handle and an image pointer. With
// handle 0 the pointer addresses ordinary memory (Mem); otherwise the image lies
// in that handle's allocation at logical page Page, byte offset Offset.
struct NImagePtr {
  uint8_t *Mem = nullptr;
  uint16_t Page = 0;
  uint16_t Offset = 0;
  NImagePtr() = default;
  NImagePtr(uint8_t *mem) : Mem(mem) {}
  NImagePtr(const uint8_t *mem) : Mem(const_cast<uint8_t *>(mem)) {}
  NImagePtr(std::nullptr_t) {}
};
// The position (logical page, byte offset) of an image in expanded memory.
inline NImagePtr EmsImagePos(uint16_t page, uint16_t offset) {
  NImagePtr p;
  p.Page = page;
  p.Offset = offset;
  return p;
}

// The 11 mode-dependent drawing operations. x/y are relative to the drawing
// origin and clipped to the clip rectangle (gfx/draw.h); colours use their low 4 bits.
struct NDrawOps {
  void (*PutPixel)(int16_t x, int16_t y, uint8_t colour);
  uint8_t (*GetPixel)(int16_t x, int16_t y);
  void (*SetPlotColour)(uint8_t colour);
  void (*PlotPixel)(int16_t x, int16_t y); // absolute coordinates
  void (*DrawHLine)(int16_t x1, int16_t y, int16_t x2, uint8_t pattern, uint8_t colour);
  void (*DrawVLine)(int16_t x, int16_t y1, int16_t y2, uint8_t pattern, uint8_t colour);
  void (*FillRect)(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t pattern,
                   uint8_t colour);
  void (*GetImage)(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t handle,
                   NImagePtr image);
  void (*PutImage)(int16_t x, int16_t y, uint16_t handle, NImagePtr image);
  void (*PutImageZoomed)(int16_t x, int16_t y, uint16_t handle, NImagePtr image, int16_t srcX,
                         int16_t srcY, int16_t zoomX, int16_t zoomY);
  int16_t (*DrawBitmap)(int16_t x, int16_t y, const uint8_t *bitmap, uint8_t colour);
};

extern NDrawOps DrawOps;
extern int16_t ScreenWidth;  // pixels (80 columns in text mode)
extern int16_t ScreenHeight; // pixels (25 rows in text mode)
extern int16_t BytesPerLine; // 40 in mode $10, 160 in text mode, 0 before the first switch
extern bool VesaPresent;     // always false: no VESA modes are offered

constexpr uint8_t TextMode = 0;
constexpr uint8_t Mode320x200x16 = 0x10;

// Start-up of the library: text-mode geometry and operations, empty font and
// overlay slots. Run once before any other graphics call.
void InitGraphics();
void DetectVesa();
// Mode $10 opens the platform's 320 x 200 screen (cleared to colour 0), mode 0
// closes it. Any other mode, or no display, ends the program through
// FatalErrorHook with "Videomodus nicht verf\x81gbar!". Resets the clip state.
void SetVideoMode(uint8_t mode);

// Colour registers, 3 bytes each (red, green, blue, 0..63), 256 registers; 0..15
// hold the default 16-colour palette.
void GetPalette(uint16_t first, uint16_t count, uint8_t *buffer);
void SetPalette(uint16_t first, uint16_t count, const uint8_t *buffer);
void SetPaletteColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Sum of the components selected by mask: bit 0 red, bit 1 green, any higher bit blue.
uint8_t GetDacSum(uint8_t index, uint8_t mask);

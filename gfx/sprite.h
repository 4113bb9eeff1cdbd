// Sprites from "std256.spr" and overlays: 1-bit shapes drawn on top of everything
// with the screen underneath saved (the mouse pointer).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Sprite file: this signature (no length byte), the image count (16-bit), then
// the images back to back (width, height, width * height pixel bytes).
constexpr char SpriteSignature[] = "qzVGASpriteV1.02";
constexpr uint32_t SpriteHeaderSize = 18;
constexpr uint32_t SpriteMaxData = 65521; // bytes of image data at most

constexpr int GuiImageCount = 21;
using NSpriteTable = std::array<const uint8_t *, GuiImageCount>;
// The toolkit's images by index: 0-3 scroll arrows up/down/left/right, 4 close box,
// 5 resize corner, 6 to-back box, 7 scroll-bar thumb, 8 zoom box, 9 information
// icon, 14 drop-down button. Entries the file does not supply are nullptr.
extern NSpriteTable GuiImages;

// Loads a sprite file into one block and points the table's entries into it; the
// block the table had from an earlier load is freed.
// Cannot be opened or larger than the format allows: fatal three-line message.
// Wrong signature: returns quietly, the table unchanged. An image that runs past
// the end of the file and every image after it are left out (nullptr).
void LoadSprites(NSpriteTable &table, const std::string &fileName);

// The pointer shapes (1-bit bitmaps): outline drawn in colour 0, fill in 15.
extern const uint8_t ArrowOutline[];
extern const uint8_t ArrowFill[];

struct NOverlay {
  const uint8_t *Shape1 = nullptr;
  const uint8_t *Shape2 = nullptr;
  uint8_t Colour1 = 0;
  uint8_t Colour2 = 0;
  int16_t Width = 0; // side of the saved square
  int16_t Height = 0;
  std::vector<uint8_t> Save; // image of the screen under the drawn overlay
  int16_t WantX = 0, WantY = 0;
  int16_t DrawnX = 0, DrawnY = 0;
  bool InUse = false;
  bool Enabled = false; // set and cleared by the overlay's owner
  bool Drawn = false;
};
constexpr int OverlayCount = 16;
constexpr uint8_t NoOverlay = 0xFF; // NewOverlay's answer when every slot is taken
extern std::array<NOverlay, OverlayCount> Overlays;
extern uint8_t OverlayHideCount;

// Marks every overlay slot free (part of InitGraphics).
void ClearOverlays();
// The calls below ignore slot numbers that are not in use.
uint8_t NewOverlay(const uint8_t *shape1, const uint8_t *shape2, uint8_t colour1, uint8_t colour2);
void MoveOverlay(uint8_t slot, int16_t x, int16_t y);
void DrawOverlay(uint8_t slot, int16_t x, int16_t y);
void EraseOverlay(uint8_t slot);
// Drawing sections: everything the GUI draws is bracketed by these, nested
// sections allowed. ShowOverlays outside any section redraws the enabled
// overlays at their wanted positions.
void HideOverlays();
void ShowOverlays();
void DisposeOverlay(uint8_t slot);

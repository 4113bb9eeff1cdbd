/*
 * Loads sprite tables and manages overlays that are drawn over the finished screen. A loaded file
 * becomes one heap block, owned here, that the table's entries point into. Each overlay saves the
 * square of screen beneath it when drawn and puts it back when erased. HideOverlays and
 * ShowOverlays bracket other drawing, with OverlayHideCount tracking the nesting, so that no
 * overlay pixels end up in a saved image.
 */
#include "gfx/sprite.h"

#include "gfx/datafile.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "support/utils.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

NSpriteTable GuiImages{};
std::array<NOverlay, OverlayCount> Overlays;
uint8_t OverlayHideCount = 0;

// The arrow pointer: a black edge around a white inside, hot spot top left.
const uint8_t ArrowOutline[] = {8, 0, 8, 0, 0x40, 0xB0, 0x4C, 0x41, 0x22, 0x24, 0x08, 0x10};
const uint8_t ArrowFill[] = {7, 0, 7, 0, 0x80, 0x40, 0x30, 0x3E, 0x1C, 0x18, 0x10};

namespace {

// The block each loaded table's entries point into. Loading the same table again
// frees its earlier block, so repeated start-ups do not pile up copies.
std::map<const NSpriteTable *, std::unique_ptr<uint8_t[]>> SpriteBlocks;

uint16_t Word(const uint8_t *p) {
  return uint16_t(p[0] | p[1] << 8);
}

// NoOverlay (255) fails the range test too, so the result of a failed NewOverlay can be passed to
// the other calls.
NOverlay *InUse(uint8_t slot) {
  return slot < OverlayCount && Overlays[slot].InUse ? &Overlays[slot] : nullptr;
}

} // namespace

void LoadSprites(NSpriteTable &table, const std::string &fileName) {
  std::vector<uint8_t> data;
  const size_t limit = SpriteHeaderSize + SpriteMaxData;
  if (!ReadDataFile(fileName, data, limit)) {
    FatalErrorHook(FileNotFoundMessage(fileName), true);
    return;
  }
  // Without the terminating zero the signature is 16 bytes; the count follows at offset 16 and the
  // images at 18.
  const size_t signatureLength = sizeof SpriteSignature - 1;
  if (data.size() < signatureLength ||
      std::memcmp(data.data(), SpriteSignature, signatureLength) != 0)
    return;
  if (data.size() > limit) {
    FatalErrorHook(FileNotFoundMessage(fileName), true);
    return;
  }
  if (data.size() < SpriteHeaderSize) return;
  const uint16_t count = Word(data.data() + signatureLength);
  const size_t blockSize = data.size() - SpriteHeaderSize;
  auto block = std::make_unique<uint8_t[]>(std::max<size_t>(blockSize, 1));
  std::copy(data.begin() + SpriteHeaderSize, data.end(), block.get());
  // Cleared only after the checks above, so a rejected file leaves the old entries in place.
  table.fill(nullptr);
  size_t pos = 0;
  for (size_t i = 0; i < std::min<size_t>(count, table.size()); ++i) {
    if (pos + 4 > blockSize) break;
    const size_t next = pos + ImageSize(Word(&block[pos]), Word(&block[pos + 2]));
    if (next > blockSize) break; // runs past the end: this and every later entry stay nil
    table[i] = &block[pos];
    pos = next;
  }
  // Frees the table's earlier block, so image pointers copied from the table before a reload
  // become invalid. Moving the owner does not move the bytes, and the new entries stay valid.
  SpriteBlocks[&table] = std::move(block);
}

void ClearOverlays() {
  for (NOverlay &o : Overlays) o = {};
  OverlayHideCount = 0;
}

// Keeps the shape pointers without copying the data, which must outlive the slot. The overlay
// starts disabled, and ShowOverlays skips it until its owner sets Enabled.
uint8_t NewOverlay(const uint8_t *shape1, const uint8_t *shape2, uint8_t colour1, uint8_t colour2) {
  if (!shape1) return NoOverlay;
  for (uint8_t slot = 0; slot < OverlayCount; ++slot) {
    NOverlay &o = Overlays[slot];
    if (o.InUse) continue;
    o = {};
    o.Shape1 = shape1;
    o.Shape2 = shape2;
    o.Colour1 = colour1;
    o.Colour2 = colour2;
    // The larger side of shape1 gives the square: 8 x 12 saves 12 x 12. Pixels of shape2 outside
    // it would not be restored.
    o.Width = o.Height = int16_t(std::max(Word(shape1), Word(shape1 + 2)));
    o.Save.assign(ImageSize(o.Width, o.Height), 0);
    o.InUse = true;
    return slot;
  }
  return NoOverlay;
}

void MoveOverlay(uint8_t slot, int16_t x, int16_t y) {
  if (NOverlay *o = InUse(slot)) {
    o->WantX = x;
    o->WantY = y;
  }
}

void DrawOverlay(uint8_t slot, int16_t x, int16_t y) {
  NOverlay *o = InUse(slot);
  if (!o) return;
  PushClip();
  ResetClip();
  // Must run before the shapes are drawn, and only while the overlay is off the screen; otherwise
  // its own pixels would be saved as background.
  GetImage(x, y, int16_t(x + o->Width - 1), int16_t(y + o->Height - 1), 0, o->Save.data());
  DrawBitmap(x, y, o->Shape1, o->Colour1);
  DrawBitmap(x, y, o->Shape2, o->Colour2);
  o->Drawn = true;
  o->DrawnX = x;
  o->DrawnY = y;
  PopClip();
}

void EraseOverlay(uint8_t slot) {
  NOverlay *o = InUse(slot);
  if (!o || !o->Drawn) return;
  PushClip();
  ResetClip();
  // Uses the drawn position, since MoveOverlay may have changed the wanted one meanwhile.
  PutImage(o->DrawnX, o->DrawnY, 0, o->Save.data());
  o->Drawn = false;
  PopClip();
}

namespace {

// Erasing runs in the reverse order of drawing so overlapping overlays restore exactly.
void EraseAll() {
  for (int slot = OverlayCount - 1; slot >= 0; --slot) EraseOverlay(uint8_t(slot));
}

} // namespace

void HideOverlays() {
  ++OverlayHideCount;
  EraseAll();
}

void ShowOverlays() {
  // A count of 2 drops to 1 and returns; 1 drops to 0 and redraws. At 0 nothing is decremented,
  // and the overlays still on screen are erased first.
  if (OverlayHideCount > 0 && --OverlayHideCount > 0) return;
  EraseAll();
  for (uint8_t slot = 0; slot < OverlayCount; ++slot) {
    const NOverlay &o = Overlays[slot];
    if (o.InUse && o.Enabled) DrawOverlay(slot, o.WantX, o.WantY);
  }
}

void DisposeOverlay(uint8_t slot) {
  if (NOverlay *o = InUse(slot)) {
    // Erasing comes first because the reset discards the saved background.
    EraseOverlay(slot);
    *o = {};
  }
}

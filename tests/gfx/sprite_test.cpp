/*
 * Checks the sprite file loader and the overlays that carry the mouse pointer. The loader tests
 * build a file in memory, write it to a temporary directory, load it into Table and look at which
 * entries were set. The overlay tests paint a known background, move and show an overlay, then
 * compare pixels or whole screens. They share the global Overlays array and OverlayHideCount, so a
 * pointer is seen only while its slot is enabled and no hide section is open.
 */
#include "gfx_fixture.h"

#include "gfx/font.h"
#include "gfx/sprite.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace {

// Builds the signature, a 16-bit count with the low byte first, then for each size a 4-byte header
// and w * h pixel bytes. Image i is filled with colour i + 1, which lets a test tell the images
// apart. The count is independent of sizes, so a header can promise more images than follow.
std::vector<uint8_t> SpriteFile(const std::string &signature, uint16_t count,
                                const std::vector<std::pair<int, int>> &sizes) {
  std::vector<uint8_t> file(signature.begin(), signature.end());
  file.insert(file.end(), {uint8_t(count), uint8_t(count >> 8)});
  uint8_t colour = 1;
  for (auto [w, h] : sizes) {
    file.insert(file.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)});
    file.insert(file.end(), size_t(w) * h, colour++);
  }
  return file;
}

class SpriteTest : public GfxTest {
protected:
  // Each call overwrites the same test.spr. The temporary stream is closed at the end of its
  // statement, so the file is complete before the path is returned.
  std::string Write(const std::vector<uint8_t> &bytes) {
    const std::string path = (Dir / "test.spr").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  int Loaded() const {
    int n = 0;
    for (const uint8_t *p : Table) n += p != nullptr;
    return n;
  }
  ScopedTempDir Temp;
  // Initialised from Temp, so it must stay declared after it.
  std::filesystem::path Dir = Temp.Path;
  NSpriteTable Table{};
};

TEST_F(SpriteTest, ThreeImagesLieBackToBackInOneBlock) {
  LoadSprites(Table, Write(SpriteFile(SpriteSignature, 3, {{16, 16}, {16, 16}, {16, 16}})));
  ASSERT_NE(Table[0], nullptr);
  // 4 header bytes plus 16 * 16 pixels make 260.
  EXPECT_EQ(Table[1] - Table[0], 260);
  EXPECT_EQ(Table[2] - Table[0], 520);
  EXPECT_EQ(Loaded(), 3);
  EXPECT_EQ(ImageWidth(0, Table[2]), 16);
  EXPECT_EQ(Table[2][4], 3);
  PutImage(0, 0, 0, Table[1]);
  EXPECT_EQ(CountColour(2), 256);
}

TEST_F(SpriteTest, WrongSignatureLoadsNothingQuietly) {
  // The table starts out full of this address, which shows that a wrong signature leaves the
  // entries alone and does not even clear them.
  const uint8_t marker = 0;
  Table.fill(&marker);
  LoadSprites(Table, Write(SpriteFile("qzVGASpriteV1.01", 1, {{2, 2}})));
  for (const uint8_t *p : Table) EXPECT_EQ(p, &marker);
  LoadSprites(Table, Write({'q', 'z'}));
  for (const uint8_t *p : Table) EXPECT_EQ(p, &marker);
}

TEST_F(SpriteTest, ImagesRunningPastTheEndAreLeftOut) {
  std::vector<uint8_t> file = SpriteFile(SpriteSignature, 3, {{4, 4}, {16, 16}});
  file.resize(file.size() - 1); // the second image lacks its last byte
  LoadSprites(Table, Write(file));
  EXPECT_NE(Table[0], nullptr);
  EXPECT_EQ(Loaded(), 1);
  // A count without any image data and a header cut short.
  LoadSprites(Table, Write(SpriteFile(SpriteSignature, 5, {})));
  EXPECT_EQ(Loaded(), 0);
  file = SpriteFile(SpriteSignature, 1, {});
  file.insert(file.end(), {16, 0});
  LoadSprites(Table, Write(file));
  EXPECT_EQ(Loaded(), 0);
}

TEST_F(SpriteTest, MoreImagesThanTheTableHoldsFillOnlyTheTable) {
  const std::vector<std::pair<int, int>> sizes(30, {2, 2});
  LoadSprites(Table, Write(SpriteFile(SpriteSignature, 30, sizes)));
  EXPECT_EQ(Loaded(), GuiImageCount);
  EXPECT_EQ(Table[20][4], 21);
}

TEST_F(SpriteTest, MissingOrOversizedFileIsFatal) {
  const std::string missing = (Dir / "none.spr").string();
  EXPECT_EQ(FatalMessageOf([&] { LoadSprites(Table, missing); }), FileNotFoundMessage(missing));
  // Image data beyond the 65 521 bytes the format allows.
  std::vector<uint8_t> file = SpriteFile(SpriteSignature, 1, {{256, 256}});
  const std::string huge = Write(file);
  EXPECT_EQ(FatalMessageOf([&] { LoadSprites(Table, huge); }), FileNotFoundMessage(huge));
  EXPECT_EQ(Loaded(), 0);
  // The largest file the format allows loads.
  file = SpriteFile(SpriteSignature, 1, {{1, 65517}});
  EXPECT_EQ(FatalMessageOf([&] { LoadSprites(Table, Write(file)); }), "");
  EXPECT_EQ(Loaded(), 1);
}

TEST_F(SpriteTest, APipeOfThatNameCannotBeOpened) {
  const std::string pipe = (Dir / "pipe.spr").string();
  // Opening a pipe for reading normally blocks until a writer appears, so a loader that just
  // opened it would hang here.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(FatalMessageOf([&] { LoadSprites(Table, pipe); }), FileNotFoundMessage(pipe));
}

TEST_F(SpriteTest, MessageNamesTheFileInQuotes) {
  // The literal is split after \x94 because the two f's would otherwise be read as more hex
  // digits.
  EXPECT_EQ(FileNotFoundMessage("std256.spr"), "Die Datei \"std256.spr\" wurde nicht\r\n"
                                               "   gefunden oder konnte nicht ge\x94"
                                               "ffnet\r\n"
                                               "   werden.");
}

class OverlayTest : public GfxTest {
protected:
  // The overlay is enabled but not yet shown, so each test can copy the clean background first.
  void SetUp() override {
    GfxTest::SetUp();
    PaintBackground();
    Slot = NewOverlay(ArrowOutline, ArrowFill, 0, 15);
    Overlays[Slot].Enabled = true;
  }
  std::vector<uint8_t> Screen() const {
    return {std::begin(Machine.Framebuffer), std::end(Machine.Framebuffer)};
  }
  void Show(int16_t x, int16_t y) {
    MoveOverlay(Slot, x, y);
    ShowOverlays();
  }
  uint8_t Slot = NoOverlay;
};

TEST_F(OverlayTest, PointerShapeIsAWhiteArrowWithABlackEdge) {
  ASSERT_EQ(Slot, 0);
  EXPECT_EQ(Overlays[Slot].Width, 8);
  Show(100, 50);
  EXPECT_EQ(Pixel(100, 50), 15); // the hot spot
  EXPECT_EQ(Pixel(101, 50), 0);
  EXPECT_EQ(Pixel(100, 51), 0);
  EXPECT_EQ(Pixel(101, 51), 15);
  // (749 + 171) & 15 is 8, neither of the arrow's two colours.
  EXPECT_EQ(Pixel(107, 57), (107 * 7 + 57 * 3) & 15); // outside the arrow: unchanged
}

TEST_F(OverlayTest, HideRestoresAndShowDrawsOnTheNewBackground) {
  const std::vector<uint8_t> background = Screen();
  Show(100, 50);
  EXPECT_NE(Screen(), background);
  HideOverlays();
  EXPECT_EQ(Screen(), background);
  // Painted while the pointer is off, over more than its 8 columns: showing it must save this new
  // background, not reuse the old copy.
  FillRect(96, 46, 111, 61, SolidFill, 4);
  ShowOverlays();
  EXPECT_EQ(Pixel(100, 50), 15);
  EXPECT_EQ(Pixel(107, 57), 4);
  HideOverlays();
  EXPECT_EQ(Pixel(100, 50), 4);
  EXPECT_EQ(Pixel(101, 51), 4);
}

TEST_F(OverlayTest, NestedSectionsKeepThePointerOffUntilTheLast) {
  Show(10, 10);
  HideOverlays();
  HideOverlays();
  ShowOverlays();
  EXPECT_FALSE(Overlays[Slot].Drawn);
  // Two hides count to 2, and the first show only brings that down to 1.
  EXPECT_EQ(OverlayHideCount, 1);
  ShowOverlays();
  EXPECT_TRUE(Overlays[Slot].Drawn);
  EXPECT_EQ(OverlayHideCount, 0);
}

TEST_F(OverlayTest, ShowOutsideASectionMovesThePointerWithoutTrace) {
  const std::vector<uint8_t> background = Screen();
  Show(10, 10);
  // x runs 12, 49, ... 271; the next step, 308, ends the loop. Half of 271 gives the 135 checked
  // below.
  for (int16_t x = 12; x < 300; x += 37) Show(x, int16_t(x / 2));
  EXPECT_EQ(Overlays[Slot].DrawnX, 271);
  EXPECT_EQ(Overlays[Slot].DrawnY, 135);
  EraseOverlay(Slot);
  EXPECT_EQ(Screen(), background);
}

TEST_F(OverlayTest, OverlayAtTheCornerSavesOnlyItsVisiblePart) {
  const std::vector<uint8_t> background = Screen();
  // Only columns 316 to 319 are on the screen, yet the saved image is expected to be 8 wide.
  Show(316, 196);
  EXPECT_EQ(Pixel(316, 196), 15);
  EXPECT_EQ(ImageWidth(0, Overlays[Slot].Save.data()), 8);
  EraseOverlay(Slot);
  EXPECT_EQ(Screen(), background);
}

TEST_F(OverlayTest, OverlayIgnoresTheViewClipAndOrigin) {
  Show(10, 10);
  HideOverlays();
  // The pointer at (10, 10) lies outside this clip and must still be drawn at its absolute place,
  // with origin and clip unchanged afterwards.
  SetClip(200, 100, 210, 110, 200, 100);
  ShowOverlays();
  EXPECT_EQ(Pixel(10, 10), 15);
  EXPECT_EQ(ClipState.DrawOriginX, 200);
  EXPECT_EQ(ClipState.ClipX2, 210);
}

TEST_F(OverlayTest, EraseOfAnOverlayNotDrawnChangesNothing) {
  const std::vector<uint8_t> background = Screen();
  EraseOverlay(Slot);
  EraseOverlay(NoOverlay);
  EXPECT_EQ(Screen(), background);
  Show(50, 50);
  EraseOverlay(Slot);
  FillRect(50, 50, 60, 60, SolidFill, 2);
  EraseOverlay(Slot); // not drawn any more: the new fill stays
  EXPECT_EQ(Pixel(50, 50), 2);
}

TEST_F(OverlayTest, DisabledOverlayIsTakenOffAndDisposedFreesTheSlot) {
  Show(30, 30);
  Overlays[Slot].Enabled = false;
  ShowOverlays();
  EXPECT_FALSE(Overlays[Slot].Drawn);
  Overlays[Slot].Enabled = true;
  Show(30, 30);
  // Disposed while still drawn, so it has to put back the background before giving up its slot.
  DisposeOverlay(Slot);
  EXPECT_FALSE(Overlays[Slot].InUse);
  EXPECT_EQ(Pixel(30, 30), (30 * 7 + 30 * 3) & 15);
  EXPECT_EQ(NewOverlay(ArrowOutline, ArrowFill, 0, 15), Slot);
}

TEST_F(OverlayTest, AllSlotsTakenGivesNoSlot) {
  // SetUp already holds slot 0.
  for (int i = 1; i < OverlayCount; ++i) EXPECT_EQ(NewOverlay(ArrowFill, nullptr, 1, 1), i);
  EXPECT_EQ(NewOverlay(ArrowFill, nullptr, 1, 1), NoOverlay);
  MoveOverlay(NoOverlay, 1, 1);
  DrawOverlay(NoOverlay, 1, 1);
  DisposeOverlay(NoOverlay);
}

TEST_F(OverlayTest, OverlappingOverlaysRestoreInReverseOrder) {
  const std::vector<uint8_t> background = Screen();
  const uint8_t block[] = {4, 0, 4, 0, 0xF0, 0xF0, 0xF0, 0xF0};
  const uint8_t second = NewOverlay(block, nullptr, 9, 0);
  Overlays[second].Enabled = true;
  // Lies inside the arrow and is drawn after it, so its saved background contains arrow pixels.
  // Restoring the arrow's slot first would let this copy bring those pixels back.
  MoveOverlay(second, 102, 52);
  Show(100, 50);
  EXPECT_EQ(Pixel(102, 52), 9);
  HideOverlays();
  EXPECT_EQ(Screen(), background);
}

} // namespace

// Test set-up for the controls and dialogs: the headless screen with the mouse pointer and a small
// font with simple glyph widths, plus a view that records the events its children send it.
#pragma once

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gui/desktop.h"
#include "gui/toolkit.h"
#include "gui/view.h"
#include "screen_fixture.h"
#include "support/picture.h"
#include "support/utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The test font: letters and every other printable character 5 pixels wide (6 with
// the gap), the blank and the hyphen 3, the apostrophe 0 (it costs the gap only),
// the four check-box and radio glyphs 7 x 8 (off: an outline, on: solid).
inline void LoadTestFont() {
  std::vector<uint8_t> f(FontHeaderSize, 0);
  auto glyph = [&](uint16_t w, uint16_t h, uint8_t (*row)(int)) {
    uint16_t offset = uint16_t(f.size());
    f.insert(f.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)});
    for (int y = 0; y < h; ++y)
      for (int b = 0; b < (w + 7) / 8; ++b) f.push_back(row(y));
    return offset;
  };
  auto set = [&](int c, uint16_t offset) {
    f[FontTableOffset + 2 * c] = uint8_t(offset);
    f[FontTableOffset + 2 * c + 1] = uint8_t(offset >> 8);
  };
  uint16_t block = glyph(5, 8, [](int) { return uint8_t(0xF8); });
  uint16_t blank = glyph(3, 8, [](int) { return uint8_t(0); });
  uint16_t hyphen = glyph(3, 8, [](int y) { return uint8_t(y == 4 ? 0xE0 : 0); });
  uint16_t narrow = glyph(0, 8, [](int) { return uint8_t(0); });
  uint16_t outline = glyph(7, 8, [](int y) { return uint8_t(y == 0 || y == 7 ? 0xFE : 0x82); });
  uint16_t solid = glyph(7, 8, [](int) { return uint8_t(0xFE); });
  for (int c = 33; c < 256; ++c) set(c, block);
  set(' ', blank);
  set('-', hyphen);
  set('\'', narrow);
  set(176, outline);
  set(177, solid);
  set(178, outline);
  set(179, solid);
  AllocFont(0, uint16_t(f.size()));
  std::memcpy(Fonts[0].Block.get(), f.data(), f.size());
}

// A caption exactly `width` pixels wide in the test font (width >= 0).
inline std::string TextOfWidth(int width) {
  return std::string(width / 6, 'x') + std::string(width % 6, '\'');
}

// A plain view that keeps every event it receives, then handles it as a view does.
class NRecorder : public NView {
public:
  using NView::NView;
  void HandleEvent(uint16_t kind, uint16_t data) override {
    Events.emplace_back(kind, data);
    NView::HandleEvent(kind, data);
  }
  // The events of one kind, in order.
  std::vector<uint16_t> Of(uint16_t kind) const {
    std::vector<uint16_t> r;
    for (auto &[k, d] : Events)
      if (k == kind) r.push_back(d);
    return r;
  }
  std::vector<std::pair<uint16_t, uint16_t>> Events;
};

// A 16 x 16 gadget picture: a frame in colour 0 around colour 15.
inline const uint8_t *TestGadget() {
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> i{16, 0, 16, 0};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) i.push_back(x == 0 || y == 0 || x == 15 || y == 15 ? 0 : 15);
    return i;
  }();
  return image.data();
}

class ControlTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    MouseStart();
    LoadTestFont();
    GuiImages.fill(nullptr);
    for (int i : {4, 5, 6, 8}) GuiImages[i] = TestGadget();
  }
  void TearDown() override {
    GuiImages.fill(nullptr);
    MouseStop();
    ScreenTest::TearDown();
  }

  // The screen without the mouse pointer.
  std::vector<uint8_t> Screen() {
    HideOverlays();
    std::vector<uint8_t> s(Machine.Framebuffer, Machine.Framebuffer + FrameWidth * FrameHeight);
    ShowOverlays();
    return s;
  }
  uint8_t Pixel(int x, int y) { return Screen()[y * FrameWidth + x]; }
  // Number of pixels of colour c in the absolute rectangle, pointer excluded.
  int CountColour(int x1, int y1, int x2, int y2, uint8_t c) {
    std::vector<uint8_t> s = Screen();
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += s[y * FrameWidth + x] == c;
    return n;
  }
  // Fills the screen with a pattern no dialog draws, so that restoring can be checked.
  void PaintBackground() {
    HideOverlays();
    for (int i = 0; i < FrameWidth * FrameHeight; ++i) Machine.Framebuffer[i] = uint8_t(i * 7 % 13);
    ShowOverlays();
  }
  // Puts the pointer at (x, y) and takes that position into MouseX/MouseY now.
  void PointerAt(int16_t x, int16_t y, uint8_t buttons = 0) {
    Machine.ScriptMouse(Machine.Now(), x, y, buttons);
    PollMouse();
  }
  // The screen with the pointer, saved when pictures are asked for.
  void KeepPicture(const std::string &name) { ::KeepPicture(Machine, name); }
};

// The same with a screen-sized root view that records what reaches it; the controls
// under test are inserted into it (or into views inside it).
class RootTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    Root = std::make_unique<NRecorder>(MakeRect(0, 0, 319, 199));
  }
  void TearDown() override {
    Root.reset(); // while the platform is still there
    ControlTest::TearDown();
  }

  std::unique_ptr<NRecorder> Root;
};

// The same with the program's own font and pictures, for checks of the real look.
class RealLookTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    SavedHook = FatalErrorHook;
    InitGui();
  }
  void TearDown() override {
    FatalErrorHook = SavedHook;
    ControlTest::TearDown();
  }
  // The main desktop's checkered background over the whole screen.
  void PaintDesktop() {
    NDesktop desktop(14);
    desktop.Pattern = CheckerFill;
    desktop.Colour2 = 7;
    RedrawView(&desktop);
  }

  FatalErrorProc SavedHook = nullptr;
};

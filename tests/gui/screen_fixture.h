// A headless 320 x 200 screen for GUI tests: the virtual platform, the graphics
// mode switched on and the mouse unit reset. Tests script input on Machine.
#pragma once

#include "gfx/graphics.h"
#include "gfx/sprite.h"
#include "gui/window.h"
#include "platform/headless_platform.h"
#include "support/mouse.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

class ScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    Platform = &Machine;
    InitGraphics();
    SetVideoMode(Mode320x200x16);
    InitMouse();
    // Modal loops end once the script has been played, whatever a test forgets.
    Machine.QuitWhenScriptDone(1000000);
  }
  void TearDown() override {
    SetVideoMode(TextMode);
    Platform = nullptr;
  }

  NHeadlessPlatform Machine;
};

// 16 x 16 window gadget images in GuiImages while it lives (without a sprite file the
// gadgets would be empty); each pixel's colour depends on its row, column and image.
class NTestGadgetImages {
public:
  NTestGadgetImages() : Saved(GuiImages) {
    for (int i : {CloseImage, ResizeImage, ToBackImage, ZoomImage}) {
      auto &img = Images[i];
      img = {16, 0, 16, 0};
      img.resize(4 + 256);
      for (int p = 0; p < 256; ++p) img[4 + p] = uint8_t((p / 16 + p % 16 + i) % 16);
      GuiImages[i] = img.data();
    }
  }
  ~NTestGadgetImages() { GuiImages = Saved; }
  NTestGadgetImages(const NTestGadgetImages &) = delete;
  NTestGadgetImages &operator=(const NTestGadgetImages &) = delete;

  std::array<std::vector<uint8_t>, GuiImageCount> Images;

private:
  NSpriteTable Saved;
};

// A headless 320 x 200 screen in mode $10 for graphics tests. Fatal errors are
// turned into exceptions carrying the message, so a test can expect them.
#pragma once

#include "gfx/draw.h"
#include "gfx/graphics.h"
#include "platform/headless_platform.h"
#include "support/utils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

struct NFatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline void ThrowFatalError(const std::string &message, bool) {
  throw NFatalError(message);
}

// The message a call reports through FatalErrorHook, "" when it reports none.
template <class F> std::string FatalMessageOf(F &&call) {
  try {
    call();
  } catch (const NFatalError &e) {
    return e.what();
  }
  return "";
}

class GfxTest : public ::testing::Test {
protected:
  void SetUp() override {
    Platform = &Machine;
    SavedHook = FatalErrorHook;
    FatalErrorHook = ThrowFatalError;
    InitGraphics();
    SetVideoMode(Mode320x200x16);
  }
  void TearDown() override {
    SetVideoMode(TextMode);
    FatalErrorHook = SavedHook;
    Platform = nullptr;
  }

  uint8_t &Pixel(int x, int y) { return Machine.Framebuffer[y * FrameWidth + x]; }
  int CountColour(uint8_t colour) const {
    int n = 0;
    for (uint8_t p : Machine.Framebuffer) n += p == colour;
    return n;
  }
  // Fills the screen with a pattern of all 16 colours, so restoring can be checked.
  void PaintBackground() {
    for (int y = 0; y < FrameHeight; ++y)
      for (int x = 0; x < FrameWidth; ++x) Pixel(x, y) = uint8_t((x * 7 + y * 3) & 15);
  }
  void SetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox = 0, int16_t oy = 0) {
    ClipState = {ox, oy, x1, y1, x2, y2};
  }

  NHeadlessPlatform Machine;
  FatalErrorProc SavedHook = nullptr;
};

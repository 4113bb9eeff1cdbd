// The program's screen on the headless platform, for the benchmarks: graphics, the
// mouse and the toolkit started as the program starts them, and stopped at the end.
#pragma once

#include "gfx/graphics.h"
#include "gui/toolkit.h"
#include "platform/headless_platform.h"
#include "support/mouse.h"

struct NBenchScreen {
  NBenchScreen() {
    Platform = &Machine;
    InitGraphics();
    InitMouse();
    SetVideoMode(Mode320x200x16);
    InitGui();
    MouseStart();
  }
  ~NBenchScreen() {
    MouseStop();
    SetVideoMode(TextMode);
  }
  NHeadlessPlatform Machine;
};

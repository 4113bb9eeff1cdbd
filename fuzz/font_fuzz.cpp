// The font loader on any bytes, then every character measured and drawn: no read
// outside the loaded block, whatever its offsets say.
#include "fuzz_file.h"
#include "gfx/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  StartScreen();
  FatalErrorHook = IgnoreFatalError;
  LoadFont(1, InputFile(data, size, "fuzz.chr"));
  std::string all;
  for (int c = 1; c < 256; ++c) all += char(c);
  TextWidth(all, Fonts[1].FontSeg);
  for (int16_t y = -20; y < 220; y += 60) DrawText(int16_t(y - 100), y, all, Fonts[1].FontSeg, 15);
  return 0;
}

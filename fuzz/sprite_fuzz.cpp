// The sprite loader on any bytes, then every image it took drawn: no read outside
// the loaded block, whatever the image sizes say.
#include "fuzz_file.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  StartScreen();
  FatalErrorHook = IgnoreFatalError;
  NSpriteTable table{};
  LoadSprites(table, InputFile(data, size, "fuzz.spr"));
  int16_t x = -8;
  for (const uint8_t *image : table) {
    if (!image) continue;
    ImageWidth(0, image);
    PutImage(x, int16_t(x / 2), 0, image);
    x = int16_t(x + 37);
  }
  return 0;
}

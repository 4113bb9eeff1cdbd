// Builds the sprite file from its readable source. "colour <letter> <index>" lines
// name the palette index a letter stands for; "image <index>" headers, numbered
// from 0 without gaps, are each followed by the picture's rows, one letter per
// pixel. An image without rows is empty (0 x 0).
//   mksprites <source> <output>
#include "gfx/sprite.h"
#include "textpicture.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

int Fail(const std::string &message) {
  return ToolFailure("mksprites", message);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) return Fail("usage: mksprites <source> <output>");
  std::vector<NTextBlock> blocks;
  std::string error;
  if (!ReadTextBlocks(argv[1], blocks, error)) return Fail(error);

  std::array<int, 256> colourOf;
  colourOf.fill(-1);
  std::vector<unsigned char> images;
  long count = 0;
  for (const NTextBlock &b : blocks) {
    const std::string where = BlockPlace(argv[1], b);
    long value = 0;
    if (b.Words[0] == "colour") {
      if (b.Words.size() != 3 || b.Words[1].size() != 1 || !ParseNumber(b.Words[2], 0, 15, value))
        return Fail(where + "expected \"colour <letter> <index 0..15>\"");
      colourOf[static_cast<unsigned char>(b.Words[1][0])] = int(value);
      continue;
    }
    if (b.Words[0] != "image" || !ParseNumber(b.Words[1], 0, GuiImageCount - 1, value))
      return Fail(where + "expected \"image <index>\" or \"colour <letter> <index>\"");
    if (value != count) return Fail(where + "images must be numbered 0, 1, 2 ... in order");
    ++count;
    const size_t width = b.Rows.empty() ? 0 : b.Rows[0].size();
    PutWord(images, unsigned(width));
    PutWord(images, unsigned(b.Rows.size()));
    for (const std::string &row : b.Rows)
      for (char c : row) {
        const int colour = colourOf[static_cast<unsigned char>(c)];
        if (colour < 0) return Fail(where + "letter '" + c + "' has no colour");
        images.push_back(static_cast<unsigned char>(colour));
      }
    if (images.size() > SpriteMaxData) return Fail(where + "images exceed 65521 bytes");
  }
  std::vector<unsigned char> out(SpriteSignature, SpriteSignature + std::strlen(SpriteSignature));
  PutWord(out, unsigned(count));
  out.insert(out.end(), images.begin(), images.end());
  if (!WriteBytes(argv[2], out)) return Fail(std::string(argv[2]) + ": cannot be written");
  return 0;
}

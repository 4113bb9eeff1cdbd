// Builds the font file from its readable source: "glyph <code>" headers (CP437
// code), each followed by the glyph's rows, '#' for a set pixel and '.' for a
// clear one. Row 0 of every glyph is the top of the text line.
//   mkfont <source> <output>
#include "gfx/font.h"
#include "textpicture.h"

#include <array>
#include <cstdio>

namespace {

int Fail(const std::string &message) {
  return ToolFailure("mkfont", message);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) return Fail("usage: mkfont <source> <output>");
  std::vector<NTextBlock> blocks;
  std::string error;
  if (!ReadTextBlocks(argv[1], blocks, error)) return Fail(error);

  std::vector<unsigned char> out(FontHeaderSize, 0);
  const std::string title = "Zirpel UI font";
  std::copy(title.begin(), title.end(), out.begin());
  std::array<bool, 256> defined{};
  for (const NTextBlock &b : blocks) {
    const std::string where = BlockPlace(argv[1], b);
    long code = 0;
    if (b.Words[0] != "glyph" || !ParseNumber(b.Words[1], 0, 255, code))
      return Fail(where + "expected \"glyph <code 0..255>\"");
    if (defined[code]) return Fail(where + "glyph defined twice");
    if (b.Rows.empty()) return Fail(where + "glyph without rows");
    defined[code] = true;

    const size_t width = b.Rows[0].size(), rowBytes = (width + 7) / 8;
    const size_t offset = out.size();
    out[FontTableOffset + 2 * code] = static_cast<unsigned char>(offset & 0xFF);
    out[FontTableOffset + 2 * code + 1] = static_cast<unsigned char>(offset >> 8);
    PutWord(out, unsigned(width));
    PutWord(out, unsigned(b.Rows.size()));
    for (const std::string &row : b.Rows) {
      std::vector<unsigned char> bits(rowBytes, 0);
      for (size_t x = 0; x < width; ++x) {
        if (row[x] == '#')
          bits[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        else if (row[x] != '.')
          return Fail(where + "rows use only '#' and '.'");
      }
      out.insert(out.end(), bits.begin(), bits.end());
    }
    if (out.size() > FontMaxSize) return Fail(where + "font larger than 65535 bytes");
  }
  if (!WriteBytes(argv[2], out)) return Fail(std::string(argv[2]) + ": cannot be written");
  return 0;
}

/*
 * Builds a PNG in memory: the signature, then the IHDR, IDAT and IEND chunks, each framed by
 * PutChunk. The pixel rows, each led by a filter byte, go through the given encoder to become
 * IDAT's data. StoredZlib is such an encoder that only wraps the bytes, so its output is slightly
 * larger than its input.
 */
#include "platform/png.h"

#include "platform/crc32.h"

#include <algorithm>
#include <array>

namespace {
void PutBE32(std::vector<uint8_t> &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the CRC covers the type and data only.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBE32(out, Crc32(out.data() + start, out.size() - start));
}

} // namespace

std::vector<uint8_t> StoredZlib(const std::vector<uint8_t> &raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t pos = 0;
  // The body runs once even for empty input, which still needs a final block.
  do {
    // A block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465.
    size_t len = std::min<size_t>(raw.size() - pos, 65535);
    bool last = pos + len == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(len));
    out.push_back(static_cast<uint8_t>(len >> 8));
    out.push_back(static_cast<uint8_t>(~len));
    out.push_back(static_cast<uint8_t>(~len >> 8));
    out.insert(out.end(), raw.begin() + pos, raw.begin() + pos + len);
    pos += len;
  } while (pos < raw.size());
  // Adler-32, stored high byte first, unlike the block lengths.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(out, (b << 16) | a);
  return out;
}

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t *pixels, int channels,
                               NZlibEncoder zlib) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBE32(header, static_cast<uint32_t>(width));
  PutBE32(header, static_cast<uint32_t>(height));
  const uint8_t colourType = channels == 4 ? 6 : 2;      // RGBA or RGB
  header.insert(header.end(), {8, colourType, 0, 0, 0}); // 8 bits each, no interlace
  PutChunk(out, "IHDR", header);
  std::vector<uint8_t> rows;
  const size_t rowBytes = static_cast<size_t>(width) * channels;
  rows.reserve(height * (rowBytes + 1));
  for (int y = 0; y < height; ++y) {
    rows.push_back(0); // filter: none
    // Rows must be packed without padding between them.
    const uint8_t *row = pixels + y * rowBytes;
    rows.insert(rows.end(), row, row + rowBytes);
  }
  PutChunk(out, "IDAT", zlib(rows));
  PutChunk(out, "IEND", {});
  return out;
}

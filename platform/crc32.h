// CRC-32 as zlib and PNG compute it (polynomial 0xEDB88320, reflected, inverted at
// both ends), for the PNG files and the side file. Header-only, so that build tools
// that take single sources use it too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline uint32_t Crc32(const uint8_t *data, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

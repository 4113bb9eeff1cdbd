// PNG files. The program writes them without a compression library (stored deflate
// blocks); a build tool may hand in a real compressor for files that are installed.
#pragma once

#include <cstdint>
#include <vector>

// A zlib stream of the given bytes.
using NZlibEncoder = std::vector<uint8_t> (*)(const std::vector<uint8_t> &raw);
// The zlib stream of stored (uncompressed) deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t> &raw);

// A PNG file of width x height pixels, 8 bits per channel, rows top to bottom:
// RGB triples (channels 3) or RGBA quadruples (channels 4).
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t *pixels, int channels = 3,
                               NZlibEncoder zlib = StoredZlib);

// PNG files written without a compression library: stored deflate blocks.
#pragma once

#include <cstdint>
#include <vector>

// A PNG file of width x height pixels, 8 bits per channel, rows top to bottom:
// RGB triples (channels 3) or RGBA quadruples (channels 4).
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t *pixels, int channels = 3);

// Golden pictures of screen rectangles as text: one letter per pixel, the letters of
// data/sprites.txt for the 16 colours, stored in the blocks of the project's
// text-picture format ("picture <name>" followed by its rows).
#pragma once

#include "gfx/graphics.h"
#include "gui/view.h"
#include "tools/textpicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using NPicture = std::vector<std::string>;

inline constexpr char ColourLetters[] = "kbgcrmn.dBGCRMyw";

// The framebuffer inside the absolute rectangle r.
inline NPicture PictureOf(const uint8_t *frame, const NRect &r) {
  NPicture p;
  for (int y = r.Y1; y <= r.Y2; ++y) {
    std::string row;
    for (int x = r.X1; x <= r.X2; ++x) row += ColourLetters[frame[y * FrameWidth + x] & 15];
    p.push_back(row);
  }
  return p;
}

// Every picture of a file, by name; fails the test when the file cannot be read.
inline std::map<std::string, NPicture> ReadPictures(const std::filesystem::path &file) {
  std::vector<NTextBlock> blocks;
  std::string error;
  EXPECT_TRUE(ReadTextBlocks(file.string(), blocks, error)) << error;
  std::map<std::string, NPicture> pictures;
  for (NTextBlock &b : blocks)
    if (b.Words.size() == 2 && b.Words[0] == "picture") pictures[b.Words[1]] = b.Rows;
  return pictures;
}

// Empty when the pictures are the same; otherwise where they differ: the number of
// differing pixels, their bounding box, and the first differing rows of both
// pictures around it with a line of '^' under each differing pixel.
inline std::string PictureDifference(const NPicture &expected, const NPicture &actual) {
  if (expected.size() != actual.size() ||
      (!expected.empty() && expected[0].size() != actual[0].size()))
    return "sizes differ: expected " + std::to_string(expected.empty() ? 0 : expected[0].size()) +
           " x " + std::to_string(expected.size()) + ", got " +
           std::to_string(actual.empty() ? 0 : actual[0].size()) + " x " +
           std::to_string(actual.size());
  int count = 0, x1 = INT32_MAX, x2 = -1, y1 = INT32_MAX, y2 = -1;
  for (size_t y = 0; y < expected.size(); ++y)
    for (size_t x = 0; x < expected[y].size(); ++x)
      if (expected[y][x] != actual[y][x]) {
        ++count;
        x1 = std::min(x1, int(x)), x2 = std::max(x2, int(x));
        y1 = std::min(y1, int(y)), y2 = std::max(y2, int(y));
      }
  if (count == 0) return "";
  std::string m = std::to_string(count) + " pixels differ in (" + std::to_string(x1) + ", " +
                  std::to_string(y1) + ")-(" + std::to_string(x2) + ", " + std::to_string(y2) +
                  "); columns from " + std::to_string(std::max(0, x1 - 2)) + ":\n";
  const size_t from = size_t(std::max(0, x1 - 2)), width = 72;
  int shown = 0;
  for (int y = y1; y <= y2 && shown < 8; ++y) {
    if (expected[y] == actual[y]) continue;
    ++shown;
    std::string marks;
    for (size_t x = from; x < std::min(expected[y].size(), from + width); ++x)
      marks += expected[y][x] == actual[y][x] ? ' ' : '^';
    const std::string label = "row " + std::to_string(y), pad(label.size(), ' ');
    m += label + " expected " + expected[y].substr(from, width) + "\n" + pad + "      got " +
         actual[y].substr(from, width) + "\n" + pad + "          " + marks + "\n";
  }
  return m;
}

// With ZIRPEL_WRITE_PICTURES naming a directory, the pictures a test took are added
// there to <file name>, so that a changed drawing can be looked at (and taken over).
inline void KeepTextPicture(const std::string &fileName, const std::string &name,
                            const NPicture &p) {
  const char *dir = std::getenv("ZIRPEL_WRITE_PICTURES");
  if (!dir) return;
  std::ofstream out(std::filesystem::path(dir) / fileName, std::ios::app);
  out << "picture " << name << "\n";
  for (const std::string &row : p) out << row << "\n";
  out << "\n";
}

// What a Present has to upload: the changed parts of the frame.
#include "platform/headless_platform.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One edit to an already shown frame and the exact rectangles, in order, that it must cause; an
// empty list means nothing to upload.
struct NChangeCase {
  const char *What;
  std::function<void(NPlatform &)> Change;
  std::vector<NFrameRect> Expected;
};

TEST(ShownFrame, APresentUploadsTheRunsOfChangedRowsAsWideAsTheirChanges) {
  // XOR with a nonzero value changes the pixel whatever it held, but a second put on the same
  // pixel would restore it.
  const auto put = [](NPlatform &p, int x, int y) { p.Framebuffer[y * FrameWidth + x] ^= 5; };
  const NFrameRect whole{0, 0, FrameWidth, FrameHeight};
  const NChangeCase cases[] = {
      {"nothing", [](NPlatform &) {}, {}},
      {"one pixel", [&](NPlatform &p) { put(p, 7, 3); }, {{7, 3, 1, 1}}},
      {"two pixels in a row",
       [&](NPlatform &p) {
         // The untouched pixels between the two are included: columns 7 to 20 give a width of 20 -
         // 7 + 1 = 14.
         put(p, 7, 3);
         put(p, 20, 3);
       },
       {{7, 3, 14, 1}}},
      {"the corners of a box",
       [&](NPlatform &p) {
         // Adjacent changed rows merge into one rectangle spanning their outermost columns, 30 to
         // 40, hence 11 by 3.
         put(p, 30, 10);
         put(p, 40, 11);
         put(p, 35, 12);
       },
       {{30, 10, 11, 3}}},
      {"two separate runs",
       [&](NPlatform &p) {
         put(p, 0, 0);
         put(p, 319, 199);
       },
       {{0, 0, 1, 1}, {319, 199, 1, 1}}},
      {"a full row at the bottom",
       [&](NPlatform &p) {
         for (int x = 0; x < FrameWidth; ++x) put(p, x, 199);
       },
       {{0, 199, FrameWidth, 1}}},
      {"a new palette", [](NPlatform &p) { p.Palette[3][0] ^= 1; }, {whole}},
  };
  for (const NChangeCase &c : cases) {
    NHeadlessPlatform p;
    for (int i = 0; i < FrameWidth * FrameHeight; ++i) p.Framebuffer[i] = uint8_t(i % 16);
    NShownFrame shown;
    EXPECT_EQ(shown.Changes(p), std::vector<NFrameRect>{whole}) << c.What << ": first frame";
    c.Change(p);
    EXPECT_EQ(shown.Changes(p), c.Expected) << c.What;
    // Changes also remembers the frame it compared, so the order of these calls matters.
    EXPECT_TRUE(shown.Changes(p).empty()) << c.What << ": shown already";
    shown.Forget();
    EXPECT_EQ(shown.Changes(p), std::vector<NFrameRect>{whole}) << c.What << ": forgotten";
  }
}

} // namespace

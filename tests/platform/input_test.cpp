// Mapping of keys, text and pointer positions to what the program expects.
#include "platform/platform.h"
#include "platform/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Table-driven checks of the conversions between what SDL and outside text deliver and what the
// program works with: key words, CP437 text, letterboxed pixel positions and queued mouse samples.
// They call the conversions directly, without a window or an event loop. The tests share no state,
// so their order does not matter, and a failed row does not stop the rows after it.
TEST(KeyMapping, ControlAndExtendedKeysGiveTheirKeyWords) {
  struct {
    SDL_Keycode Key;
    // Word holds a character code (13 for Return) or a scan code times 256 (72 * 256 for Up), and
    // 0 when the key gives no word. With KMOD_NUM the keypad's 8 gives 0, since the digit arrives
    // as text and would otherwise be typed twice.
    uint16_t Mod, Word;
  } cases[] = {
      {SDLK_RETURN, 0, 13},
      {SDLK_KP_ENTER, 0, 13},
      {SDLK_BACKSPACE, 0, 8},
      {SDLK_ESCAPE, 0, 27},
      {SDLK_TAB, 0, 9},
      {SDLK_HOME, 0, 71 * 256},
      {SDLK_UP, 0, 72 * 256},
      {SDLK_PAGEUP, 0, 73 * 256},
      {SDLK_LEFT, 0, 75 * 256},
      {SDLK_RIGHT, 0, 77 * 256},
      {SDLK_END, 0, 79 * 256},
      {SDLK_DOWN, 0, 80 * 256},
      {SDLK_PAGEDOWN, 0, 81 * 256},
      {SDLK_INSERT, 0, 82 * 256},
      {SDLK_DELETE, 0, 83 * 256},
      {SDLK_F1, 0, 59 * 256},
      {SDLK_F5, 0, 63 * 256},
      {SDLK_F10, 0, 68 * 256},
      {SDLK_F11, 0, 0},
      {SDLK_F12, 0, 0},
      {SDLK_KP_7, 0, 71 * 256},
      {SDLK_KP_8, 0, 72 * 256},
      {SDLK_KP_3, 0, 81 * 256},
      {SDLK_KP_0, 0, 82 * 256},
      {SDLK_KP_PERIOD, 0, 83 * 256},
      {SDLK_KP_8, KMOD_NUM, 0},
      {SDLK_KP_PERIOD, KMOD_NUM, 0},
      {SDLK_a, 0, 0},
      {SDLK_e, KMOD_LCTRL, 5}, // the extensions' switch
      {SDLK_e, KMOD_RCTRL, 5},
      {SDLK_e, KMOD_LCTRL | KMOD_LALT, 0},
      {SDLK_a, KMOD_LCTRL, 0},
      {SDLK_h, KMOD_LCTRL, 0}, // not a second Backspace
      {SDLK_SPACE, 0, 0},
      {SDLK_LSHIFT, 0, 0},
      // The keys of the keyboard operation.
      {SDLK_TAB, KMOD_LSHIFT, 15 * 256},
      {SDLK_APPLICATION, 0, 240 * 256},
      {SDLK_q, KMOD_LCTRL, 17},
      {SDLK_q, KMOD_RCTRL | KMOD_CAPS, 17},
      {SDLK_q, KMOD_LCTRL | KMOD_RALT, 0}, // AltGr+Q types (as text)
      {SDLK_q, 0, 0},
      {SDLK_w, KMOD_LCTRL, 0},
      {SDLK_F4, KMOD_LALT, 107 * 256},
      {SDLK_F4, 0, 62 * 256},
  };
  for (auto c : cases) EXPECT_EQ(KeyWordOf(c.Key, c.Mod), c.Word) << SDL_GetKeyName(c.Key);
}

TEST(TextMapping, Utf8TextBecomesCp437AndUnmappableCharactersAreDropped) {
  struct {
    // Literals are split where a letter that is also a hex digit follows an escape: "\xACa" would
    // be read as one escape.
    const char *Utf8;
    // A broken sequence costs its own bytes only, so the letters around it survive. The overlong
    // C0 A4 must vanish and not decode to "$" (0x24).
    std::string Cp437;
  } cases[] = {
      {"abc XYZ 09 ~", "abc XYZ 09 ~"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA9", "\x84\x94\x81\x82"}, // äöüé
      {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\x8E\x99\x9A\xE1"}, // ÄÖÜß
      {"\xE2\x82\xAC"
       "a\xF0\x9F\x98\x80"
       "b",
       "ab"},                                               // euro sign, emoji
      {"\xE2\x96\x91\xE2\x95\xAC\xC2\xA0", "\xB0\xCE\xFF"}, // box drawing, nbsp
      {"a\x80"
       "b\xC3"
       "c\xE2\x82",
       "abc"},                        // stray and cut bytes
      {"\xC0\xA4\xED\xA0\x80x", "x"}, // overlong, surrogate
  };
  for (auto c : cases) EXPECT_EQ(Utf8ToCp437(c.Utf8), c.Cp437) << c.Utf8;
}

TEST(TextMapping, EveryCp437CodeHasItsOwnUnicodeCharacter) {
  // The round trip fails if two codes share a character, because that character can lead back to
  // only one of them.
  for (int c = 0; c < 256; ++c) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(c))), c) << c;
  // The result -1 lies outside 0 to 255, so it cannot be taken for a code. U+0080 shows that a
  // code point is not simply passed on as the byte of the same value.
  for (char32_t none :
       {U'\u0080', U'\u20AC', U'\u25A1', U'\uFFFD', U'\U0001F600', char32_t(0x10FFFF)})
    EXPECT_EQ(UnicodeToCp437(none), -1) << uint32_t(none);
}

// The choice covers the whole string: one cut or malformed sequence makes all of it CP437, with
// its bytes unchanged. So "a\xC3" keeps the last byte that Utf8ToCp437 would drop.
TEST(TextMapping, OutsideTextIsUtf8WhenValidAndCp437Otherwise) {
  struct {
    std::string Bytes;
    bool Valid;
    // One "?" stands for a character, not for a byte: the three bytes E6 97 A5 give a single one.
    std::string Cp437; // with "?" for a character CP437 lacks
  } cases[] = {
      {"plain", true, "plain"},
      {"", true, ""},
      {"\xC3\x9C"
       "bung",
       true,
       "\x9A"
       "bung"},
      {"\xE6\x97\xA5", true, "?"},
      {"\xF0\x9F\x98\x80!", true, "?!"},
      {"\x9A"
       "bung",
       false,
       "\x9A"
       "bung"}, // written under DOS
      {"a\xC3", false, "a\xC3"},
      {"\xC0\xA4", false, "\xC0\xA4"},         // overlong
      {"\xED\xA0\x80", false, "\xED\xA0\x80"}, // surrogate
  };
  for (auto &c : cases) {
    EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid) << c.Bytes;
    EXPECT_EQ(ExternalToCp437(c.Bytes, '?'), c.Cp437) << c.Bytes;
  }
  EXPECT_EQ(ExternalToCp437("\xE6\x97\xA5x"), "x"); // dropped without a replacement
}

TEST(TextMapping, Cp437BecomesUtf8AndBack) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(char(c));
  const std::string utf8 = Cp437ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp437(utf8), all);
  // Fixed bytes are needed besides the round trip, which two tables wrong in the same way would
  // also pass.
  EXPECT_EQ(Cp437ToUtf8("\x81\xE1\xDB"), "\xC3\xBC\xC3\x9F\xE2\x96\x88"); // ü ß █
}

TEST(Letterbox, TheScreenIsScaledByTheLargestWholeFactorAndCentred) {
  struct {
    int W, H;
    // For 959 x 600 the width allows only factor 2, leaving (959 - 640) / 2 = 159 and (600 - 400)
    // / 2 = 100. The factor never falls below 1 here, so a window that is too small gets negative
    // offsets: (100 - 320) / 2 = -110.
    NLetterbox Box;
  } cases[] = {
      {960, 600, {0, 0, 3}},      {1000, 600, {20, 0, 3}}, {959, 600, {159, 100, 2}},
      {1920, 1080, {160, 40, 5}}, {320, 200, {0, 0, 1}},   {100, 50, {-110, -75, 1}},
  };
  for (auto c : cases) {
    NLetterbox b = FitFrame(c.W, c.H);
    EXPECT_EQ((std::tuple{b.X, b.Y, b.Scale}), (std::tuple{c.Box.X, c.Box.Y, c.Box.Scale}))
        << c.W << "x" << c.H;
  }
}

TEST(Letterbox, TheFirstWindowTakesTheLargestWholeFactorFittingThreeQuartersOfTheDesktop) {
  struct {
    // The tighter side decides: three quarters of 3840 x 2160 is 2880 x 1620, which holds 9 widths
    // but only 8 heights of 320 x 200. Even a 0 x 0 desktop gives 1.
    int W, H, Scale;
  } cases[] = {
      {1024, 768, 2},  {1280, 1024, 3}, {1280, 800, 3}, {1920, 1080, 4}, {2560, 1440, 5},
      {3840, 2160, 8}, {640, 480, 1},   {320, 200, 1},  {0, 0, 1},       {5120, 800, 3},
  };
  for (auto c : cases) EXPECT_EQ(StartScale(c.W, c.H), c.Scale) << c.W << "x" << c.H;
}

TEST(Letterbox, OutputPixelsMapToScreenPixelsAndBack) {
  NLetterbox box = FitFrame(1000, 600); // x from 20, scale 3
  struct {
    // Border positions come out unclamped, beyond the screen's range. Column 19 must give -1, so
    // the division rounds down; rounding towards zero would turn -1 / 3 into column 0.
    int X, Y, SX, SY;
  } cases[] = {{20, 0, 0, 0},  {22, 2, 0, 0},        {23, 3, 1, 1},
               {19, 0, -1, 0}, {979, 599, 319, 199}, {980, 600, 320, 200}};
  for (auto c : cases) {
    int sx, sy;
    OutputToScreen(box, c.X, c.Y, sx, sy);
    EXPECT_EQ((std::pair{sx, sy}), (std::pair{c.SX, c.SY})) << c.X << "," << c.Y;
  }
  for (int scale : {1, 2, 3, 5})
    for (int sx : {0, 1, 160, 319}) {
      // The extra 7 and 3 pixels are too few for a larger factor, but give uneven borders.
      NLetterbox b = FitFrame(FrameWidth * scale + 7, FrameHeight * scale + 3);
      int x, y, bx, by;
      ScreenToOutput(b, sx, 199 - sx % 200, x, y);
      OutputToScreen(b, x, y, bx, by);
      EXPECT_EQ((std::pair{bx, by}), (std::pair{sx, 199 - sx % 200})) << scale;
    }
}

TEST(MouseQueue, EveryButtonTransitionIsKeptWithItsPosition) {
  NMouseQueue q;
  q.Move(10, 20);
  q.SetButtons(PlatLeftButton);
  q.Move(30, 40);
  q.SetButtons(PlatLeftButton); // no change: nothing queued
  q.SetButtons(PlatLeftButton | PlatRightButton);
  q.SetButtons(PlatRightButton);
  q.Move(50, 60);
  q.SetButtons(0);
  q.Move(70, 80);
  struct {
    int16_t X, Y;
    // Bit mask: 1 is left, 2 is right, 3 both.
    uint8_t B;
  } expected[] = {{10, 20, 1}, {30, 40, 3}, {30, 40, 2}, {50, 60, 0}, {70, 80, 0}, {70, 80, 0}};
  for (auto e : expected) {
    // The first four samples are the queued transitions, each with the position at its time; after
    // them Next repeats the current state.
    NMouseSample s = q.Next();
    EXPECT_EQ((std::tuple{s.X, s.Y, s.Buttons}), (std::tuple{e.X, e.Y, e.B}));
  }
  EXPECT_FALSE(q.Pending());
}

} // namespace

// Keys of the browser backend: the same key words as the desktop gives.
#include "platform/web_input.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(BrowserKeys, GiveTheDesktopsKeyWords) {
  constexpr bool N = false, Y = true;
  struct {
    std::string_view Key;
    bool Ctrl, Alt, Meta;
    uint16_t Word;
  } cases[] = {
      {"Enter", N, N, N, 13},
      {"Backspace", N, N, N, 8},
      {"Escape", N, N, N, 27},
      {"Tab", N, N, N, 9},
      {"Home", N, N, N, 71 * 256},
      {"ArrowUp", N, N, N, 72 * 256},
      {"PageUp", N, N, N, 73 * 256},
      {"ArrowLeft", N, N, N, 75 * 256},
      {"ArrowRight", N, N, N, 77 * 256},
      {"End", N, N, N, 79 * 256},
      {"ArrowDown", N, N, N, 80 * 256},
      {"PageDown", N, N, N, 81 * 256},
      {"Insert", N, N, N, 82 * 256},
      {"Delete", N, N, N, 83 * 256},
      {"F1", N, N, N, 59 * 256},
      {"F10", N, N, N, 68 * 256},
      {"ContextMenu", N, N, N, 240 * 256}, // the Menu key
      {"F11", N, N, N, 0},                 // full screen, the page's
      {"F12", N, N, N, 0},
      {"Enter", N, Y, N, 0}, // Alt+Enter: full screen
      {"Shift", N, N, N, 0},
      {"Dead", N, N, N, 0},
      {"Unidentified", N, N, N, 0},
      {"a", N, N, N, 'a'},
      {"Z", N, N, N, 'Z'},
      {" ", N, N, N, ' '},
      {"7", N, N, N, '7'},              // the keypad with Num Lock on
      {"\xC3\xA4", N, N, N, 132},       // ä
      {"\xC3\x9C", N, N, N, 154},       // Ü
      {"\xC3\x9F", N, N, N, 225},       // ß
      {"\xE2\x82\xAC", N, N, N, 0},     // € has no CP437 form
      {"\xF0\x9F\x98\x80", N, N, N, 0}, // nor has an emoji
      {"@", Y, Y, N, '@'},              // AltGr
      {"c", Y, N, N, 0},                // shortcuts stay the browser's
      {"r", N, N, Y, 0},
      {"f", N, Y, N, 0},
      {"ab", N, N, N, 0}, // a key value of several characters is no text
      {"\xC3", N, N, N, 0},
      {"q", Y, N, N, 0}, // Ctrl+Q stays the browser's
      // So do the named keys with a shortcut modifier: reload, back, tab switching.
      {"F5", Y, N, N, 0},
      {"ArrowLeft", N, Y, N, 0},
      {"ArrowRight", N, N, Y, 0},
      {"Tab", Y, N, N, 0},
      {"PageDown", Y, N, N, 0},
      {"Escape", N, N, Y, 0},
      {"ArrowUp", Y, Y, N, 72 * 256}, // with AltGr held, still the program's
  };
  for (const auto &c : cases)
    EXPECT_EQ(BrowserKeyWord(c.Key, c.Ctrl, c.Alt, c.Meta), c.Word) << c.Key;
  // Shift changes only Tab.
  EXPECT_EQ(BrowserKeyWord("Tab", N, N, N, Y), 15 * 256);
  EXPECT_EQ(BrowserKeyWord("F10", N, N, N, Y), 68 * 256);
  EXPECT_EQ(BrowserKeyWord("A", N, N, N, Y), 'A');
}

// The learner's key in the browser: the key's place (its code) as the USB HID
// usage the desktop names it by.
TEST(BrowserKeys, CodesGiveTheKeysUsbUsages) {
  const struct {
    std::string_view Code;
    uint16_t Usage;
  } cases[] = {
      {"KeyA", 4},
      {"KeyZ", 29},
      {"Digit1", 30},
      {"Digit9", 38},
      {"Digit0", 39},
      {"Enter", 40},
      {"Escape", 41},
      {"Space", 44},
      {"Slash", 56},
      {"F1", 58},
      {"F12", 69},
      {"F13", 104},
      {"F24", 115},
      {"ArrowUp", 82},
      {"Numpad1", 89},
      {"Numpad0", 98},
      {"NumpadEnter", 88},
      {"IntlBackslash", 100},
      {"ControlLeft", 224},
      {"ShiftLeft", 225},
      {"AltLeft", 226},
      {"ControlRight", 228},
      {"AltRight", 230},
      {"MetaRight", 231},
      // No usage: unknown, malformed or out of range.
      {"", 0},
      {"Key", 0},
      {"KeyAA", 0},
      {"Keya", 0},
      {"Digit", 0},
      {"Digit10", 0},
      {"F0", 0},
      {"F25", 0},
      {"Fn", 0},
      {"Numpad", 0},
      {"Unidentified", 0},
      {"space", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(BrowserCodeUsage(c.Code), c.Usage) << c.Code;
  // They agree with the names platform.h gives the keys that paddles use.
  EXPECT_EQ(BrowserCodeUsage("ControlLeft"), HidLeftCtrl);
  EXPECT_EQ(BrowserCodeUsage("ControlRight"), HidRightCtrl);
  EXPECT_EQ(BrowserCodeUsage("Space"), HidSpace);
}

// A modifier that only the learner's key holds (a paddle on a Ctrl key) makes no
// shortcut of the keys pressed meanwhile; held by another key, or by none the page
// saw, it does.
TEST(BrowserKeys, AModifierHeldOnlyByAWatchedKeyModifiesNothing) {
  constexpr uint8_t LeftCtrl = 1, LeftShift = 2, RightCtrl = 16, RightAlt = 64;
  const struct {
    bool Held;
    int Kind;
    uint8_t HeldKeys, Watched;
    bool Counts;
  } cases[] = {
      {false, 0, 0, 0, false},
      {true, 0, 0, 0, true},                             // held before the page saw it
      {true, 0, LeftCtrl, 0, true},                      // an ordinary Ctrl
      {true, 0, LeftCtrl, LeftCtrl, false},              // the paddle alone
      {true, 0, LeftCtrl | RightCtrl, LeftCtrl, true},   // the paddle and the other Ctrl
      {true, 0, RightCtrl, LeftCtrl | RightCtrl, false}, // both paddles watched
      {true, 0, LeftCtrl, RightCtrl, true},              // the other side is watched
      {true, 1, LeftShift | LeftCtrl, LeftCtrl, true},   // Shift is not Ctrl
      {true, 2, RightAlt | LeftCtrl, RightAlt, false},   // AltGr as a key
      {false, 0, LeftCtrl, 0, false},                    // the event says none is held
  };
  for (const auto &c : cases)
    EXPECT_EQ(ModifierCounts(c.Held, c.Kind, c.HeldKeys, c.Watched), c.Counts)
        << c.Kind << " " << int(c.HeldKeys) << " " << int(c.Watched);
}

} // namespace

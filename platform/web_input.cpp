#include "platform/web_input.h"

#include "platform/platform.h"

#include <string>
#include <utility>

namespace {
struct NNamedKey {
  std::string_view Name;
  uint16_t Word;
};
constexpr uint16_t Ext(int scan) {
  return static_cast<uint16_t>(256 * scan);
}
constexpr NNamedKey NamedKeys[] = {
    {"Enter", 13},           {"Backspace", 8},     {"Escape", 27},         {"Tab", 9},
    {"Home", Ext(71)},       {"ArrowUp", Ext(72)}, {"PageUp", Ext(73)},    {"ArrowLeft", Ext(75)},
    {"ArrowRight", Ext(77)}, {"End", Ext(79)},     {"ArrowDown", Ext(80)}, {"PageDown", Ext(81)},
    {"Insert", Ext(82)},     {"Delete", Ext(83)},  {"F1", Ext(59)},        {"F2", Ext(60)},
    {"F3", Ext(61)},         {"F4", Ext(62)},      {"F5", Ext(63)},        {"F6", Ext(64)},
    {"F7", Ext(65)},         {"F8", Ext(66)},      {"F9", Ext(67)},        {"F10", Ext(68)},
    {"ContextMenu", kbMenu},
};

struct NCodeUsage {
  std::string_view Code;
  uint16_t Usage;
};
// The codes that are not a letter, a digit or a function key, with their usages.
constexpr NCodeUsage CodeUsages[] = {
    {"Enter", 40},
    {"Escape", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"Minus", 45},
    {"Equal", 46},
    {"BracketLeft", 47},
    {"BracketRight", 48},
    {"Backslash", 49},
    {"Semicolon", 51},
    {"Quote", 52},
    {"Backquote", 53},
    {"Comma", 54},
    {"Period", 55},
    {"Slash", 56},
    {"CapsLock", 57},
    {"PrintScreen", 70},
    {"ScrollLock", 71},
    {"Pause", 72},
    {"Insert", 73},
    {"Home", 74},
    {"PageUp", 75},
    {"Delete", 76},
    {"End", 77},
    {"PageDown", 78},
    {"ArrowRight", 79},
    {"ArrowLeft", 80},
    {"ArrowDown", 81},
    {"ArrowUp", 82},
    {"NumLock", 83},
    {"NumpadDivide", 84},
    {"NumpadMultiply", 85},
    {"NumpadSubtract", 86},
    {"NumpadAdd", 87},
    {"NumpadEnter", 88},
    {"NumpadDecimal", 99},
    {"IntlBackslash", 100},
    {"ContextMenu", 101},
    {"NumpadEqual", 103},
    {"IntlRo", 135},
    {"IntlYen", 137},
    {"ControlLeft", 224},
    {"ShiftLeft", 225},
    {"AltLeft", 226},
    {"MetaLeft", 227},
    {"ControlRight", 228},
    {"ShiftRight", 229},
    {"AltRight", 230},
    {"MetaRight", 231},
};

// The number that follows prefix in code (a digit or two), -1 when it is not so.
int Numbered(std::string_view code, std::string_view prefix) {
  if (code.substr(0, prefix.size()) != prefix) return -1;
  code.remove_prefix(prefix.size());
  if (code.empty() || code.size() > 2) return -1;
  int n = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Length in bytes of the UTF-8 sequence that begins with lead, 0 when it is no lead byte.
size_t SequenceLength(uint8_t lead) {
  return lead < 0x80             ? 1
         : (lead & 0xE0) == 0xC0 ? 2
         : (lead & 0xF0) == 0xE0 ? 3
         : (lead & 0xF8) == 0xF0 ? 4
                                 : 0;
}
} // namespace

uint16_t BrowserKeyWord(std::string_view key, bool ctrl, bool alt, bool meta, bool shift) {
  // Ctrl, Alt or Meta held make a key the browser's shortcut (Ctrl+F5, Alt+Left,
  // Ctrl+Tab, Alt+Enter ...); Ctrl with Alt is AltGr, which types.
  const bool altGr = ctrl && alt;
  const bool shortcut = meta || ((ctrl || alt) && !altGr);
  for (const NNamedKey &k : NamedKeys)
    if (k.Name == key) {
      if (shortcut) return 0;
      return k.Word == kbTab && shift ? kbShiftTab : k.Word;
    }
  // One character: text, unless a shortcut modifier is held.
  if (key.empty() || SequenceLength(static_cast<uint8_t>(key[0])) != key.size()) return 0;
  if (shortcut) return 0;
  std::string cp = Utf8ToCp437(key);
  if (cp.size() != 1 || static_cast<uint8_t>(cp[0]) < 32) return 0;
  return static_cast<uint8_t>(cp[0]);
}

bool ModifierCounts(bool held, int kind, uint8_t heldKeys, uint8_t watchedKeys) {
  const int sides = (1 << kind) | (1 << (kind + 4)); // the left and the right key
  if (!held || !(heldKeys & sides)) return held;
  return (heldKeys & sides & ~watchedKeys) != 0;
}

uint16_t BrowserCodeUsage(std::string_view code) {
  // KeyA ... KeyZ: 4 ... 29.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<uint16_t>(4 + code[3] - 'A');
  // Digit1 ... Digit9, Digit0: 30 ... 39; the keypad's Numpad1 ... Numpad0: 89 ... 98.
  for (const auto &[prefix, first] :
       {std::pair<std::string_view, int>{"Digit", 30}, {"Numpad", 89}})
    if (const int n = Numbered(code, prefix); n >= 0 && n <= 9 && code.size() == prefix.size() + 1)
      return static_cast<uint16_t>(first + (n + 9) % 10);
  // F1 ... F12: 58 ... 69, F13 ... F24: 104 ... 115.
  if (const int n = Numbered(code, "F"); n >= 1 && n <= 24)
    return static_cast<uint16_t>(n <= 12 ? 57 + n : 91 + n);
  for (const NCodeUsage &c : CodeUsages)
    if (c.Code == code) return c.Usage;
  return 0;
}

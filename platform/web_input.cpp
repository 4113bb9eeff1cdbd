#include "platform/web_input.h"

#include "platform/platform.h"

#include <string>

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

#include "gui/numberfield.h"

#include "gui/menu.h"
#include "platform/platform.h"

#include <algorithm>

namespace {

constexpr uint8_t DigitLimit = 5;

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  return d < base ? d : -1;
}

// Reads text as a whole number: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, nothing after them. Values far beyond the
// 16-bit range are saturated. False when the text is no number.
bool ParseNumber(const std::string &text, int32_t &value) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return false;
  // Far beyond any bound, so saturating here keeps every comparison right.
  constexpr int32_t Limit = 1 << 20;
  int32_t n = 0;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0) return false;
    n = std::min(Limit, n * base + d);
  }
  value = negative ? -n : n;
  return true;
}

} // namespace

NNumberField::NNumberField(const NRect &bounds, int16_t value, int16_t min, int16_t max,
                           int16_t listStart, int16_t listStep, int16_t listCount, uint16_t command)
    : NInputLine(bounds, DigitLimit, &DigitText, true, command), MinValue(min), MaxValue(max),
      ListStart(listStart), ListStep(listStep), ListCount(listCount), InitialValue(value),
      DigitText(std::to_string(value)) {}

int16_t NNumberField::Value() {
  int32_t n;
  int16_t result = ParseNumber(DigitText, n) ? int16_t(std::clamp<int32_t>(n, MinValue, MaxValue))
                                             : InitialValue;
  DigitText = std::to_string(result);
  return result;
}

NMenuItem *NNumberField::PresetList() const {
  NMenuItem *first = nullptr;
  for (int i = ListCount; i >= 0; --i) {
    int16_t v = int16_t(ListStart + i * ListStep);
    first = NewMenuItem(std::to_string(v), uint16_t(v), first);
  }
  return first;
}

void NNumberField::TakePreset(uint16_t chosen) {
  int16_t r = int16_t(chosen);
  if (r > 0) DigitText = std::to_string(r);
  if (Owner) Owner->HandleEvent(evNotify, Command);
}

void NNumberField::RightClick() {
  TakePreset(PopupMenu(PresetList()));
}

bool NNumberField::KeyAction(uint16_t key) {
  if (key != kbMenu && key != kbF4) return false;
  TakePreset(PopupMenuByKeys(PresetList(), AbsoluteX(), int16_t(AbsoluteY() + Bounds.Height())));
  return true;
}

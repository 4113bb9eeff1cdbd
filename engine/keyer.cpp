#include "engine/keyer.h"

#include <algorithm>

#include "engine/morse.h"
#include "engine/settings.h"
#include "platform/platform.h"

uint32_t UnitMicros = 0;
uint8_t KeyChar = ' ';
uint8_t KeyBit = KeyIdle;
uint32_t IdleUnits = 0;
std::string SendString;
uint8_t SendPos = 0;
const char *SendText = "";
uint16_t SentCount = 0;
uint16_t ExtraCharUnits = 0, ExtraWordUnits = 0;

uint32_t PauseUnits() {
  const uint32_t pause = static_cast<uint32_t>(std::max<int16_t>(CharPause, 0));
  return pause + (KeyChar == ' ' ? ExtraWordUnits : ExtraCharUnits);
}

uint32_t UnitMicrosFor(const std::string &scale, int tempo, int pause) {
  int64_t count = 0;
  for (char c : scale)
    if (c != ' ') ++count;
  count = std::max<int64_t>(1, count);
  const int64_t units = std::max<int64_t>(1, TextUnits(scale, pause));
  // Only a damaged statistics file can bring a speed outside the dialogs' range; the
  // nearest valid speed keeps the division defined and the unit positive.
  const int64_t bounded = std::clamp<int64_t>(tempo, MinTempo, MaxTempo);
  return static_cast<uint32_t>(std::max<int64_t>(1, count * 60000000 / bounded / units));
}

void PrepareTiming() {
  std::string out;
  for (char c : TestText) {
    const uint8_t n = NormalizeChar(static_cast<uint8_t>(c));
    if (n != 255) out += static_cast<char>(n);
  }
  UnitMicros = UnitMicrosFor(out, Tempo, CharPause);
  TestText = out;
}

void StartChar(uint8_t c) {
  KeyChar = c;
  KeyBit = 0;
  IdleUnits = 0;
}

void KeyTick() {
  if (KeyBit == KeyIdle) {
    ++IdleUnits;
    return;
  }
  const MorseCode code = MorseTable[KeyChar];
  // A code has at most 20 bits, so KeyBit stays far below the width of the shift.
  if (Platform) {
    if (code >> KeyBit & 1)
      Platform->ToneOn(static_cast<uint16_t>(std::max<int16_t>(TonePitch, 0)));
    else
      Platform->ToneOff();
  }
  KeyBit = (code >> KeyBit) != 0 ? KeyBit + 1 : KeyIdle;
}

void SetSendString(const std::string &s) {
  SendString = s.substr(0, 255);
  SendPos = 0;
  IdleUnits = PauseUnits();
}

// The pause after a character has run out: the next one may start.
static bool PauseOver() {
  return IdleUnits >= PauseUnits();
}

void StringTick() {
  if (PauseOver() && SendPos < SendString.size()) {
    uint8_t c;
    do {
      ++SendPos;
      c = NormalizeChar(static_cast<uint8_t>(SendString[SendPos - 1]));
    } while ((c == 255 || c == 0) && SendPos < SendString.size());
    if (c != 255 && c != 0) StartChar(c);
  }
  KeyTick();
}

void SetSendText(const char *p) {
  SendText = p ? p : "";
  IdleUnits = PauseUnits();
  SentCount = 0;
}

uint8_t NextTextChar() {
  while (*SendText != '\0') {
    const uint8_t c = NormalizeChar(static_cast<uint8_t>(*SendText++));
    if (c != 255) return c;
  }
  return 0;
}

void TextTick() {
  if (PauseOver()) {
    const uint8_t c = NextTextChar();
    if (c != 0) {
      // Saturates: a text of more characters never makes the count wrap round.
      if (MorseTable[c] != 0 && SentCount < UINT16_MAX) ++SentCount;
      StartChar(c);
    }
  }
  KeyTick();
}

void StartUnitWait(volatile uint8_t &flag) {
  flag = 0;
  if (Platform) Platform->StartInterval(UnitMicros, &flag);
}

#include "sending/sendrun.h"

#include "platform/platform.h"

#include <algorithm>

size_t CharsOf(const std::string &text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
}

NSendRun::NSendRun(const NSendSettings &settings, std::string shown, int64_t unitMicros,
                   int64_t hintUnitMicros, uint16_t sidetoneHz)
    : ShownText(std::move(shown)), ShownChars(CharsOf(ShownText)), UnitMicros(unitMicros),
      SidetoneHz(sidetoneHz), Input(settings.Keying, settings.Swapped, unitMicros),
      Decoder(hintUnitMicros) {}

void NSendRun::Contact(int64_t micros, int contact, bool closed) {
  Input.Contact(std::max(micros, Now), contact ? NContact::B : NContact::A, closed);
}

bool NSendRun::Advance(int64_t now) {
  Now = std::max(now, Now);
  Input.Advance(Now);
  const size_t before = Decoder.Text().size();
  for (const NKeyEdge &edge : Input.Take()) {
    if (SidetoneHz)
      Platform->Sidetone(uint64_t(edge.Micros), edge.Down ? SidetoneHz : 0, uint32_t(UnitMicros));
    Decoder.Key(edge.Micros, edge.Down);
    KeyDown = edge.Down;
    LastEdge = edge.Micros;
  }
  if (!KeyDown) Decoder.Advance(Now);
  // The word is over once the decoder has closed it: its text then ends in a blank,
  // or (at the very end) the silence has lasted a word gap at the sender's speed.
  const std::string &text = Decoder.Text();
  if (ShownChars && !KeyDown && CharsOf(text) >= ShownChars) {
    const int64_t unit = Decoder.UnitMicros() ? Decoder.UnitMicros() : UnitMicros;
    Sent = (!text.empty() && text.back() == ' ') || Now - LastEdge >= 7 * unit;
  }
  return text.size() != before;
}

void NSendRun::Close(int64_t now) {
  Advance(now);
  if (KeyDown) {
    if (SidetoneHz) Platform->Sidetone(uint64_t(Now), 0, uint32_t(UnitMicros));
    Decoder.Key(Now, false);
    KeyDown = false;
    LastEdge = Now;
  }
  // Long enough a silence for any speed to end the character and the word.
  const int64_t unit = std::max(Decoder.UnitMicros(), UnitMicros);
  Decoder.Advance(Now + 20 * unit);
}

bool NSendRun::Done() const {
  return Sent;
}

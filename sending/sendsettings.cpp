/*
 * Turns the settings into a byte record and back, keeps that record in the side file, and names
 * keys for display. Encoding and decoding go through the fields in the same fixed order with
 * nothing marking them, so a change to one side needs the same change to the other. Decoding
 * starts from the defaults and overwrites only what it can read and accept.
 */
#include "sending/sendsettings.h"

#include "stats/sidefile.h"
#include "support/catalogue.h"

namespace {
constexpr uint8_t SwappedFlag = 1, SidetoneFlag = 2;
constexpr uint16_t HidA = 4, HidZ = 29, Hid1 = 30, Hid0 = 39, HidEnter = 40, HidTab = 43;

void Put16(std::string &out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
// Text beyond 65535 bytes is cut, so that the 16-bit length agrees with the bytes that follow it.
void PutText(std::string &out, const std::string &text) {
  const std::string_view kept = std::string_view(text).substr(0, 0xFFFF);
  Put16(out, static_cast<uint16_t>(kept.size()));
  out += kept;
}

// Reads the record front to back; a read past its end fails and leaves the field.
struct NReader {
  std::string_view Rest;
  bool Byte(uint8_t &v) {
    if (Rest.empty()) return false;
    v = static_cast<uint8_t>(Rest[0]);
    Rest.remove_prefix(1);
    return true;
  }
  // The size is checked first, so a single byte left over is not used up by a failed read. The
  // bytes 0x2C 0x01 give 0x012C = 300.
  bool Word(uint16_t &v) {
    uint8_t lo, hi;
    if (Rest.size() < 2 || !Byte(lo) || !Byte(hi)) return false;
    v = static_cast<uint16_t>(lo | hi << 8);
    return true;
  }
  bool Text(std::string &v) {
    uint16_t n;
    if (!Word(n) || Rest.size() < n) return false;
    v = std::string(Rest.substr(0, n));
    Rest.remove_prefix(n);
    return true;
  }
};
} // namespace

std::string EncodeSendSettings(const NSendSettings &s) {
  std::string out;
  out += static_cast<char>(s.Exercise);
  out += static_cast<char>(s.Keying);
  out += static_cast<char>(s.Input);
  out += static_cast<char>((s.Swapped ? SwappedFlag : 0) | (s.Sidetone ? SidetoneFlag : 0));
  Put16(out, s.Keys[0]);
  Put16(out, s.Keys[1]);
  Put16(out, static_cast<uint16_t>(s.Wpm));
  Put16(out, static_cast<uint16_t>(s.Count));
  PutText(out, s.SerialDevice);
  PutText(out, s.TextFile);
  return out;
}

NSendSettings DecodeSendSettings(std::string_view record) {
  NSendSettings s;
  NReader in{record};
  uint8_t b;
  uint16_t w;
  // The read stands before the range check: a value out of range is still consumed, and the next
  // field is read from its proper place.
  if (in.Byte(b) && b <= uint8_t(NSendExercise::TextFile)) s.Exercise = NSendExercise(b);
  if (in.Byte(b) && b <= uint8_t(NSendKeying::Bug)) s.Keying = NSendKeying(b);
  if (in.Byte(b) && b <= uint8_t(NSendInputKind::Serial)) s.Input = NSendInputKind(b);
  if (in.Byte(b)) {
    s.Swapped = b & SwappedFlag;
    s.Sidetone = b & SidetoneFlag;
  }
  // A stored 0 stands for no key and leaves the default.
  for (uint16_t &key : s.Keys)
    if (in.Word(w) && w) key = w;
  // Taken as signed, 0xFFFF is -1 and fails the lower limit instead of passing as a huge speed.
  if (in.Word(w) && int16_t(w) >= MinSendWpm && int16_t(w) <= MaxSendWpm) s.Wpm = int16_t(w);
  if (in.Word(w) && int16_t(w) >= MinSendCount && int16_t(w) <= MaxSendCount) s.Count = int16_t(w);
  in.Text(s.SerialDevice);
  in.Text(s.TextFile);
  return s;
}

NSendSettings LoadSendSettings() {
  const std::string *record = FindSideRecord(SendSettingsTag);
  return record ? DecodeSendSettings(*record) : NSendSettings{};
}

void KeepSendSettings(const NSendSettings &settings) {
  PutSideRecord(SendSettingsTag, EncodeSendSettings(settings));
}

std::string KeyName(uint16_t hid) {
  switch (hid) {
  case HidLeftCtrl: return Tr("Strg links");
  case HidRightCtrl: return Tr("Strg rechts");
  case HidLeftShift: return Tr("Umschalt links");
  case HidRightShift: return Tr("Umschalt rechts");
  case HidLeftAlt: return Tr("Alt");
  case HidRightAlt: return Tr("Alt Gr");
  case HidSpace: return Tr("Leertaste");
  case HidEnter: return Tr("Eingabetaste");
  case HidTab: return Tr("Tabulator");
  default: break;
  }
  if (hid >= HidA && hid <= HidZ) return std::string(1, char('A' + hid - HidA));
  // The digit usages run from 1 to 9 and then 0: 31 gives '2', while 39 has to be picked out as
  // '0'.
  if (hid >= Hid1 && hid <= Hid0) return std::string(1, hid == Hid0 ? '0' : char('1' + hid - Hid1));
  return Tr("Taste %s", {std::to_string(hid)});
}

/*
 * Turns the user's band settings into bytes and back, and into the conditions for the tone stream.
 * Encoding and decoding share one fixed byte layout and must be changed together.
 * BandConditionsFor copies the settings, converts units and, when QRM is on, has RandomGroupKeying
 * lay out the second station's signal from the seed.
 */
#include "engine/bandsettings.h"

#include "engine/morse.h"

#include <algorithm>
#include <random>

namespace {
int Clamped(int v, int lo, int hi) {
  return std::clamp(v, lo, hi);
}
} // namespace

std::string EncodeBandSettings(const NBandSettings &s) {
  std::string b(12, '\0');
  b[0] = static_cast<char>((s.Sine ? 1 : 0) | (s.Noise ? 2 : 0) | (s.Qsb ? 4 : 0) |
                           (s.Qrm ? 8 : 0) | (s.Qrn ? 16 : 0));
  b[1] = static_cast<char>(s.EdgeMs);
  b[2] = static_cast<char>(s.SnrDb);
  b[3] = static_cast<char>(s.QsbSeconds);
  b[4] = static_cast<char>(s.QsbDepthDb);
  // Low byte first: 900 is stored as 0x84 and 0x03.
  b[5] = static_cast<char>(s.QrmHz & 0xff);
  b[6] = static_cast<char>(s.QrmHz >> 8);
  b[7] = static_cast<char>(s.QrmWpm);
  b[8] = static_cast<char>(s.QrmLevelDb);
  b[9] = static_cast<char>(s.QrnPerMinute);
  return b;
}

NBandSettings DecodeBandSettings(std::string_view bytes) {
  NBandSettings s;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  // Levels in dB can be negative: -10 is stored as 0xF6, which read unsigned would be 246 and be
  // clamped to MaxSnrDb.
  auto sbyte = [&](size_t i) { return static_cast<int8_t>(bytes[i]); };
  const size_t n = bytes.size();
  if (n > 0) {
    uint8_t f = byte(0);
    s.Sine = f & 1;
    s.Noise = f & 2;
    s.Qsb = f & 4;
    s.Qrm = f & 8;
    s.Qrn = f & 16;
  }
  if (n > 1) s.EdgeMs = uint8_t(Clamped(byte(1), MinEdgeMicros / 1000, MaxEdgeMicros / 1000));
  if (n > 2) s.SnrDb = int8_t(Clamped(sbyte(2), MinSnrDb, MaxSnrDb));
  if (n > 3) s.QsbSeconds = uint8_t(Clamped(byte(3), MinQsbSeconds, MaxQsbSeconds));
  if (n > 4) s.QsbDepthDb = uint8_t(Clamped(byte(4), MinQsbDepthDb, MaxQsbDepthDb));
  // Needs both bytes, so a record cut after the low one keeps the default pitch.
  if (n > 6) s.QrmHz = uint16_t(Clamped(byte(5) | byte(6) << 8, MinQrmHz, MaxQrmHz));
  if (n > 7) s.QrmWpm = uint8_t(Clamped(byte(7), MinQrmWpm, MaxQrmWpm));
  if (n > 8) s.QrmLevelDb = int8_t(Clamped(sbyte(8), MinQrmLevelDb, MaxQrmLevelDb));
  if (n > 9) s.QrnPerMinute = uint8_t(Clamped(byte(9), MinQrnPerMinute, MaxQrnPerMinute));
  return s;
}

NQrmKeying RandomGroupKeying(uint64_t seed) {
  NQrmKeying k;
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> letter('a', 'z');
  size_t unit = 0;
  for (;;) {
    // One group of five letters and the gap after it, if it fits whole.
    std::string group;
    // The group "paris" has 31 units of code, five gaps of 3 and these 4, which makes 50.
    size_t units = 4; // the group's gap of 7 beyond the character gap of 3
    for (int i = 0; i < 5; ++i) {
      group += static_cast<char>(letter(random));
      MorseCode code = MorseTable[static_cast<uint8_t>(group.back())];
      for (MorseCode c = code; c != 0; c >>= 1) ++units;
      units += 3;
    }
    // The whole group is measured before any bit is set, so no group is broken off and no unit
    // beyond MaxUnits is set.
    if (unit + units > NQrmKeying::MaxUnits) break;
    for (char ch : group) {
      MorseCode code = MorseTable[static_cast<uint8_t>(ch)];
      // Codes are read from the lowest bit up, one bit per unit; silent units only move the
      // position on.
      for (MorseCode c = code; c != 0; c >>= 1, ++unit)
        if (c & 1) k.Set(unit);
      unit += 3;
    }
    // The last letter already added 3, so this makes the gap between groups 7.
    unit += 4;
  }
  k.Units = static_cast<uint16_t>(unit);
  return k;
}

// Edge times go from milliseconds to microseconds, so 5 becomes 5000. The second station's unit is
// 1200000 divided by its speed: 18 wpm gives 66666 microseconds. Its keying is built only when QRM
// is on, and the seed is passed on in either case.
NBandConditions BandConditionsFor(const NBandSettings &s, uint16_t wantedHz, uint64_t seed) {
  NBandConditions c;
  c.Shape = s.Sine ? NToneShape::Sine : NToneShape::Square;
  c.EdgeMicros = s.EdgeMs * 1000u;
  c.WantedHz = wantedHz;
  c.Noise = s.Noise;
  c.SnrDb = s.SnrDb;
  c.Qsb = s.Qsb;
  c.QsbSeconds = s.QsbSeconds;
  c.QsbDepthDb = s.QsbDepthDb;
  c.Qrm = s.Qrm;
  c.QrmHz = s.QrmHz;
  // "PARIS " is 50 units: a word per minute is 50 units per minute.
  c.QrmUnitMicros = 1200000u / std::max<unsigned>(s.QrmWpm, 1);
  c.QrmLevelDb = s.QrmLevelDb;
  if (s.Qrm) c.QrmKeying = RandomGroupKeying(seed);
  c.Qrn = s.Qrn;
  c.QrnPerMinute = s.QrnPerMinute;
  c.Seed = seed;
  return c;
}

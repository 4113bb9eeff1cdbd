// The band conditions and tone shape as the user sets them (the settings tab of
// the extensions), their side-file record, and the conditions the tone stream
// mixes in for them.
#pragma once

#include "platform/bands.h"

#include <cstdint>
#include <string>
#include <string_view>

struct NBandSettings {
  bool Sine = false; // the tone's shape: the square wave unless this is set
  uint8_t EdgeMs = 5;
  bool Noise = false;
  int8_t SnrDb = 10;
  bool Qsb = false;
  uint8_t QsbSeconds = 8, QsbDepthDb = 12;
  bool Qrm = false;
  uint16_t QrmHz = 900;
  uint8_t QrmWpm = 18;
  int8_t QrmLevelDb = -6;
  bool Qrn = false;
  uint8_t QrnPerMinute = 10;
  bool operator==(const NBandSettings &) const = default;
};

// Bounds of what can be set (a damaged record is brought within them).
constexpr int MinSnrDb = -10, MaxSnrDb = 40;
constexpr int MinQsbSeconds = 2, MaxQsbSeconds = 60, MinQsbDepthDb = 1, MaxQsbDepthDb = 30;
constexpr int MinQrmHz = 100, MaxQrmHz = 3000, MinQrmWpm = 5, MaxQrmWpm = 50;
constexpr int MinQrmLevelDb = -30, MaxQrmLevelDb = 10;
constexpr int MinQrnPerMinute = 1, MaxQrnPerMinute = 60;

// The side file's record of the settings, 12 bytes:
//   flags (bit 0 sine, 1 noise, 2 QSB, 3 QRM, 4 QRN), edge in ms, SNR in dB (signed),
//   QSB period in s, QSB depth in dB, QRM pitch in Hz (16-bit little-endian),
//   QRM speed in wpm, QRM level in dB (signed), QRN crashes per minute, one byte
//   kept 0. A shorter record leaves the settings it lacks at their defaults; bytes
//   beyond these are ignored.
constexpr const char *BandTag = "BAND";
std::string EncodeBandSettings(const NBandSettings &s);
NBandSettings DecodeBandSettings(std::string_view bytes);

// The second station's keying: random groups of five letters at the usual
// spacing (3 units between characters, 7 between groups), as many as fit.
NQrmKeying RandomGroupKeying(uint64_t seed);

// What the tone stream mixes in for the settings, with the wanted tone at
// wantedHz; the second station's unit is that of "PARIS " at its speed.
NBandConditions BandConditionsFor(const NBandSettings &s, uint16_t wantedHz, uint64_t seed);

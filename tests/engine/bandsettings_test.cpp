/*
 * Checks the band settings from their stored record to the conditions derived from them. The
 * settings are encoded to twelve bytes and decoded again whole, lengthened, cut short and filled
 * with extreme bytes. A random keying is turned back into text by Read, which shows its groups and
 * gaps, and the conditions are compared with expected values.
 */
#include "engine/bandsettings.h"
#include "engine/morse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BandSettings, RecordKeepsEverySettingAndBringsDamagedOnesWithinBounds) {
  NBandSettings s;
  s.Sine = s.Noise = s.Qrm = true;
  s.EdgeMs = 9;
  s.SnrDb = -7;
  s.QsbSeconds = 40;
  s.QsbDepthDb = 25;
  s.QrmHz = 2750;
  s.QrmWpm = 33;
  s.QrmLevelDb = -22;
  s.QrnPerMinute = 45;
  std::string bytes = EncodeBandSettings(s);
  EXPECT_EQ(bytes.size(), 12u);
  EXPECT_EQ(DecodeBandSettings(bytes), s);
  // A newer version's longer record: its own bytes are ignored.
  EXPECT_EQ(DecodeBandSettings(bytes + "more"), s);
  // Cut short: what is missing keeps its default.
  NBandSettings cut = DecodeBandSettings(bytes.substr(0, 3));
  // Three bytes already carry the switches and SnrDb; QrmHz lies further on and so falls back to
  // its default.
  EXPECT_TRUE(cut.Sine && cut.Noise && cut.Qrm && !cut.Qsb && !cut.Qrn);
  EXPECT_EQ(cut.SnrDb, -7);
  EXPECT_EQ(cut.QrmHz, NBandSettings{}.QrmHz);
  EXPECT_EQ(DecodeBandSettings(""), NBandSettings{});
  // Every byte at its extremes stays within what the page offers.
  for (char fill : {'\0', '\x7f', '\x80', '\xff'}) {
    // Twelve bytes make a record of full length, so no field can pass here merely by keeping its
    // default.
    NBandSettings d = DecodeBandSettings(std::string(12, fill));
    EXPECT_TRUE(d.EdgeMs >= 1 && d.EdgeMs <= 10) << int(fill);
    EXPECT_TRUE(d.SnrDb >= MinSnrDb && d.SnrDb <= MaxSnrDb) << int(fill);
    EXPECT_TRUE(d.QsbSeconds >= MinQsbSeconds && d.QsbSeconds <= MaxQsbSeconds) << int(fill);
    EXPECT_TRUE(d.QsbDepthDb >= MinQsbDepthDb && d.QsbDepthDb <= MaxQsbDepthDb) << int(fill);
    EXPECT_TRUE(d.QrmHz >= MinQrmHz && d.QrmHz <= MaxQrmHz) << int(fill);
    EXPECT_TRUE(d.QrmWpm >= MinQrmWpm && d.QrmWpm <= MaxQrmWpm) << int(fill);
    EXPECT_TRUE(d.QrmLevelDb >= MinQrmLevelDb && d.QrmLevelDb <= MaxQrmLevelDb) << int(fill);
    EXPECT_TRUE(d.QrnPerMinute >= MinQrnPerMinute && d.QrnPerMinute <= MaxQrnPerMinute);
  }
}

// The keying read back as Morse: marks of 1 and 3 units, gaps of 1, 3 and 7.
std::string Read(const NQrmKeying &k) {
  std::string text, code;
  auto letter = [&] {
    for (int c = 'a'; c <= 'z'; ++c) {
      std::string pattern;
      // The code holds one unit per bit, the first one lowest: an "a" (dot, gap, dash) gives
      // 10111.
      for (MorseCode m = MorseTable[c]; m; m >>= 1) pattern += (m & 1) ? '1' : '0';
      if (pattern == code) return char(c);
    }
    return '?';
  };
  size_t u = 0;
  while (u < k.Units) {
    size_t run = 0;
    bool on = k.At(u);
    while (u + run < k.Units && k.At(u + run) == on) ++run;
    // A single silent unit belongs to the letter; a longer silence closes it. Marks at the very
    // end with no such silence behind them would not reach the text.
    if (on || run == 1) {
      code += std::string(run, on ? '1' : '0');
    } else {
      text += letter();
      code.clear();
      if (run == 7)
        text += ' ';
      else if (run != 3)
        text += '!';
    }
    u += run;
  }
  return text;
}

TEST(BandSettings, SecondStationSendsFiveLetterGroupsAtTheUsualSpacing) {
  NQrmKeying k = RandomGroupKeying(42);
  EXPECT_GT(k.Units, NQrmKeying::MaxUnits - 300);
  std::string text = Read(k);
  ASSERT_GT(text.size(), 60u);
  for (size_t i = 0; i < text.size(); ++i) {
    // Blanks fall at 5, 11, 17 and so on. The letter check also rejects the '?' and '!' that Read
    // writes for an unknown pattern or a wrong gap.
    if (i % 6 == 5)
      EXPECT_EQ(text[i], ' ') << text;
    else
      EXPECT_TRUE(text[i] >= 'a' && text[i] <= 'z') << text;
  }
  EXPECT_NE(Read(RandomGroupKeying(43)), text);
}

TEST(BandSettings, ConditionsFollowTheSettings) {
  NBandSettings s;
  EXPECT_FALSE(BandConditionsFor(s, 600, 1).Mixed());
  EXPECT_EQ(BandConditionsFor(s, 600, 1).Shape, NToneShape::Square);
  s.Sine = s.Qrm = true;
  s.EdgeMs = 7;
  // A unit is 1.2 s divided by the speed: 1200000 / 20 = 60000 microseconds.
  for (auto [wpm, unit] : {std::pair{20, 60000u}, {12, 100000u}, {50, 24000u}}) {
    s.QrmWpm = uint8_t(wpm);
    NBandConditions c = BandConditionsFor(s, 650, 9);
    EXPECT_EQ(c.QrmUnitMicros, unit) << wpm;
    EXPECT_EQ(c.Shape, NToneShape::Sine);
    EXPECT_EQ(c.EdgeMicros, 7000u);
    EXPECT_EQ(c.WantedHz, 650);
    EXPECT_GT(c.QrmKeying.Units, 0);
  }
}

} // namespace

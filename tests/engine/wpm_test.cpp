#include "engine/wpm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/keyer.h"
#include "engine/settings.h"

namespace {

// The standard word "paris" at the usual spacing (pause 2: 3 units between
// characters) takes 49 units here, since the keyer's word gap is 2 x pause + 2 = 6
// rather than 7; at pause 10 it takes 97.
TEST(WpmTest, ParisWordLengthFollowsThePauseAndTheExtraSpaces) {
  struct Case {
    int pause, extraChar, extraWord, units;
  } cases[] = {
      {2, 0, 0, 49}, {1, 0, 0, 43}, {10, 0, 0, 97}, {10, 16, 23, 200}, {2, 1, 0, 54}, {2, 0, 1, 50},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ParisWordUnits(c.pause, c.extraChar, c.extraWord), c.units)
        << c.pause << " " << c.extraChar << " " << c.extraWord;
}

// The speeds shown for settings: the unit as the keyer computes it from the scale
// text, the speed and the pause, the character speed 1.2 s / unit, the effective one a
// minute over the keyer's "paris ".
TEST(WpmTest, SpeedsOfSettings) {
  struct Case {
    std::string scale;
    int tempo, pause;
    uint32_t unit;
    double charWpm, effectiveWpm;
  } cases[] = {
      // 3 x 60 s / 30 / (3 x (9 + 10)) units.
      {"vvv", 30, 10, 105263, 11.400, 5.876},
      {"vvv", 300, 10, 10526, 114.00, 58.77},
      // "paris" counted as 31 + 5 x 2 units: 5 x 60 s / 125 / 41.
      {"paris", 125, 2, 58536, 20.500, 20.918},
      // An empty scale: one character of one unit per minute's share.
      {"", 30, 2, 2000000, 0.600, 0.612},
  };
  for (const Case &c : cases) {
    const uint32_t unit = UnitMicrosFor(c.scale, c.tempo, c.pause);
    EXPECT_EQ(unit, c.unit) << c.scale << " " << c.tempo;
    EXPECT_NEAR(CharWpm(unit), c.charWpm, 0.01) << c.scale << " " << c.tempo;
    EXPECT_NEAR(EffectiveWpm(unit, c.pause, 0, 0), c.effectiveWpm, 0.01)
        << c.scale << " " << c.tempo;
  }
}

TEST(WpmTest, PrepareTimingGivesTheUnitOfItsSettings) {
  TestText = "Paris !";
  Tempo = 125;
  CharPause = 2;
  PrepareTiming();
  EXPECT_EQ(TestText, "paris ");
  // The blank adds pause + 1 units: 5 x 60 s / 125 / 44.
  EXPECT_EQ(UnitMicros, UnitMicrosFor("paris ", 125, 2));
  EXPECT_EQ(UnitMicros, 54545u);
  TestText = "vvv";
  Tempo = 30;
  CharPause = 10;
}

// Settings for wanted speeds: the pause nearest to the wanted spacing, extra spaces
// only beyond the largest pause, the speed whose unit comes nearest.
TEST(WpmTest, SettingsForWantedSpeeds) {
  struct Case {
    std::string scale;
    double charWpm, effectiveWpm;
    NWpmTiming timing;
  } cases[] = {
      // No Farnsworth spacing: the usual 3-unit gap.
      {"vvv", 20, 20, {91, 2, 0, 0}},
      // 15 / 10: 75 units a word, pause 6 gives 73.
      {"vvv", 15, 10, {50, 6, 0, 0}},
      // 20 / 5: 200 units, 103 beyond pause 10, split 16 per character, 23 per word.
      {"vvv", 20, 5, {53, 10, 16, 23}},
      // Just beyond the largest pause: 100 units, 3 more.
      {"paris", 20, 10, {62, 10, 0, 3}},
      // Faster effective than character speed: the smallest pause.
      {"vvv", 20, 30, {100, 1, 0, 0}},
      // Beyond what the speed range reaches: its bounds.
      {"vvv", 200, 200, {300, 2, 0, 0}},
      {"vvv", 1, 1, {5, 2, 0, 0}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(WpmTiming(c.scale, c.charWpm, c.effectiveWpm), c.timing)
        << c.scale << " " << c.charWpm << "/" << c.effectiveWpm;
}

// Across the usual speeds the settings chosen sound what was asked: the character
// speed within half a step of the speed setting (which is coarse at low speeds), the
// word within half a pause step (3 units) of its wanted length
// while the pause reaches it, within 3 units with the extra spaces.
TEST(WpmTest, ChosenSettingsSoundTheWantedSpeeds) {
  for (const std::string scale : {"vvv", "paris", "eish5"}) {
    for (int charWpm = 5; charWpm <= 50; ++charWpm) {
      for (int effectiveWpm = 2; effectiveWpm <= charWpm; ++effectiveWpm) {
        const NWpmTiming t = WpmTiming(scale, charWpm, effectiveWpm);
        const uint32_t unit = UnitMicrosFor(scale, t.Tempo, t.Pause);
        const std::string what =
            scale + " " + std::to_string(charWpm) + "/" + std::to_string(effectiveWpm);
        if (t.Tempo > MinTempo && t.Tempo < MaxTempo) {
          EXPECT_NEAR(CharWpm(unit) / charWpm, 1.0, 0.5 / t.Tempo + 0.001) << what;
        }
        const double wanted = ParisUnits * double(charWpm) / effectiveWpm;
        EXPECT_LE(std::abs(ParisWordUnits(t.Pause, t.ExtraChar, t.ExtraWord) - wanted), 3.0)
            << what;
        EXPECT_GE(t.ExtraChar, 0);
        EXPECT_GE(t.ExtraWord, 0);
        if (t.Pause < MaxCharPause) {
          EXPECT_EQ(t.ExtraChar + t.ExtraWord, 0) << what;
        }
      }
    }
  }
}

} // namespace

#include "engine/keyer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/morse.h"
#include "engine/settings.h"
#include "platform/headless_platform.h"

namespace {

// The headless platform, recording every speaker and interval call the keyer makes
// (the base class logs changes only).
class RecordingPlatform : public NHeadlessPlatform {
public:
  std::vector<int> Calls; // pitch for ToneOn, -1 for ToneOff
  uint32_t IntervalMicros = 0;
  volatile uint8_t *IntervalFlag = nullptr;

  void ToneOn(uint16_t hz) override {
    Calls.push_back(hz);
    NHeadlessPlatform::ToneOn(hz);
  }
  void ToneOff() override {
    Calls.push_back(-1);
    NHeadlessPlatform::ToneOff();
  }
  void StartInterval(uint32_t micros, volatile uint8_t *flag) override {
    IntervalMicros = micros;
    IntervalFlag = flag;
    NHeadlessPlatform::StartInterval(micros, flag);
  }
};

class KeyerTest : public testing::Test {
protected:
  void SetUp() override {
    Platform = &platform;
    TestText = "vvv";
    Tempo = 30;
    CharPause = 10;
    TonePitch = 1000;
    KeyBit = KeyIdle;
    IdleUnits = 0;
  }
  void TearDown() override {
    Platform = nullptr;
    TestText = "vvv";
    Tempo = 30;
    CharPause = 10;
    TonePitch = 1000;
  }

  // Runs ticks and gives the tone state of each unit: '#' on, '.' off or idle.
  template <typename Tick> std::string Units(int n, Tick tick) {
    std::string units;
    for (int i = 0; i < n; ++i) {
      const size_t before = platform.Calls.size();
      tick();
      // A unit without a speaker call keeps the state of the unit before. The state is a member so
      // that this also holds from one call of Units to the next. Pitch 0 counts as on; only the -1
      // of ToneOff is off.
      if (platform.Calls.size() > before) sounding = platform.Calls.back() >= 0;
      units += sounding ? '#' : '.';
    }
    return units;
  }

  // The ideal unit sequence of a text: each character's pattern, then one silent unit
  // and CharPause more; a blank is 1 + CharPause silent units.
  static std::string Ideal(const std::string &text) {
    std::string units;
    for (char c : text) {
      // One bit is one unit, lowest bit first: 'a' is binary 11101 and gives "#.###". A blank has
      // code 0 and adds nothing here, only the silent units below.
      for (MorseCode code = MorseTable[static_cast<uint8_t>(c)]; code != 0; code >>= 1)
        units += (code & 1) ? '#' : '.';
      units += std::string(1 + CharPause, '.');
    }
    return units;
  }

  RecordingPlatform platform;
  bool sounding = false;
};

} // namespace

// The unit is characters * 60,000,000 / Tempo / units of the text, rounded down: "vvv" has 57
// units, so 3 * 60,000,000 / 30 / 57 = 105263. A blank adds units but is not counted as a
// character. A text with nothing countable gives 60,000,000 / 30 = 2,000,000. PrepareTiming also
// writes the normalized text back to TestText, hence the stored column.
TEST_F(KeyerTest, UnitLengthFromTheSpeedScale) {
  struct Case {
    const char *text;
    int16_t tempo, pause;
    uint32_t micros;
    const char *stored;
  } cases[] = {
      {"vvv", 30, 10, 105263, "vvv"},
      {"VVV", 30, 10, 105263, "vvv"},
      {"vvv", 300, 10, 10526, "vvv"},
      {"", 30, 10, 2000000, ""},
      {"!!\n", 30, 10, 2000000, ""},
      {"paris ", 20, 2, 340909, "paris "}, // 5 * 60,000,000 / 20 / 44
      {"A\r\nb", 60, 10, 44444, "a b"},    // 2 * 60,000,000 / 60 / 45
      // 40 counted characters: the product 2.4e9 leaves the signed 32-bit range.
      {"eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee", 30, 10, 181818,
       "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"},
  };
  for (const Case &k : cases) {
    TestText = k.text;
    Tempo = k.tempo;
    CharPause = k.pause;
    PrepareTiming();
    EXPECT_EQ(UnitMicros, k.micros) << k.text;
    EXPECT_EQ(TestText, k.stored) << k.text;
  }
}

TEST_F(KeyerTest, SpeedsOutsideTheRangeGiveAPositiveUnit) {
  TestText = "vvv";
  Tempo = 5;
  PrepareTiming();
  const uint32_t slowest = UnitMicros;
  Tempo = 300;
  PrepareTiming();
  const uint32_t fastest = UnitMicros;
  // Tempo is held to 5 to 300 before the division, so zero and negative values cannot give a
  // division by zero or a negative unit.
  for (int16_t tempo : {0, -1, -32768, 4}) {
    Tempo = tempo;
    PrepareTiming();
    EXPECT_EQ(UnitMicros, slowest) << tempo;
  }
  for (int16_t tempo : {301, 32767}) {
    Tempo = tempo;
    PrepareTiming();
    EXPECT_EQ(UnitMicros, fastest) << tempo;
  }
  // The longest scale text at the slowest speed still fits the 32-bit unit.
  TestText = std::string(255, 'e');
  // With a pause of 1 each 'e' takes 2 units: 255 * 60,000,000 / 5 / 510 = 6,000,000. The first
  // product, 15.3e9, is far beyond 32 bits.
  CharPause = 1;
  Tempo = 5;
  PrepareTiming();
  EXPECT_EQ(UnitMicros, 6000000u);
}

TEST_F(KeyerTest, OneDotIsOneUnitOnThenSilence) {
  StartChar('e');
  // StartChar only loads the character; the speaker is switched on by the first tick.
  EXPECT_EQ(KeyBit, 0);
  KeyTick();
  EXPECT_EQ(platform.Calls, (std::vector<int>{1000}));
  EXPECT_EQ(KeyBit, 1);
  KeyTick();
  EXPECT_EQ(platform.Calls, (std::vector<int>{1000, -1}));
  EXPECT_EQ(KeyBit, KeyIdle);
  // The unit that switches the tone off is not counted as idle. This is the one silent unit that
  // comes on top of CharPause.
  EXPECT_EQ(IdleUnits, 0u);
  for (uint32_t idle = 1; idle <= 3; ++idle) {
    KeyTick();
    EXPECT_EQ(IdleUnits, idle);
  }
  EXPECT_EQ(platform.Calls.size(), 2u); // idle units leave the speaker alone
}

TEST_F(KeyerTest, ADashSoundsThreeUnits) {
  StartChar('t');
  EXPECT_EQ(Units(6, KeyTick), "###...");
  EXPECT_EQ(platform.ToneHz(), 0);
}

TEST_F(KeyerTest, StringSourceSpacesCharacters) {
  SetSendString("ee");
  // The idle count starts at CharPause, as if a pause had just passed, so the first character
  // sounds on the first tick.
  EXPECT_EQ(IdleUnits, 10u);
  const std::string units = Units(30, StringTick);
  EXPECT_EQ(units.find('#'), 0u);     // unit 1
  // The dot takes unit 1, the switch-off unit 2 and the pause units 3 to 12.
  EXPECT_EQ(units.find('#', 1), 12u); // unit 13
  EXPECT_EQ(units.find('#', 13), std::string::npos);
  EXPECT_EQ(units, Ideal("ee") + std::string(30 - 24, '.'));
}

TEST_F(KeyerTest, WordGapIsTwicePausePlusTwo) {
  for (int16_t pause : {10, 2}) {
    CharPause = pause;
    SetSendString("e e");
    const std::string units = Units(60, StringTick);
    const size_t second = units.find('#', 1);
    // The first dot is at index 0, so second - 1 is the number of silent units: with a pause of
    // 10, 11 after the "e" and 11 for the blank make 22.
    EXPECT_EQ(second - 1, static_cast<size_t>(2 * pause + 2)) << pause;
  }
}

TEST_F(KeyerTest, StringSourceSkipsWhatCannotBeSoundedAndThenStaysIdle) {
  CharPause = 2;
  SetSendString("!A\n\x8E"
                "b");
  // Characters without a code cost no unit, so the row equals that of "ab" alone; the capital is
  // sounded as its small letter.
  EXPECT_EQ(Units(25, StringTick), Ideal("ab") + std::string(25 - Ideal("ab").size(), '.'));
  // All five characters were consumed, the skipped ones included.
  EXPECT_EQ(SendPos, 5);
  const uint32_t idle = IdleUnits;
  StringTick();
  EXPECT_EQ(IdleUnits, idle + 1);

  SetSendString("!!!"); // nothing to send: the keyer stays idle
  EXPECT_EQ(Units(5, StringTick), ".....");
}

TEST_F(KeyerTest, TextSourceSoundsTheWholeTextAndEnds) {
  CharPause = 2;
  const char text[] = "Paris 12?";
  SetSendText(text);
  std::string units;
  int ticks = 0;
  // The end is recognized by IdleUnits going past CharPause. Inside the text the next character
  // starts as soon as the pause is reached, and a blank has to restart the count, or the loop
  // would stop after "paris". The tick limit only keeps a failure from looping forever.
  do {
    units += Units(1, TextTick);
    ++ticks;
  } while (IdleUnits <= static_cast<uint32_t>(CharPause) && ticks < 1000);
  // The run ends one unit after the last character's pause.
  EXPECT_EQ(units, Ideal("paris 12?") + ".");
  EXPECT_EQ(SentCount, 8);
}

TEST_F(KeyerTest, TextSourceCountsOnlyCharactersWithACode) {
  const char text[] = "ab c";
  SetSendText(text);
  for (int i = 0; i < 200; ++i) TextTick();
  EXPECT_EQ(SentCount, 3);

  const char lines[] = "abc\r\nde";
  CharPause = 2;
  SetSendText(lines);
  EXPECT_EQ(SentCount, 0);
  // The CR becomes a blank and the LF is skipped, so a line end sounds like a single blank.
  EXPECT_EQ(Units(static_cast<int>(Ideal("abc de").size()), TextTick), Ideal("abc de"));
  EXPECT_EQ(SentCount, 5);
}

TEST_F(KeyerTest, TheSentCountStopsAtItsLargestValueInsteadOfWrapping) {
  // SendText points into this string, so it must live until the last tick.
  const std::string text(70000, 'e');
  CharPause = 1;
  SetSendText(text.c_str());
  while (*SendText != '\0' || KeyBit != KeyIdle) TextTick();
  EXPECT_EQ(SentCount, 65535);
}

TEST_F(KeyerTest, NothingBehindTheTerminatingNulIsRead) {
  const char text[] = "e\0t";
  SetSendText(text);
  std::string units = Units(100, TextTick);
  EXPECT_EQ(units.find("###"), std::string::npos); // the "t" is never sounded
  EXPECT_EQ(SentCount, 1);
  // Reading at the end gives 0 again and leaves the pointer on the NUL.
  EXPECT_EQ(NextTextChar(), 0);
  EXPECT_EQ(SendText, text + 1);

  // A null source behaves like an empty text.
  SetSendText(nullptr);
  EXPECT_EQ(NextTextChar(), 0);
}

TEST_F(KeyerTest, ASilentPitchKeepsTheTiming) {
  SetSendString("ee");
  const std::string loud = Units(26, StringTick);
  // ToneOn is still called, with 0 Hz, so Units sees the same row as in the loud run.
  TonePitch = 0;
  platform.Calls.clear();
  sounding = false;
  SetSendString("ee");
  EXPECT_EQ(Units(26, StringTick), loud);
  EXPECT_EQ(platform.ToneHz(), 0);
  for (int call : platform.Calls) EXPECT_LE(call, 0);
}

TEST_F(KeyerTest, UnitWaitClearsTheFlagAndStartsTheInterval) {
  TestText = "vvv";
  PrepareTiming();
  // Starts at 1 so that the clearing can be seen.
  volatile uint8_t flag = 1;
  StartUnitWait(flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(platform.IntervalMicros, 105263u);
  EXPECT_EQ(platform.IntervalFlag, &flag);
  platform.Advance(105263);
  EXPECT_NE(flag, 0);
}

// The extra spaces (Farnsworth spacing beyond the pause) lengthen the silence after
// a character and after a blank, in both sources, and a text run still ends only
// after its last character's whole pause.
TEST_F(KeyerTest, ExtraSpacesLengthenTheGapsAfterCharactersAndBlanks) {
  CharPause = 2;
  ExtraCharUnits = 4;
  ExtraWordUnits = 7;
  SetSendString("ee e");
  const std::string units = Units(60, StringTick);
  const size_t second = units.find('#', 1), third = units.find('#', second + 1);
  EXPECT_EQ(second - 1, 2u + 1 + 4);         // character gap: pause + 1 + extra
  EXPECT_EQ(third - second - 1, 6u + 4 + 7); // word gap: 2 x (pause + 1) + both extras

  const char text[] = "ee";
  SetSendText(text);
  std::string sent;
  int ticks = 0;
  do {
    sent += Units(1, TextTick);
    ++ticks;
  } while (IdleUnits <= PauseUnits() && ticks < 1000);
  EXPECT_EQ(sent, "#." + std::string(2 + 4, '.') + "#." + std::string(2 + 4, '.') + ".");
  ExtraCharUnits = ExtraWordUnits = 0;
}

// The sending practice's choices as the side file keeps them, and the words it takes
// from a text file.
#include "platform/platform.h"
#include "sending/exercises.h"
#include "sending/sendsettings.h"
#include "support/utils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(SendSettings, EveryChoiceComesBackAndADamagedRecordKeepsTheDefaults) {
  NSendSettings s;
  s.Exercise = NSendExercise::Callsigns;
  s.Keying = NSendKeying::Ultimatic;
  s.Input = NSendInputKind::Serial;
  s.Keys = {HidRightAlt, 4};
  s.Swapped = true;
  s.Sidetone = false;
  s.Wpm = 35;
  s.Count = 50;
  s.SerialDevice = "/dev/ttyACM1";
  s.TextFile = "/home/ich/Texte/M\xC3\xA4rchen.txt";
  const std::string record = EncodeSendSettings(s);
  EXPECT_EQ(DecodeSendSettings(record), s);

  // Cut anywhere, the fields before the cut are kept and the rest are the defaults.
  const NSendSettings defaults;
  NSendSettings firstFour = defaults;
  firstFour.Exercise = s.Exercise;
  firstFour.Keying = s.Keying;
  firstFour.Input = s.Input;
  firstFour.Swapped = s.Swapped;
  firstFour.Sidetone = s.Sidetone;
  EXPECT_EQ(DecodeSendSettings(""), defaults);
  EXPECT_EQ(DecodeSendSettings(record.substr(0, 4)), firstFour);
  EXPECT_EQ(DecodeSendSettings(record.substr(0, record.size() - 1)).TextFile, "");
  // Values out of their ranges, as a newer or damaged file may hold.
  std::string wild = record;
  wild[0] = 9;                      // no such exercise
  wild[1] = 7;                      // no such keying
  wild[8] = char(200), wild[9] = 0; // 200 wpm
  wild[10] = 0, wild[11] = 0;       // no groups
  const NSendSettings read = DecodeSendSettings(wild);
  EXPECT_EQ(read.Exercise, defaults.Exercise);
  EXPECT_EQ(read.Keying, defaults.Keying);
  EXPECT_EQ(read.Wpm, defaults.Wpm);
  EXPECT_EQ(read.Count, defaults.Count);
  EXPECT_EQ(read.SerialDevice, s.SerialDevice);
}

TEST(SendableWords, AFilesWordsInTheCharactersTheCodeHas) {
  SeedRandom(1);
  const struct {
    std::string Bytes;
    int Count;
    std::string Words;
  } cases[] = {
      {"Stra\xC3\x9F"
       "e \xE2\x80\x94 \xC3\x84rger\r\n",
       5, "strasse \x84rger"}, // UTF-8
      {"\x8E"
       "RGER {und} M\x9A"
       "HE",
       9, "\x84rger und m\x81he"}, // CP437
      {"one", 3, "one"},
      {" \r\n\t ", 2, ""},
  };
  for (const auto &c : cases) EXPECT_EQ(SendableWords(c.Bytes, c.Count), c.Words) << c.Bytes;
  // Where the text has more, count words follow each other from one of them.
  const std::string counting = "eins zwei drei vier f\xC3\xBCnf sechs";
  for (int k = 0; k < 20; ++k) {
    const std::string words = SendableWords(counting, 3);
    EXPECT_EQ(std::count(words.begin(), words.end(), ' '), 2) << words;
    EXPECT_NE(Utf8ToCp437(counting).find(words), std::string::npos) << words;
  }
}

} // namespace

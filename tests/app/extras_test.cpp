// The extensions' switch across runs: off by default with nothing written, --extras
// remembered in the side file, switched off again, and the side file's troubles told.
#include "app/extras.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/startup.h"
#include "platform/ending.h"
#include "platform/headless_platform.h"
#include "stats/sidefile.h"
#include "stats/statistics.h"
#include "stats/statsfile.h"
#include "support/temp_dir.h"
#include "support/utils.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ExtrasTest : public testing::Test {
protected:
  void SetUp() override { Platform = &machine; }
  void TearDown() override {
    SaveBeforeExit = nullptr;
    UnlockStatsFile();
    Platform = nullptr;
  }
  // One run without a screen: start-up with or without --extras, what happens in
  // between (something recorded, the switch toggled), the save at the end.
  static void Run(bool extras, void (*during)() = nullptr) {
    StartModules();
    LoadStatsFile();
    StartExtensions(extras);
    if (during) during();
    SaveStatsFile();
  }
  static void Practise() {
    AddTest(60, 25, 0x15);
    RecordAnswer('e', 9, false);
  }
  ScopedTempDir dir{true};
  NHeadlessPlatform machine;
};

} // namespace

TEST_F(ExtrasTest, OffTheyWriteNoSideFileAndTheStatisticsFileIsTheSameAsWithThemOn) {
  Run(false, Practise);
  EXPECT_FALSE(ExtrasOn());
  EXPECT_FALSE(fs::exists("ZIRPEL.EXT"));
  const std::string off = Bytes("ZIRPEL.STS");

  fs::remove("ZIRPEL.STS");
  Run(true, Practise);
  EXPECT_TRUE(ExtrasOn());
  EXPECT_EQ(Bytes("ZIRPEL.STS"), off); // no extension data in it
  EXPECT_EQ(Bytes("ZIRPEL.EXT"), EncodeSideFile({{ExtrasTag, "1"}}));
}

TEST_F(ExtrasTest, TheSwitchIsRememberedUntilItIsSwitchedOffAgain) {
  Run(true);
  Run(false); // no --extras: remembered
  EXPECT_TRUE(ExtrasOn());
  Run(false, [] { SwitchExtras(false); });
  EXPECT_FALSE(ExtrasOn());
  EXPECT_EQ(Bytes("ZIRPEL.EXT"), EncodeSideFile({{ExtrasTag, "0"}}));
  Run(false);
  EXPECT_FALSE(ExtrasOn());
}

// What was kept while they were on is saved though they are switched off before the
// end, whether they came on by --extras or by the switch (no side file at the start).
TEST_F(ExtrasTest, WhatTheyKeptIsSavedWhenTheyAreSwitchedOffBeforeTheEnd) {
  for (const bool commandLine : {true, false}) {
    SCOPED_TRACE(commandLine ? "--extras" : "switched on");
    fs::remove("ZIRPEL.EXT");
    Run(commandLine, commandLine ? [] {
      PutSideRecord("SEND", "run");
      SwitchExtras(false);
    } : [] {
      SwitchExtras(true);
      PutSideRecord("SEND", "run");
      SwitchExtras(false);
    });
    EXPECT_FALSE(ExtrasOn());
    EXPECT_EQ(Bytes("ZIRPEL.EXT"), EncodeSideFile({{ExtrasTag, "0"}, {"SEND", "run"}}));
    Run(false); // remembered off: left as it is
    EXPECT_FALSE(ExtrasOn());
    EXPECT_EQ(Bytes("ZIRPEL.EXT"), EncodeSideFile({{ExtrasTag, "0"}, {"SEND", "run"}}));
  }
}

TEST_F(ExtrasTest, ASideFileTheyDoNotTouchStaysAsItIs) {
  // Another version's records and the switch remembered off.
  const std::string kept = EncodeSideFile({{"NEW9", "later"}, {ExtrasTag, "0"}});
  std::ofstream("ZIRPEL.EXT", std::ios::binary) << kept;
  const auto written = fs::last_write_time("ZIRPEL.EXT");
  Run(false, Practise);
  EXPECT_EQ(Bytes("ZIRPEL.EXT"), kept);
  EXPECT_EQ(fs::last_write_time("ZIRPEL.EXT"), written);
  // Switched on, the unknown record goes along as it is.
  Run(true);
  EXPECT_EQ(Bytes("ZIRPEL.EXT"), EncodeSideFile({{"NEW9", "later"}, {ExtrasTag, "1"}}));
}

TEST_F(ExtrasTest, ADamagedSideFileIsToldAtTheStartAndKeptWhenItIsWrittenAgain) {
  std::ofstream("ZIRPEL.EXT", std::ios::binary) << "ZPEX kaputt";
  StartModules();
  LoadStatsFile();
  StartExtensions(false);
  EXPECT_NE(StatsFileNotice().find("ZIRPEL.EXT in\r"), std::string::npos);
  EXPECT_NE(StatsFileNotice().find("ist besch\x84"
                                   "digt und wurde nicht gelesen"),
            std::string::npos)
      << StatsFileNotice();
  SaveStatsFile(); // off: left as it is
  EXPECT_EQ(Bytes("ZIRPEL.EXT"), "ZPEX kaputt");

  Run(true);
  EXPECT_EQ(Bytes("ZIRPEL.EXT.BAK"), "ZPEX kaputt");
  EXPECT_EQ(Bytes("ZIRPEL.EXT"), EncodeSideFile({{ExtrasTag, "1"}}));
  StartModules();
  LoadStatsFile();
  StartExtensions(false);
  EXPECT_EQ(StatsFileNotice(), ""); // told once: the new file is sound
}

TEST_F(ExtrasTest, StaleTemporariesOfTheSideFileGoAtTheStart) {
  std::ofstream("ZIRPEL.EXT.tmpk1l2m3") << "killed";
  std::ofstream("ZIRPEL.EXT.BAK.tmpabcdef") << "killed";
  std::ofstream("ZIRPEL.EXTRA.tmpabcdef") << "someone's";
  Run(false);
  EXPECT_FALSE(fs::exists("ZIRPEL.EXT.tmpk1l2m3"));
  EXPECT_FALSE(fs::exists("ZIRPEL.EXT.BAK.tmpabcdef"));
  EXPECT_TRUE(fs::exists("ZIRPEL.EXTRA.tmpabcdef"));
}

// Ended by a fatal error, as by "Programmende": the side file too is saved first.
TEST_F(ExtrasTest, AFatalEndSavesTheSideFileToo) {
  StartModules();
  LoadStatsFile();
  StartExtensions(true);
  PutSideRecord("KURS", "km");
  EXPECT_EXIT(FatalErrorHook("Fehler", true), testing::ExitedWithCode(1), "");
  EXPECT_EQ(Bytes("ZIRPEL.EXT"), EncodeSideFile({{ExtrasTag, "1"}, {"KURS", "km"}}));
  EXPECT_TRUE(fs::exists("ZIRPEL.STS"));
}

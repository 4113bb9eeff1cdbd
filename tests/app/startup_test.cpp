#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/keyer.h"
#include "engine/settings.h"
#include "gui/filedialog.h"
#include "platform/headless_platform.h"
#include "stats/statistics.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh empty directory, as a user starting the program there.
class StartupTest : public testing::Test {
protected:
  void SetUp() override { Platform = &machine; }
  void TearDown() override { Platform = nullptr; }
  // The steps of the program that exist without a screen: start-up, load, save.
  static void RunWithoutDesktop() {
    StartModules();
    SeedFromClock();
    LoadStatsFile();
    SaveStatsFile();
  }
  static std::string Bytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  ScopedTempDir dir{true};
  NHeadlessPlatform machine;
};

} // namespace

TEST_F(StartupTest, AFirstRunWritesTheDefaultsAndASecondRunKeepsThem) {
  RunWithoutDesktop();
  EXPECT_EQ(StatsFileName, (fs::canonical(dir.Path) / "ZIRPEL.STS").string());
  ASSERT_TRUE(fs::exists("ZIRPEL.STS"));
  EXPECT_EQ(fs::file_size("ZIRPEL.STS"), 926u);
  const std::string first = Bytes("ZIRPEL.STS");

  Tempo = 120; // changed in memory only: the start-up brings the defaults back
  RunWithoutDesktop();
  EXPECT_EQ(Tempo, 30);
  EXPECT_EQ(UnitMicros, 105263u);
  EXPECT_EQ(Bytes("ZIRPEL.STS"), first);
  // Only the statistics file is left behind: no temporary file, no backup.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(StartupTest, TheSavedFileIsReadAtTheNextStart) {
  StartModules();
  LoadStatsFile();
  Tempo = 60;
  CharSet = "abc";
  AddTest(60, 25, 21);
  SaveStatsFile();

  StartModules();
  EXPECT_EQ(Tempo, 30);
  LoadStatsFile();
  EXPECT_EQ(Tempo, 60);
  EXPECT_EQ(CharSet, "abc");
  EXPECT_EQ(TestCount, 1);
  EXPECT_EQ(UnitMicros, 52631u); // recomputed for the loaded speed
}

TEST_F(StartupTest, EachStartBeginsWithFreshCollections) {
  StartModules();
  CharSetNames->AddString("eigene");
  CharSetTexts->AddString("xyz");
  StartModules();
  EXPECT_EQ(CharSetNames->Count(), 4);
  EXPECT_EQ(FileFilters->Count(), 2);
}

TEST_F(StartupTest, TheFileIsSavedWhereTheProgramStartedWhateverTheCurrentDirectoryIsLater) {
  StartModules();
  LoadStatsFile();
  Tempo = 77;
  ScopedTempDir elsewhere{true};
  SaveStatsFile();
  EXPECT_FALSE(fs::exists(elsewhere.Path / "ZIRPEL.STS"));
  EXPECT_FALSE(fs::exists("ZIRPEL.STS"));
  fs::current_path(dir.Path);
  LoadStatsFile();
  EXPECT_EQ(Tempo, 77);
}

TEST_F(StartupTest, AnotherDirectoryCanHoldTheFile) {
  ScopedTempDir user;
  StartModules();
  LoadStatsFile(user.Path / "sub/..");
  EXPECT_EQ(StatsFileName, (user.Path / "ZIRPEL.STS").string());
  SaveStatsFile();
  EXPECT_TRUE(fs::exists(user.Path / "ZIRPEL.STS"));
  EXPECT_FALSE(fs::exists("ZIRPEL.STS"));
}

TEST_F(StartupTest, TheFirstSaveCreatesAMissingDirectory) {
  ScopedTempDir user;
  const fs::path data = user.Path / "share/zirpel";
  StartModules();
  LoadStatsFile(data);
  EXPECT_FALSE(fs::exists(data));
  Tempo = 55;
  SaveStatsFile();
  EXPECT_TRUE(fs::is_regular_file(data / "ZIRPEL.STS"));
  LoadStatsFile(data);
  EXPECT_EQ(Tempo, 55);
}

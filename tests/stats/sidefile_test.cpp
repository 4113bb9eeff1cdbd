// The side file's record layer and this run's side file beside the statistics file.
#include "stats/sidefile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/crc32.h"
#include "stats/keptfile.h"
#include "stats/statsfile.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Records of every kind: this version's, a newer version's, empty and binary data.
const std::vector<NSideRecord> Sample = {
    {"XTRA", "1"},
    {"KURS", std::string("k\0m\xFF", 4)},
    {"NEW9", ""}, // a tag this version does not know
    {"BIGR", std::string(70000, 'z')},
};

// The casts keep the low byte of each shifted value, lowest byte first: Le32(2) gives 02 00 00 00.
std::string Le32(uint32_t v) {
  return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A side file with a correct checksum over whatever body it is given.
std::string Sealed(const std::string &body) {
  // The checksum covers the header too, so such a file passes the checksum test and is judged by
  // its layout alone.
  return body + Le32(Crc32(reinterpret_cast<const uint8_t *>(body.data()), body.size()));
}

} // namespace

TEST(SideFileLayout, RecordsRoundTripAndUnknownOnesAreWrittenBackAsTheyAre) {
  const std::string bytes = EncodeSideFile(Sample);
  EXPECT_EQ(bytes.substr(0, 6), std::string("ZPEX\x01\x00", 6));
  // A record is its tag, the length in four little-endian bytes and the data: 4 + 4 + 1 = 9 bytes.
  // The explicit size keeps the string from ending at the first zero byte.
  EXPECT_EQ(bytes.substr(6, 9), std::string("XTRA\x01\x00\x00\x00"
                                            "1",
                                            9));
  std::vector<NSideRecord> read;
  ASSERT_TRUE(DecodeSideFile(bytes, read));
  EXPECT_EQ(read, Sample);
  EXPECT_EQ(EncodeSideFile(read), bytes);

  // read still holds the sample records here, so the empty result also shows that a successful
  // decode replaces the old contents.
  ASSERT_TRUE(DecodeSideFile(EncodeSideFile({}), read));
  EXPECT_TRUE(read.empty());
  // A tag is always four characters.
  ASSERT_TRUE(DecodeSideFile(EncodeSideFile({{"AB", "x"}, {"LONGER", "y"}}), read));
  EXPECT_EQ(read, (std::vector<NSideRecord>{{"AB  ", "x"}, {"LONG", "y"}}));
}

TEST(SideFileLayout, EveryTruncationAndEveryDamagedByteIsTurnedAway) {
  const std::string bytes = EncodeSideFile({{"XTRA", "1"}, {"KURS", "kmuresnap"}, {"NEW9", ""}});
  // Filled beforehand, so that the first refused file must also empty the vector.
  std::vector<NSideRecord> read = Sample;
  for (size_t length = 0; length < bytes.size(); ++length) {
    ASSERT_FALSE(DecodeSideFile(bytes.substr(0, length), read)) << length;
    ASSERT_TRUE(read.empty()) << length;
  }
  // Each flip is non-zero and so really changes the byte. CRC-32 detects every change confined to
  // one byte, whether it hits the body or the checksum itself.
  for (size_t at = 0; at < bytes.size(); ++at)
    for (const uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      ASSERT_FALSE(DecodeSideFile(damaged, read)) << at << " " << int(flip);
    }
  EXPECT_FALSE(DecodeSideFile(bytes + "x", read));

  // Sound checksums over an unsound layout.
  const std::string version2 = std::string("ZPEX\x02\x00", 6);
  const std::string version1 = std::string("ZPEX\x01\x00", 6);
  // The length 0xFFFFFFFF tests the bounds check itself: the data start at offset 14, and 14 +
  // 0xFFFFFFFF in 32 bits wraps to 13, which would look like a position inside the file.
  const struct {
    const char *What;
    std::string File;
  } cases[] = {
      {"another version", Sealed(version2)},
      {"another magic", Sealed(std::string("ZPEY\x01\x00", 6))},
      {"a record longer than the file", Sealed(version1 + "XTRA" + Le32(2) + "1")},
      {"a length beyond any file", Sealed(version1 + "XTRA" + Le32(0xFFFFFFFF) + "1")},
      {"half a record head", Sealed(version1 + "XTR")},
  };
  for (const auto &c : cases) EXPECT_FALSE(DecodeSideFile(c.File, read)) << c.What;
  // The counterpart with a matching length is accepted, so the refusals above come from the
  // layouts and not from the way Sealed builds a file.
  EXPECT_TRUE(DecodeSideFile(Sealed(version1 + "XTRA" + Le32(1) + "1"), read));
}

// The fuzz target of the loader starts from it: it must stay a sound side file.
TEST(SideFileLayout, TheFuzzSeedIsSound) {
  std::vector<NSideRecord> read;
  ASSERT_TRUE(DecodeSideFile(ReadAll(fs::path(ZIRPEL_FUZZ_SEEDS_DIR) / "ZIRPEL.EXT"), read));
  EXPECT_EQ(read.size(), 3u);
}

// The file name, the records and the state are globals that outlive a test, so each test starts by
// resetting them.
class SideFileTest : public testing::Test {
protected:
  void SetUp() override {
    StatsFileName = "ZIRPEL.STS";
    SideRecords.clear();
    SideState = NSideState::Missing;
  }
  ScopedTempDir dir{true};
};

TEST_F(SideFileTest, ItLiesBesideTheStatisticsFileWhereThatReallyLies) {
  fs::create_directory("real");
  // The link dangles, because no statistics file exists yet; the side file's place must be found
  // all the same.
  fs::create_symlink("real/ZIRPEL.STS", "ZIRPEL.STS");
  LoadSideFile();
  EXPECT_EQ(SideState, NSideState::Missing);
  EXPECT_EQ(SideFilePath(), fs::canonical("real") / "ZIRPEL.EXT");
  PutSideRecord("XTRA", "1");
  PutSideRecord("KURS", "km");
  PutSideRecord("XTRA", "0"); // replaced in its place
  NFileError error;
  ASSERT_TRUE(SaveSideFile(error)) << error.Text();
  // XTRA still comes first although it was put again last.
  EXPECT_EQ(ReadAll("real/ZIRPEL.EXT"), EncodeSideFile({{"XTRA", "0"}, {"KURS", "km"}}));
  SideRecords.clear();
  LoadSideFile();
  EXPECT_EQ(SideState, NSideState::Loaded);
  ASSERT_NE(FindSideRecord("KURS"), nullptr);
  EXPECT_EQ(*FindSideRecord("KURS"), "km");
  EXPECT_EQ(FindSideRecord("NONE"), nullptr);
}

TEST_F(SideFileTest, ADamagedFileIsKeptAsItsBackupByTheNextSave) {
  // Header 6, XTRA 9 and KURS 12 bytes make 27, so the cut falls inside the third record's tag.
  // The two complete records are not salvaged either.
  const std::string damaged = EncodeSideFile(Sample).substr(0, 30);
  WriteAll("ZIRPEL.EXT", damaged);
  LoadSideFile();
  EXPECT_EQ(SideState, NSideState::Damaged);
  EXPECT_TRUE(SideRecords.empty());
  PutSideRecord("XTRA", "1");
  NFileError error;
  ASSERT_TRUE(SaveSideFile(error)) << error.Text();
  EXPECT_EQ(ReadAll("ZIRPEL.EXT.BAK"), damaged);
  EXPECT_EQ(ReadAll("ZIRPEL.EXT"), EncodeSideFile({{"XTRA", "1"}}));
  // Sound now: the next save keeps no second copy.
  fs::remove("ZIRPEL.EXT.BAK");
  ASSERT_TRUE(SaveSideFile(error));
  EXPECT_FALSE(fs::exists("ZIRPEL.EXT.BAK"));
}

TEST_F(SideFileTest, OneThatCannotBeReadIsNeverSavedOver) {
  // A directory under the file's name cannot be read as a file even by root, whom permission bits
  // would not stop.
  fs::create_directories("ZIRPEL.EXT/inside");
  LoadSideFile();
  EXPECT_EQ(SideState, NSideState::Unreadable);
  PutSideRecord("XTRA", "1");
  NFileError error;
  EXPECT_FALSE(SaveSideFile(error));
  EXPECT_EQ(error.Err, EACCES);
  EXPECT_TRUE(fs::exists("ZIRPEL.EXT/inside"));
}

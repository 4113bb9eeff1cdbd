/*
 * Checks the trainer's statistics: the binary file they are loaded from and saved to, the lock on
 * that file, and the counters and lists kept in memory. The state lives in globals, so a test
 * typically sets them or writes a file by hand, calls load or save, and compares globals,
 * snapshots or raw bytes. Restart stands for a new program start in between and leaves the files
 * on disk alone. StatsNeedBackup links the two halves: a load sets it when the file is damaged,
 * and the next save then keeps a copy before replacing the file. Loads and saves expected to end
 * the process run in a child process.
 */
#include "stats/statistics.h"
#include "stats/statsfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/keyer.h"
#include "engine/morse.h"
#include "engine/settings.h"
#include "support/child_process.h"
#include "support/stats_snapshot.h"
#include "support/temp_dir.h"
#include "support/utils.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails without
// an exception.
Bytes ReadAll(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path &p, const Bytes &bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Little-endian pieces for building files by hand.
Bytes Word(int16_t w) {
  // Going through the unsigned type gives the two's complement bytes: Word(1000) is E8 03 and
  // Word(-3) is FD FF.
  const auto u = static_cast<uint16_t>(w);
  return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}
Bytes Long(int32_t l) {
  const auto u = static_cast<uint32_t>(l);
  return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
          static_cast<char>(u >> 24)};
}
// A text is stored as one length byte followed by its characters, so s may have at most 255 of
// them; a longer one would get a wrapped length.
Bytes Str(const std::string &s) {
  return static_cast<char>(s.size()) + s;
}

// Offsets in a file with the default settings and combinations.
constexpr size_t RecordsOffset = 4 + 6 + 55 + 2 + 203;
// 270 bytes before the records, 54 records of 12 bytes (648), the answer total (4) and two empty
// list counts (2 + 2) make 926.
constexpr size_t DefaultSize = 926;

// Saves as if the disk were full after limit bytes of a file.
void SaveWithFileSizeLimit(rlim_t limit) {
  std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of ending the process
  rlimit size;
  // The hard limit goes down as well, and an ordinary process cannot raise it again. This
  // therefore belongs in a child process, as EXPECT_EXIT provides.
  size.rlim_cur = size.rlim_max = limit;
  setrlimit(RLIMIT_FSIZE, &size);
  SaveStatistics();
}

// Saves as a user for whom file permissions count (root's writes ignore them).
void SaveAsOrdinaryUser() {
  // Giving up root cannot be undone, so this too must run in a child. If it fails, the exit code
  // 99 satisfies ExitedNonZero, but the expected message is missing and the test still fails.
  if (geteuid() == 0 && setuid(65534) != 0) _exit(99);
  SaveStatistics();
}

// A child ended by a signal does not count, so a crash cannot pass for a reported run-time error.
bool ExitedNonZero(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

// Every test runs in an empty directory with the trainer just started.
class StatisticsTest : public testing::Test {
protected:
  void SetUp() override { Restart(); }
  // Static and callable in the middle of a test: whatever the test sees after the following load
  // must have come from the file.
  static void Restart() {
    ResetStatistics();
    SetDefaultSettings();
    StatsFileName = "ZIRPEL.STS";
    StatsNeedBackup = false;
  }
  static std::string Snapshot() { return StatsSnapshot(); }
  // A record with every kind of field away from its default.
  static void FillEverything() {
    TestText = "paris";
    Tempo = 300;
    CharPause = 1;
    TonePitch = 3000;
    CharSet = "ab\x84";
    CharSetNames->AddString("Meine \x94");
    CharSetTexts->AddString("xyz");
    for (int k = 0; k < RepertoireSize; ++k) {
      CharStat &e = *CharStatOf(static_cast<uint8_t>(Repertoire[k]));
      // Already the first record has values too large for 16 bits, 32768 here and 65535 in
      // TimeSum, so a field stored or read too narrowly shows up.
      e.Frequency = 32768 + k * 1000003;
      e.Correct = static_cast<int16_t>(k);
      e.Answers = static_cast<int16_t>(50 - k % 7);
      e.TimeSum = 65535 + k * 70001;
    }
    // Also beyond the signed 16-bit range.
    AnswerTotal = 40000;
    for (int k = 0; k < MaxProgress; ++k) ProgressHistory[k] = {int16_t(k * 3), int16_t(-k)};
    ProgressCount = MaxProgress;
    for (int k = 0; k < MaxTests; ++k)
      AddTest(int16_t(5 + k), int16_t(k * 100), uint8_t(k % 2 ? 0x21 : 0x15));
    // AddTest starts a test with 0 errors, so these are set afterwards: a negative count in the
    // last entry and the largest 16-bit value in the first.
    TestList[TestCount - 1].Errors = -3;
    TestList[0].Errors = 32767;
  }
  ScopedTempDir dir{true};
};

} // namespace

// --- the file ---

TEST_F(StatisticsTest, TheDefaultFileHas926BytesAndLoadsIntoTheDefaults) {
  const std::string defaults = Snapshot();
  SaveStatistics();
  const Bytes file = ReadAll("ZIRPEL.STS");
  ASSERT_EQ(file.size(), DefaultSize);
  // The test text, then tempo, pause and pitch as words: 4 + 6 = 10 bytes.
  EXPECT_EQ(file.substr(0, 10), Str("vvv") + Word(30) + Word(10) + Word(1000));
  // The default character set equals the text of the first combination: a length byte and 54
  // characters.
  EXPECT_EQ(file.substr(10, 55), Str(CharSetTexts->StringAt(0)));
  EXPECT_EQ(file.substr(65, 2), Word(4));
  // \x36 is the length 54 of the first combination's text. The literal is split because "a" is a
  // hex digit and would otherwise become part of the escape.
  EXPECT_EQ(file.substr(67, 15), Str("Alle Zeichen") + "\x36"
                                                       "a");
  EXPECT_EQ(file.substr(RecordsOffset, 648), Bytes(648, '\0'));
  EXPECT_EQ(file.substr(RecordsOffset + 648), Long(0) + Word(0) + Word(0));

  // Everything is moved away from the defaults first, otherwise a load that did nothing would
  // pass.
  TestText = "x";
  Tempo = 77;
  CharSetNames->FreeAllItems();
  CharSetTexts->FreeAllItems();
  LoadStatistics();
  EXPECT_EQ(Snapshot(), defaults);
  EXPECT_FALSE(StatsNeedBackup);
}

TEST_F(StatisticsTest, RecordsFollowTheRepertoireOrder) {
  // The values have differing bytes, so a wrong byte order or a neighbouring field would be
  // noticed.
  CharStatOf('b')->Frequency = 0x12345678;
  CharStatOf('$')->Correct = 0x0102;
  CharStatOf(0x82)->TimeSum = 0x0A0B0C0D; // e-acute comes after "$" here
  CharStatOf('_')->Answers = -2;
  SaveStatistics();
  const Bytes file = ReadAll("ZIRPEL.STS");
  // A record's place is its character's index in the repertoire times 12. Within it Frequency lies
  // at 0, Correct at 4, Answers at 6 and TimeSum at 8.
  EXPECT_EQ(file.substr(RecordsOffset + 12 * 1, 4), Long(0x12345678));
  EXPECT_EQ(file.substr(RecordsOffset + 12 * 29 + 4, 2), Word(0x0102));
  EXPECT_EQ(file.substr(RecordsOffset + 12 * 30 + 8, 4), Long(0x0A0B0C0D));
  EXPECT_EQ(file.substr(RecordsOffset + 12 * 53 + 6, 2), Word(-2));
}

TEST_F(StatisticsTest, EveryFieldSurvivesARoundTrip) {
  FillEverything();
  const std::string saved = Snapshot();
  SaveStatistics();
  const Bytes file = ReadAll("ZIRPEL.STS");
  // In file order: test text, three settings, character set, combination count, the default
  // combinations, the added one (8 + 4), records, answer total, then each list behind its count
  // with 4 bytes per point and 7 per test. That makes 3705 bytes.
  EXPECT_EQ(file.size(), 6 + 6 + 4 + 2 + 203 + 12 + 648 + 4 + 2 + 4 * 256 + 2 + 7 * 256);
  // The last test was added with k = 255: tempo 5 + 255, 100 * 255 characters, 0x21 because k is
  // odd, and the error count set afterwards.
  EXPECT_EQ(file.substr(file.size() - 7), Word(260) + Word(25500) + "\x21" + Word(-3));

  Restart();
  LoadStatistics();
  EXPECT_EQ(Snapshot(), saved);
  EXPECT_EQ(CharStatOf('a')->Frequency, 32768);
  EXPECT_EQ(CharStatOf('a')->TimeSum, 65535);
  EXPECT_EQ(AnswerTotal, 40000);
  EXPECT_FALSE(StatsNeedBackup);
  // Saving what was just loaded gives the same bytes, so repeated loads and saves do not alter the
  // record.
  SaveStatistics();
  EXPECT_EQ(ReadAll("ZIRPEL.STS"), file);
}

// The browser build compares these bytes with the ones it saved last to find a
// change: they must be the file a save writes, and any change must show.
TEST_F(StatisticsTest, TheBytesOfTheRecordAreWhatASaveWrites) {
  // The bytes are taken before the save, so the function has to build them from memory, not from a
  // file.
  const Bytes defaults = StatisticsFileBytes();
  SaveStatistics();
  EXPECT_EQ(defaults, ReadAll("ZIRPEL.STS"));
  FillEverything();
  const Bytes filled = StatisticsFileBytes();
  SaveStatistics();
  EXPECT_EQ(filled, ReadAll("ZIRPEL.STS"));
  // The changes build on one another, and each differs from the state before it; Tempo, for
  // instance, is 300 after FillEverything.
  const std::function<void()> changes[] = {
      [] { Tempo = 299; },
      [] { RecordAnswer('a', 5, false); },
      [] { TestList[0].Errors = 1; },
      [] { CharSetNames->AddString("Neu"); },
  };
  for (const auto &change : changes) {
    const Bytes before = StatisticsFileBytes();
    change();
    EXPECT_NE(StatisticsFileBytes(), before);
  }
}

TEST_F(StatisticsTest, NoCombinationsLoadAsEmptyCollections) {
  // Names and texts belong together by index, so both lists are emptied.
  CharSetNames->FreeAllItems();
  CharSetTexts->FreeAllItems();
  CharSet = "xyz";
  SaveStatistics();
  // This brings the four default combinations back, so the load has to remove them and not merely
  // add nothing.
  Restart();
  LoadStatistics();
  EXPECT_EQ(CharSetNames->Count(), 0);
  EXPECT_EQ(CharSetTexts->Count(), 0);
  EXPECT_EQ(CharSet, "xyz");
  EXPECT_FALSE(StatsNeedBackup);
}

TEST_F(StatisticsTest, AMissingFileKeepsTheDefaults) {
  const std::string defaults = Snapshot();
  LoadStatistics();
  EXPECT_EQ(Snapshot(), defaults);
  EXPECT_FALSE(StatsNeedBackup);
  EXPECT_FALSE(fs::exists("ZIRPEL.STS"));
}

// The fuzz target of the loader starts from these: they must stay files the program
// would write, one of them with both lists full.
TEST_F(StatisticsTest, TheFuzzSeedsAreCleanFilesOneOfThemFull) {
  // The seeds are read where they lie, while the save goes to the test's own directory.
  const fs::path seeds = ZIRPEL_FUZZ_SEEDS_DIR;
  const struct {
    const char *Name;
    int Tests, Points;
  } cases[] = {{"ZIRPEL.STS", 0, 0}, {"full-ZIRPEL.STS", MaxTests, MaxProgress}};
  for (const auto &c : cases) {
    Restart();
    StatsFileName = (seeds / c.Name).string();
    const Bytes seed = ReadAll(StatsFileName);
    LoadStatistics();
    EXPECT_FALSE(StatsNeedBackup) << c.Name;
    EXPECT_EQ(TestCount, c.Tests) << c.Name;
    EXPECT_EQ(ProgressCount, c.Points) << c.Name;
    // Must come before the save, which would otherwise replace the seed itself.
    StatsFileName = "ZIRPEL.STS";
    SaveStatistics();
    // Compared inside EXPECT_TRUE, a mismatch reports the seed's name and not two binary dumps.
    EXPECT_TRUE(ReadAll("ZIRPEL.STS") == seed) << c.Name;
  }
}

// --- damaged files ---

TEST_F(StatisticsTest, ATruncatedFileLoadsAsFarAsItGoes) {
  FillEverything();
  SaveStatistics();
  const Bytes full = ReadAll("ZIRPEL.STS");
  const std::string saved = Snapshot();
  Restart();
  const std::string defaults = Snapshot();

  // Every proper prefix is tried, including the empty file, which counts as damaged, unlike a
  // missing one.
  for (size_t length = 0; length < full.size(); ++length) {
    Restart();
    WriteAll("ZIRPEL.STS", full.substr(0, length));
    LoadStatistics();
    ASSERT_TRUE(StatsNeedBackup) << length;
    // Wherever the cut falls, the counts must stay within the fixed size of the arrays.
    ASSERT_LE(ProgressCount, MaxProgress);
    ASSERT_LE(TestCount, MaxTests);
    if (length < 6) {
      ASSERT_EQ(Snapshot(), defaults) << length; // not even the scale text is complete
    }
  }

  // Cut inside the character records: the settings and the complete records are
  // taken, the rest stays at the defaults.
  Restart();
  // The part before the records as FillEverything leaves it, 233 bytes.
  const size_t recordsStart = 6 + 6 + 4 + 2 + 203 + 12;
  // Two whole records, for a and b, and 5 of the 12 bytes of the one for c.
  WriteAll("ZIRPEL.STS", full.substr(0, recordsStart + 12 * 2 + 5));
  LoadStatistics();
  EXPECT_EQ(Tempo, 300);
  EXPECT_EQ(CharSetNames->Count(), 5);
  // b has k = 1, so this is 65535 + 1 * 70001.
  EXPECT_EQ(CharStatOf('b')->TimeSum, 65535 + 70001);
  EXPECT_EQ(CharStatOf('c')->Frequency, 0);
  // The total lies behind the cut and was not reached.
  EXPECT_EQ(AnswerTotal, 0);

  // Cut inside the test list: the complete tests are kept.
  Restart();
  // The last test loses its final 3 of 7 bytes and is dropped whole. The one before it has k =
  // 254, hence 25400 characters.
  WriteAll("ZIRPEL.STS", full.substr(0, full.size() - 3));
  LoadStatistics();
  EXPECT_EQ(TestCount, MaxTests - 1);
  EXPECT_EQ(ProgressCount, MaxProgress);
  EXPECT_EQ(TestList[MaxTests - 2].Chars, 25400);

  // The complete file is clean again.
  Restart();
  WriteAll("ZIRPEL.STS", full);
  LoadStatistics();
  EXPECT_FALSE(StatsNeedBackup);
  EXPECT_EQ(Snapshot(), saved);
}

namespace {

// A file with default settings and records, and the given middle and tail parts.
Bytes HandMade(const Bytes &combinations, const Bytes &lists) {
  // Both parts bring their own count words, so a test can give a count that is negative or too
  // large.
  return Str("vvv") + Word(30) + Word(10) + Word(1000) + Str("abc") + combinations +
         Bytes(648, '\0') + Long(0) + lists;
}

} // namespace

TEST_F(StatisticsTest, MoreThan256CombinationsKeepTheFirst256) {
  // The count tells the truth and all 300 pairs are there; only the number that can be kept is
  // exceeded.
  Bytes combinations = Word(300);
  for (int k = 0; k < 300; ++k) combinations += Str("n" + std::to_string(k)) + Str("e");
  WriteAll("ZIRPEL.STS",
           HandMade(combinations, Word(0) + Word(1) + Word(40) + Word(9) + "\x21" + Word(2)));
  LoadStatistics();
  EXPECT_EQ(CharSetNames->Count(), 256);
  EXPECT_EQ(CharSetTexts->Count(), 256);
  EXPECT_EQ(CharSetNames->StringAt(255), "n255");
  // What follows the combinations is still read in its place.
  ASSERT_EQ(TestCount, 1);
  // The 44 surplus pairs have to be read and thrown away. Stopping after the 256th would take
  // their bytes for the records and lists.
  EXPECT_EQ(TestList[0].Tempo, 40);
  EXPECT_EQ(TestList[0].Errors, 2);
  EXPECT_TRUE(StatsNeedBackup);
}

TEST_F(StatisticsTest, OverlongListsKeepTheNewest256) {
  // Each entry carries its own index as a value, which shows afterwards which ones were kept.
  Bytes points = Word(300), tests = Word(260);
  for (int k = 0; k < 300; ++k) points += Word(int16_t(k)) + Word(1);
  for (int k = 0; k < 260; ++k) tests += Word(30) + Word(int16_t(k)) + "\x10" + Word(0);
  WriteAll("ZIRPEL.STS", HandMade(Word(0), points + tests));
  LoadStatistics();
  EXPECT_EQ(ProgressCount, 256);
  // 300 - 256 = 44 points are dropped from the front; of the 260 tests it is 4.
  EXPECT_EQ(ProgressHistory[0].ErrorRate, 44);
  EXPECT_EQ(ProgressHistory[255].ErrorRate, 299);
  EXPECT_EQ(TestCount, 256);
  EXPECT_EQ(TestList[0].Chars, 4);
  EXPECT_EQ(TestList[255].Chars, 259);
  EXPECT_TRUE(StatsNeedBackup);
}

TEST_F(StatisticsTest, NegativeCountsStopTheLoad) {
  // The character set comes before the combination count and is therefore still taken; nothing
  // behind the count can be located any more.
  WriteAll("ZIRPEL.STS", HandMade(Word(-1), Word(0) + Word(0)));
  LoadStatistics();
  EXPECT_EQ(CharSet, "abc");
  EXPECT_EQ(CharSetNames->Count(), 4); // the defaults stay
  EXPECT_TRUE(StatsNeedBackup);

  Restart();
  // Here the negative count is that of the tests, after an empty list of points.
  WriteAll("ZIRPEL.STS", HandMade(Word(0), Word(0) + Word(-5)));
  LoadStatistics();
  EXPECT_EQ(TestCount, 0);
  EXPECT_TRUE(StatsNeedBackup);
}

TEST_F(StatisticsTest, SettingsAreBroughtIntoTheirRanges) {
  // Tempo may be 5 to 300, the pause 1 to 10 and the pitch 0 to 3000. The first three cases lie
  // just outside or at the ends of the 16-bit range; the last two sit on the limits and must not
  // mark the file as damaged.
  struct Case {
    int16_t tempo, pause, pitch;
    int16_t wantTempo, wantPause, wantPitch;
    bool damaged;
  } cases[] = {
      {0, 0, -1, 5, 1, 0, true},
      {301, 11, 3001, 300, 10, 3000, true},
      {-32768, 32767, 32767, 5, 10, 3000, true},
      {5, 1, 0, 5, 1, 0, false},
      {300, 10, 3000, 300, 10, 3000, false},
  };
  for (const Case &k : cases) {
    Restart();
    WriteAll("ZIRPEL.STS", Str("vvv") + Word(k.tempo) + Word(k.pause) + Word(k.pitch) + Str("abc") +
                               Word(0) + Bytes(648, '\0') + Long(0) + Word(0) + Word(0));
    LoadStatistics();
    EXPECT_EQ(Tempo, k.wantTempo) << k.tempo;
    EXPECT_EQ(CharPause, k.wantPause) << k.pause;
    EXPECT_EQ(TonePitch, k.wantPitch) << k.pitch;
    EXPECT_EQ(StatsNeedBackup, k.damaged) << k.tempo;
    EXPECT_GT(UnitMicros, 0u);
  }
}

TEST_F(StatisticsTest, TextsTheProgramWouldChangeMarkTheFileDamaged) {
  // In the first case only the last byte goes and the blank before it stays. In the second, B, the
  // blank, ! and \x8E drop out of the set while \x84 remains. Changing either text is enough to
  // set the flag.
  const struct {
    Bytes StoredText, StoredSet;
    std::string Text, Set;
    bool Damaged;
  } cases[] = {
      {"paris \x8E", "abc", "paris ", "abc", true},    // the test text is normalised
      {"vvv", "aB c!\x8E\x84", "vvv", "ac\x84", true}, // CharSet keeps repertoire characters
      {"paris", "abc", "paris", "abc", false},
  };
  for (const auto &c : cases) {
    Restart();
    WriteAll("ZIRPEL.STS", Str(c.StoredText) + Word(30) + Word(10) + Word(1000) + Str(c.StoredSet) +
                               Word(0) + Bytes(648, '\0') + Long(0) + Word(0) + Word(0));
    LoadStatistics();
    EXPECT_EQ(TestText, c.Text) << c.StoredText;
    EXPECT_EQ(CharSet, c.Set) << c.StoredSet;
    EXPECT_EQ(StatsNeedBackup, c.Damaged) << c.StoredText << "|" << c.StoredSet;
  }
}

TEST_F(StatisticsTest, TrailingBytesMarkTheFileDamaged) {
  SaveStatistics();
  const Bytes file = ReadAll("ZIRPEL.STS");
  WriteAll("ZIRPEL.STS", file + "junk");
  const std::string defaults = Snapshot();
  LoadStatistics();
  EXPECT_EQ(Snapshot(), defaults);
  // All values were read correctly, yet the next save would lose the extra bytes, so the file
  // needs its backup.
  EXPECT_TRUE(StatsNeedBackup);
}

TEST_F(StatisticsTest, ADamagedFileIsKeptBesideTheNewOne) {
  // Ends in the middle of the second setting.
  const Bytes damaged = Str("vvv") + Word(0) + "\x01";
  WriteAll("ZIRPEL.STS", damaged);
  LoadStatistics();
  ASSERT_TRUE(StatsNeedBackup);
  SaveStatistics();
  EXPECT_EQ(ReadAll("ZIRPEL.BAK"), damaged);
  EXPECT_EQ(fs::file_size("ZIRPEL.STS"), DefaultSize);
  // A successful save clears the flag, so later saves do not replace the backup with a copy of the
  // new file.
  EXPECT_FALSE(StatsNeedBackup);

  // A clean file makes no backup, and an old one is left alone.
  fs::remove("ZIRPEL.BAK");
  Restart();
  LoadStatistics();
  SaveStatistics();
  EXPECT_FALSE(fs::exists("ZIRPEL.BAK"));
}

TEST(StatisticsDeathTest, AFileThatCannotBeReadIsARunTimeError) {
  ScopedTempDir dir(true);
  ResetStatistics();
  SetDefaultSettings();
  StatsFileName = "ZIRPEL.STS";
  // Opening or reading a directory as a file fails for every user, root included.
  fs::create_directory("ZIRPEL.STS");
  // The load runs in a child, and the message is matched against what that child writes to
  // standard error.
  EXPECT_EXIT(LoadStatistics(), ExitedNonZero, "Laufzeitfehler 5");
  // A pipe of that name would block the start for ever.
  fs::remove("ZIRPEL.STS");
  // Opening a pipe for reading waits until somebody opens it for writing, so a load that opened it
  // the ordinary way would hang here.
  ASSERT_EQ(mkfifo("ZIRPEL.STS", 0600), 0);
  EXPECT_EXIT(LoadStatistics(), ExitedNonZero, "Laufzeitfehler 5: ZIRPEL.STS");
}

// --- saving safely ---

// The names in the directory, sorted.
std::vector<std::string> Listing() {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  // Directory entries come in no particular order. Sorting goes by bytes, so capitals come first
  // and "victim" last.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(StatisticsTest, NothingPlantedBesideTheFileBlocksOrRedirectsTheSave) {
  const struct {
    const char *What;
    void (*Plant)();
  } cases[] = {
      {"a directory", [] { fs::create_directory("ZIRPEL.STS.tmp"); }},
      {"a link to another file", [] { fs::create_symlink("victim", "ZIRPEL.STS.tmp"); }},
  };
  for (const auto &c : cases) {
    // For a link this removes the link itself, not the file it points to.
    fs::remove_all("ZIRPEL.STS.tmp");
    WriteAll("victim", "precious");
    c.Plant();
    Tempo = 77;
    SaveStatistics();
    // Back to another value, so that the 77 can only come from the file.
    Tempo = 30;
    LoadStatistics();
    EXPECT_EQ(Tempo, 77) << c.What;
    EXPECT_EQ(ReadAll("victim"), "precious") << c.What;
    // The planted entry is still there, and no other temporary file is left behind.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"ZIRPEL.STS", "ZIRPEL.STS.tmp", "victim"}))
        << c.What;
  }
}

TEST_F(StatisticsTest, AFailedSaveLeavesTheFileAndItsBackupIntactAndTellsWhy) {
  FillEverything();
  SaveStatistics();
  const Bytes good = ReadAll("ZIRPEL.STS");
  const Bytes damaged = good + "junk";
  // The complete file has 3705 bytes. A limit of 400 stops the new file; a limit of 3707 lets it
  // through but stops the copy of the damaged one, which has 3709.
  const struct {
    const char *What;
    Bytes File;
    rlim_t Limit; // the disk is full after this many bytes of a file
  } cases[] = {
      {"the new file", good, 400}, // room for the report on standard error
      // Room for the new file but not for the copy of the damaged one.
      {"the backup of a damaged file", damaged, good.size() + 2},
  };
  for (const auto &c : cases) {
    Restart();
    WriteAll("ZIRPEL.STS", c.File);
    WriteAll("ZIRPEL.BAK", "earlier backup");
    LoadStatistics();
    // Limit and save apply to the child only, so the loop goes on with an unlimited process.
    EXPECT_EXIT(SaveWithFileSizeLimit(c.Limit), ExitedNonZero,
                "Laufzeitfehler 101: .*ZIRPEL\\.(STS|BAK)\\.tmp.* \\(File too large\\); "
                "ZIRPEL.STS bleibt unver")
        << c.What;
    EXPECT_EQ(ReadAll("ZIRPEL.STS"), c.File) << c.What;
    EXPECT_EQ(ReadAll("ZIRPEL.BAK"), "earlier backup") << c.What;
    // The temporary file of the failed save has been removed again.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"ZIRPEL.BAK", "ZIRPEL.STS"})) << c.What;
  }
  // Without the limit the same state can be saved, the damaged file of the last case included.
  SaveStatistics();
  EXPECT_EQ(fs::file_size("ZIRPEL.STS"), good.size());
}

TEST_F(StatisticsTest, ADirectoryNamedLikeTheBackupLeadsToAnotherNameAndIsTold) {
  const Bytes damaged = Str("vvv") + Word(0) + "\x01";
  // The directory has contents, so it cannot simply be replaced by a file or removed as empty.
  fs::create_directories("ZIRPEL.BAK/inside");
  WriteAll("ZIRPEL.STS", damaged);
  LoadStatistics();
  testing::internal::CaptureStderr();
  // The save succeeds here and the process goes on, so the message is captured directly and not
  // from a child.
  SaveStatistics();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadAll("ZIRPEL.BAK.1"), damaged);
  EXPECT_TRUE(fs::exists("ZIRPEL.BAK/inside"));
  const std::string here = fs::current_path().string();
  EXPECT_NE(told.find(here + "/ZIRPEL.BAK ist ein Verzeichnis; die Sicherung steht in " + here +
                      "/ZIRPEL.BAK.1"),
            std::string::npos)
      << told;
}

TEST_F(StatisticsTest, SavingRespectsThePermissionsOfThePreviousFile) {
  SaveStatistics();
  const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  // The save puts a new file in place of the old one, so the mode has to be carried over
  // explicitly; a new file would otherwise get the default one.
  fs::permissions("ZIRPEL.STS", ownerOnly);
  Tempo = 100;
  SaveStatistics();
  EXPECT_EQ(fs::status("ZIRPEL.STS").permissions(), ownerOnly); // a private file stays private
  Restart();
  LoadStatistics();
  EXPECT_EQ(Tempo, 100);

  // A write-protected file is left as it is, even where the directory may be written.
  const Bytes previous = ReadAll("ZIRPEL.STS");
  // With write access to the directory an ordinary user could replace the file despite its mode,
  // so the refusal has to come from a check of the file itself.
  fs::permissions(".", fs::perms::all);
  fs::permissions("ZIRPEL.STS",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Tempo = 200;
  EXPECT_EXIT(SaveAsOrdinaryUser(), ExitedNonZero, "Laufzeitfehler 5: /.*/ZIRPEL.STS \\(");
  EXPECT_EQ(ReadAll("ZIRPEL.STS"), previous);
  // The refused save leaves no temporary file either.
  EXPECT_EQ(Listing(), std::vector<std::string>{"ZIRPEL.STS"});
}

TEST_F(StatisticsTest, ALinkedFileIsReplacedWhereItLies) {
  fs::create_directory("elsewhere");
  fs::create_symlink("elsewhere/ZIRPEL.STS", "ZIRPEL.STS"); // dangling until the first save
  // The first save has to create the file at the link's target, the second has to replace an
  // existing one there.
  SaveStatistics();
  Tempo = 120;
  SaveStatistics();
  // Replacing the link itself would leave a plain file here and the old data elsewhere.
  EXPECT_TRUE(fs::is_symlink("ZIRPEL.STS"));
  EXPECT_EQ(fs::file_size("elsewhere/ZIRPEL.STS"), DefaultSize);
  Restart();
  LoadStatistics();
  EXPECT_EQ(Tempo, 120);
}

TEST_F(StatisticsTest, ALinkPlantedAfterTheStartIsReplacedNotWrittenThrough) {
  // The order matters: in the test above the link was there before the first load or save and is
  // followed, here it appears after the load and is replaced.
  LoadStatistics(); // no file at the start
  WriteAll("victim", "precious");
  fs::create_symlink(fs::absolute("victim"), "ZIRPEL.STS");
  StatsNeedBackup = true; // not even a backup is read through it
  SaveStatistics();
  EXPECT_FALSE(fs::is_symlink("ZIRPEL.STS"));
  EXPECT_EQ(fs::file_size("ZIRPEL.STS"), DefaultSize);
  EXPECT_EQ(ReadAll("victim"), "precious");
  // No ZIRPEL.BAK appears, although the flag asked for a backup.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"ZIRPEL.STS", "victim"}));
}

TEST_F(StatisticsTest, AHugeDamagedFileIsReadOnlyAsFarAsTheLayoutGoesAndKeptWhole) {
  SaveStatistics();
  const Bytes good = ReadAll("ZIRPEL.STS");
  // Far beyond the largest layout; sparse, so it costs no disk.
  const uintmax_t huge = uintmax_t{64} << 20;
  { std::ofstream("ZIRPEL.STS", std::ios::binary | std::ios::app) << "tail"; }
  // Growing the file fills it with zero bytes up to 64 MiB.
  fs::resize_file("ZIRPEL.STS", huge);
  LoadStatistics();
  EXPECT_TRUE(StatsNeedBackup);
  // Guards the premise of the test: should the layout ever grow past this size, the test would
  // prove nothing.
  EXPECT_GT(huge, MaxStatsFileSize);
  SaveStatistics();
  ASSERT_EQ(fs::file_size("ZIRPEL.BAK"), huge);
  std::ifstream backup("ZIRPEL.BAK", std::ios::binary);
  // Only the first 930 bytes are compared, the old file and the tail; the size check above covers
  // the rest.
  Bytes head(good.size() + 4, '\0');
  backup.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_EQ(head, good + "tail");
  EXPECT_EQ(ReadAll("ZIRPEL.STS"), good);
}

// A second running copy of the program is a process of its own.
TEST_F(StatisticsTest, TheLockRefusesASecondCopyAlsoThroughALinkToTheSameFile) {
  fs::create_directories("shared");
  fs::create_directories("other");
  // A relative link target counts from the link's own directory, hence the "../".
  fs::create_symlink("../shared/ZIRPEL.STS", "other/ZIRPEL.STS");
  StatsFileName = "shared/ZIRPEL.STS";
  ASSERT_TRUE(LockStatsFile());
  EXPECT_TRUE(LockStatsFile()); // the holder itself again
  // The child reports 1 when it gets the lock and 0 when it is refused.
  const auto secondCopy = [](const char *file) {
    return InChild([file] {
      // Without this the child would count as the holder, and the holder may lock again, so the
      // refusal would go untested.
      UnlockStatsFile(); // the inherited copy of the first one's lock
      StatsFileName = file;
      LoadStatistics();
      return LockStatsFile() ? 1 : 0;
    });
  };
  EXPECT_EQ(secondCopy("shared/ZIRPEL.STS"), 0);
  EXPECT_EQ(secondCopy("other/ZIRPEL.STS"), 0); // another name, the same file
  UnlockStatsFile();
  // The same call succeeds once the lock is released, so the refusals before were due to the lock
  // and not to the link.
  EXPECT_EQ(secondCopy("other/ZIRPEL.STS"), 1);
  UnlockStatsFile();
}

// --- the record ---

TEST_F(StatisticsTest, AnswersDecayTowardsTheLast50) {
  // The last argument says whether the answer was wrong. The count stops at 50, and from then on
  // each new answer displaces a share of the old ones.
  for (int i = 0; i < 60; ++i) RecordAnswer('e', 10, false);
  EXPECT_EQ(CharStatOf('e')->Answers, 50);
  EXPECT_EQ(CharStatOf('e')->Correct, 50);
  RecordAnswer('e', 10, true);
  EXPECT_EQ(CharStatOf('e')->Answers, 50);
  EXPECT_EQ(CharStatOf('e')->Correct, 49);

  for (int i = 0; i < 10; ++i) RecordAnswer('t', 5, false);
  EXPECT_EQ(CharStatOf('t')->Correct, 10);
  EXPECT_EQ(CharStatOf('t')->Answers, 10);
  RecordAnswer('t', 5, true); // below 50 a wrong answer leaves Correct where it is
  EXPECT_EQ(CharStatOf('t')->Correct, 10);
  EXPECT_EQ(CharStatOf('t')->Answers, 11);

  for (int i = 0; i < 1000; ++i) RecordAnswer('a', 20, false);
  // The sum settles near 50 answers of 20 each, that is 1000. The margin of 50 allows for the
  // rounding of whole numbers at each step.
  EXPECT_GE(CharStatOf('a')->TimeSum, 50 * 20 - 50);
  EXPECT_LE(CharStatOf('a')->TimeSum, 50 * 20 + 50);
  // 61 answers for e, 11 for t and 1000 for a; unlike the counts per character, the total does not
  // stop at 50.
  EXPECT_EQ(AnswerTotal, 1072);
}

TEST_F(StatisticsTest, ReactionTimesAreTakenAs0To32767) {
  // The time is limited, not cut to 16 bits, which would turn 100000 into -31072.
  RecordAnswer('e', 100000, false);
  EXPECT_EQ(CharStatOf('e')->TimeSum, 32767);
  RecordAnswer('t', -5, false);
  EXPECT_EQ(CharStatOf('t')->TimeSum, 0);
}

TEST_F(StatisticsTest, CharactersOutsideTheRepertoireAreNotRecorded) {
  const std::string before = Snapshot();
  // A capital letter, a blank, zero, a high code and a punctuation mark; none of them has a record
  // to write to.
  for (uint8_t ch : {uint8_t('A'), uint8_t(' '), uint8_t(0), uint8_t(200), uint8_t('!')})
    RecordAnswer(ch, 5, false);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(StatisticsTest, EveryHundredthAnswerAddsAProgressPoint) {
  for (int i = 0; i < 99; ++i) RecordAnswer('e', 10, true);
  EXPECT_EQ(ProgressCount, 0);
  RecordAnswer('e', 10, true);
  ASSERT_EQ(ProgressCount, 1);
  // Error rates are in thousandths.
  EXPECT_EQ(ProgressHistory[0].ErrorRate, 1000); // every answer had an error
  ComputeTotals();
  // 100 answers were given, but one character counts for at most 50.
  EXPECT_EQ(SumAnswers, 50);
  EXPECT_EQ(ProgressHistory[0].AvgTime, SumTime / 50);
  EXPECT_GT(ProgressHistory[0].AvgTime, 0);
  EXPECT_LE(ProgressHistory[0].AvgTime, 10);

  // 50 answers each for a and b. With the 50 of e, all wrong, 100 of 150 are correct, so the rate
  // is 50 * 1000 / 150 = 333.
  for (int i = 0; i < 100; ++i) RecordAnswer(i % 2 ? 'a' : 'b', 4, false);
  ASSERT_EQ(ProgressCount, 2);
  ComputeTotals();
  EXPECT_EQ(SumAnswers, 150);
  EXPECT_EQ(SumCorrect, 100);
  EXPECT_EQ(ProgressHistory[1].ErrorRate, 333);
}

TEST_F(StatisticsTest, The257thPointDropsTheOldest) {
  // One point per 100 answers fills the list exactly. Wrong answers stop after 150, so the first
  // point has the rate 1000 and the second a lower one; the rising times keep later points apart.
  for (int i = 0; i < 25600; ++i) RecordAnswer(i < 300 ? 'e' : 't', int16_t(i / 100), i < 150);
  ASSERT_EQ(ProgressCount, 256);
  // Copies, because the entries move when the next point is added.
  const ProgressPoint second = ProgressHistory[1], last = ProgressHistory[255];
  EXPECT_NE(ProgressHistory[0].ErrorRate, second.ErrorRate);
  for (int i = 0; i < 100; ++i) RecordAnswer('t', 1, false);
  EXPECT_EQ(AnswerTotal, 25700);
  EXPECT_EQ(ProgressCount, 256);
  EXPECT_EQ(ProgressHistory[0].ErrorRate, second.ErrorRate);
  EXPECT_EQ(ProgressHistory[0].AvgTime, second.AvgTime);
  EXPECT_EQ(ProgressHistory[254].AvgTime, last.AvgTime);
}

TEST_F(StatisticsTest, DamagedFiguresNeverDivideByZeroOrOverflow) {
  // One short of a hundred, so the next answer computes a progress point from the damaged figures.
  AnswerTotal = 99;
  CharStatOf('t')->Answers = -5; // the totals end up without any answers
  // Two of these already exceed 32 bits when added up for the totals.
  CharStatOf('a')->TimeSum = 2147483647;
  CharStatOf('b')->TimeSum = 2147483647;
  // This sum overflows by itself: with 32767 added it would be 2147515767, above the limit of
  // 2147483647.
  CharStatOf('e')->TimeSum = 2147483000;
  RecordAnswer('e', 32767, false);
  EXPECT_EQ(ProgressCount, 1);
  AnswerTotal = 2147483647;
  RecordAnswer('e', 1, false);
  // The total wraps round to the smallest value. It is written as a difference because 2147483648
  // does not fit an int.
  EXPECT_EQ(AnswerTotal, -2147483647 - 1);
}

TEST_F(StatisticsTest, AFullTestListDropsItsOldest) {
  for (int k = 0; k < MaxTests; ++k) AddTest(30, int16_t(k), 0x15);
  // Marks one entry, to show that a test moves together with its error count.
  TestList[5].Errors = 4;
  AddTest(40, 999, 0x21);
  EXPECT_EQ(TestCount, 256);
  EXPECT_EQ(TestList[0].Chars, 1);
  EXPECT_EQ(TestList[4].Errors, 4);
  EXPECT_EQ(TestList[255].Chars, 999);
  EXPECT_EQ(TestList[255].Errors, 0);
  // The solution check is dismissed: the new test goes again.
  RemoveTest(TestCount - 1);
  EXPECT_EQ(TestCount, 255);
  // The dropped oldest moved every entry down by one, so index 254 holds the test added with k =
  // 255.
  EXPECT_EQ(TestList[254].Chars, 255);
}

TEST_F(StatisticsTest, RemoveTestMovesTheLaterOnesDown) {
  for (int k = 0; k < 4; ++k) AddTest(int16_t(20 + k), int16_t(k), 0x10);
  RemoveTest(1);
  ASSERT_EQ(TestCount, 3);
  EXPECT_EQ(TestList[0].Tempo, 20);
  EXPECT_EQ(TestList[1].Tempo, 22);
  EXPECT_EQ(TestList[2].Tempo, 23);
  // Indexes outside the list, here below 0 and equal to the count, are ignored.
  RemoveTest(-1);
  RemoveTest(3);
  EXPECT_EQ(TestCount, 3);
  // Removing the first entry three times empties the list, the last time with nothing left to move
  // down.
  RemoveTest(0);
  RemoveTest(0);
  RemoveTest(0);
  EXPECT_EQ(TestCount, 0);
}

/*
 * Runs the start-up, load and save steps against a headless platform in a scratch directory and
 * checks what reaches the disk. StartModules puts the in-memory globals back to their defaults,
 * LoadStatsFile fixes the file's full name and tries for the lock, and SaveStatsFile writes to
 * that name, so the tests call them in this order. Settings, collections and notices are
 * process-wide state, which is why many tests start the modules twice: a value seen afterwards
 * must have come from the file. Fatal ends run in child processes, whose saves the parent then
 * finds on disk.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/keyer.h"
#include "engine/settings.h"
#include "gui/filedialog.h"
#include "platform/ending.h"
#include "platform/headless_platform.h"
#include "stats/statistics.h"
#include "stats/statsfile.h"
#include "support/child_process.h"
#include "support/collection.h"
#include "support/temp_dir.h"
#include "support/utils.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh empty directory, as a user starting the program there.
class StartupTest : public testing::Test {
protected:
  void SetUp() override { Platform = &machine; }
  void TearDown() override {
    // A hook left set would let a fatal end in a later test save into this test's directory.
    SaveBeforeExit = nullptr;
    UnlockStatsFile();
    Platform = nullptr;
  }
  // The steps of the program that exist without a screen: start-up, load, save.
  static void RunWithoutDesktop() {
    StartModules();
    SeedFromClock();
    // On a first run there is no file and the defaults stay; the load must still precede the save,
    // which relies on the name it sets.
    LoadStatsFile();
    SaveStatsFile();
  }
  static std::string Bytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // True also makes the directory the current one, which the bare file names in the tests rely on.
  // As a member it outlives TearDown, so the lock is released before the directory goes.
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
  // Equal bytes also show that the random seed taken from the clock does not reach the file.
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
  // Without this check the 60 below could be left over from memory instead of read from the file.
  EXPECT_EQ(Tempo, 30);
  LoadStatsFile();
  EXPECT_EQ(Tempo, 60);
  EXPECT_EQ(CharSet, "abc");
  EXPECT_EQ(TestCount, 1);
  // Twice the speed halves the unit: 105263 at tempo 30 becomes 52631, the fraction dropped.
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
  // LoadStatsFile without an argument looks in the current directory, so the test has to go back
  // first.
  fs::current_path(dir.Path);
  LoadStatsFile();
  EXPECT_EQ(Tempo, 77);
}

TEST_F(StartupTest, AnotherDirectoryCanHoldTheFile) {
  ScopedTempDir user;
  StartModules();
  // The "sub/.." must be folded away in the stored name, though "sub" was not made here.
  LoadStatsFile(user.Path / "sub/..");
  EXPECT_EQ(StatsFileName, (user.Path / "ZIRPEL.STS").string());
  SaveStatsFile();
  EXPECT_TRUE(fs::exists(user.Path / "ZIRPEL.STS"));
  EXPECT_FALSE(fs::exists("ZIRPEL.STS"));
}

TEST_F(StartupTest, AMissingDirectoryIsCreatedForTheFile) {
  ScopedTempDir user;
  const fs::path data = user.Path / "share/zirpel";
  StartModules();
  LoadStatsFile(data);
  EXPECT_EQ(StatsFileNotice(), "");
  fs::remove_all(data); // and again at the end if it went meanwhile
  Tempo = 55;
  SaveStatsFile();
  EXPECT_TRUE(fs::is_regular_file(data / "ZIRPEL.STS"));
  LoadStatsFile(data);
  EXPECT_EQ(Tempo, 55);
}

// Ended with an error code or by a signal (an abort).
bool ExitedNonZero(int status) {
  // Takes the raw wait status that EXPECT_EXIT hands over; WEXITSTATUS means something only after
  // WIFEXITED, hence the order of the tests.
  return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

TEST_F(StartupTest, EveryFatalEndAfterLoadingSavesFirst) {
  const struct {
    const char *What;
    bool Loaded;
    void (*Fail)();
    const char *Report; // on standard error
  } cases[] = {
      {"a collection index error", true, [] { CharSetNames->StringAt(999); }, ""},
      {"a fatal error through the toolkit", true, [] { FatalErrorHook("Fehler", true); }, ""},
      {"a run-time error", true, [] { RunTimeError(rtDiskRead, "x"); }, "Laufzeitfehler 100: x"},
      {"an exception nobody catches", true,
       [] { std::thread([] { throw std::runtime_error("kaputt"); }).join(); }, "kaputt"},
      {"an error before the file was loaded", false, [] { FatalErrorHook("Fehler", true); }, ""},
  };
  for (const auto &c : cases) {
    // The previous round's child may have left a file, which would hide a save that did not
    // happen.
    fs::remove("ZIRPEL.STS");
    StartModules();
    if (c.Loaded) LoadStatsFile();
    AddTest(40, 20, 0x15);
    // The failure runs in a forked child: its save shows on disk, while the parent's memory stays
    // as it was.
    EXPECT_EXIT(c.Fail(), ExitedNonZero, c.Report) << c.What;
    EXPECT_EQ(fs::exists("ZIRPEL.STS"), c.Loaded) << c.What;
    // Starting again drops the parent's own test from memory, so a count of 1 can come only from
    // the file the child saved.
    StartModules();
    LoadStatsFile();
    EXPECT_EQ(TestCount, c.Loaded ? 1 : 0) << c.What;
    // Keeps the hook of this round's load from reaching the last case, which must end without
    // writing a file.
    SaveBeforeExit = nullptr;
  }
}

TEST_F(StartupTest, AFailedSaveOnAFatalEndIsReportedBesideTheError) {
  ScopedTempDir gone;
  StartModules();
  LoadStatsFile(gone.Path);
  fs::remove_all(gone.Path);
  // The failed save reports its own error 2 first, yet the process ends with the code of the
  // original error, 100.
  EXPECT_EXIT(RunTimeError(rtDiskRead, "x"), testing::ExitedWithCode(rtDiskRead),
              "Laufzeitfehler 2: .*ZIRPEL.STS.*\nLaufzeitfehler 100: x");
}

TEST_F(StartupTest, ASecondCopyInTheSameDirectorySaysSoAndDoesNotSave) {
  // The other copy: a lock of its own on the directory.
  const int other = ::open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY);
  // flock locks belong to an open file description, so a second open of the directory conflicts
  // even within one process and can play the other copy.
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  StartModules();
  LoadStatsFile();
  EXPECT_NE(StatsFileNotice().find("wird schon von einem anderen laufenden Zirpel benutzt"),
            std::string::npos);
  AddTest(40, 20, 0x15);
  SaveStatsFile();
  EXPECT_FALSE(fs::exists("ZIRPEL.STS"));
  // The save on a fatal end must respect the other copy's lock just as the ordinary save does.
  EXPECT_EXIT(FatalErrorHook("Fehler", true), ExitedNonZero, "");
  EXPECT_FALSE(fs::exists("ZIRPEL.STS"));

  ::close(other); // the other copy has ended
  LoadStatsFile();
  EXPECT_EQ(StatsFileNotice(), "");
  SaveStatsFile();
  EXPECT_TRUE(fs::exists("ZIRPEL.STS"));
}

TEST_F(StartupTest, ADamagedFileIsToldAtTheStartAndKeptAtTheEnd) {
  StartModules();
  LoadStatsFile();
  AddTest(40, 20, 0x15);
  SaveStatsFile();
  const auto size = fs::file_size("ZIRPEL.STS");
  fs::resize_file("ZIRPEL.STS", size - 3);
  StartModules();
  LoadStatsFile();
  // The literal is split because "d" is a hex digit and would otherwise be read into the \x84
  // escape.
  EXPECT_NE(StatsFileNotice().find("besch\x84"
                                   "digt und wurde nur zum Teil gelesen"),
            std::string::npos);
  SaveStatsFile();
  // The size of the backup shows that it is the cut file, moved aside before the new one was
  // written.
  EXPECT_EQ(fs::file_size("ZIRPEL.BAK"), size - 3);
  LoadStatsFile(); // the new file is whole again
  EXPECT_EQ(StatsFileNotice(), "");
}

// Runs LoadStatsFile as a user for whom permissions count (root's writes ignore them)
// and prints the notice on standard error.
void LoadAsOrdinaryUser() {
  // Runs only in a death test's child, as the change of user cannot be undone; 99 makes the
  // expected exit code 0 fail if it is refused.
  if (geteuid() == 0 && setuid(65534) != 0) _exit(99);
  LoadStatsFile();
  // The brackets make an empty notice visible and let the pattern pin the start of the text. Since
  // stderr is unbuffered, nothing is lost by _exit.
  std::fprintf(stderr, "[%s]", StatsFileNotice().c_str());
  _exit(0);
}

TEST_F(StartupTest, ADirectoryWhereTheFileCannotBeWrittenIsToldAtTheStart) {
  StartModules();
  // Mode 0755 lets the user switched to enter and list the directory but not create a file in it.
  fs::permissions(dir.Path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EXIT(LoadAsOrdinaryUser(), testing::ExitedWithCode(0),
              "\\[ZIRPEL.STS kann in\r.*\rnicht geschrieben werden \\(Permission denied\\)");
  fs::permissions(dir.Path, fs::perms::owner_all);
  LoadStatsFile();
  EXPECT_EQ(StatsFileNotice(), "");
}

TEST_F(StartupTest, TwoCopiesWhoseFilesLinkToOneFileAreToldAsASecondCopy) {
  // The two start directories differ and share only the link's target, so a lock on the start
  // directory alone would never clash.
  ScopedTempDir shared, other;
  fs::create_symlink(shared.Path / "ZIRPEL.STS", "ZIRPEL.STS");
  fs::create_symlink(shared.Path / "ZIRPEL.STS", other.Path / "ZIRPEL.STS");
  StartModules();
  LoadStatsFile();
  EXPECT_EQ(StatsFileNotice(), "");
  EXPECT_EQ(InChild([&] {
              // After a fork both processes share one lock; the child gives up its copy so that it
              // has to ask anew, while the parent's lock must go on standing.
              UnlockStatsFile(); // the inherited copy of the first one's lock
              StartModules();
              LoadStatsFile(other.Path);
              AddTest(40, 20, 0x15);
              SaveStatsFile();
              return StatsFileNotice().find("wird schon von einem anderen laufenden Zirpel") !=
                             std::string::npos
                         ? 0
                         : 1;
            }),
            0);
  EXPECT_FALSE(fs::exists(shared.Path / "ZIRPEL.STS")); // the second copy saved nothing
  // The link pointed at nothing until now; saving goes through it and creates the file at the
  // target.
  SaveStatsFile();
  EXPECT_TRUE(fs::is_regular_file(shared.Path / "ZIRPEL.STS"));
}

// Another user plants ZIRPEL.STS as a link in a shared sticky folder (as /tmp is).
TEST_F(StartupTest, ALinkPlantedByAnotherUserIsToldAndNeitherReadNorWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ScopedTempDir elsewhere;
  const fs::path victim = elsewhere.Path / "precious";
  StartModules();
  // Sets the name directly, without a load, to produce a valid file with the telling speed 99;
  // reading it through the link would show up as Tempo 99 instead of 30.
  StatsFileName = victim.string();
  Tempo = 99;
  SaveStatistics(); // a statistics file of someone else's, as the target
  const std::string before = Bytes(victim);
  ASSERT_EQ(::chmod(dir.Path.c_str(), 01777), 0);
  fs::create_symlink(victim, "ZIRPEL.STS");
  // lchown changes the owner of the link itself; chown would follow it and give away the target.
  ASSERT_EQ(::lchown("ZIRPEL.STS", 4242, 4242), 0);

  StartModules();
  LoadStatsFile();
  EXPECT_EQ(Tempo, 30);
  EXPECT_NE(StatsFileNotice().find("ist ein Verweis, den ein anderer Benutzer"), std::string::npos)
      << StatsFileNotice();
  AddTest(40, 20, 0x15);
  // Here even the ordinary save ends the program, with error 5, so it too needs a child process.
  EXPECT_EXIT(SaveStatsFile(), ExitedNonZero,
              "Laufzeitfehler 5: .*ZIRPEL.STS \\(ein Verweis eines anderen Benutzers");
  EXPECT_EXIT(FatalErrorHook("Fehler", true), ExitedNonZero, "ein Verweis eines anderen Benutzers");
  EXPECT_EQ(Bytes(victim), before);
  // The link must also not be replaced by a regular file, as renaming a finished temporary onto it
  // would do.
  EXPECT_TRUE(fs::is_symlink("ZIRPEL.STS"));
}

TEST_F(StartupTest, StaleTemporariesGoAtTheStartOnlyWhileTheLockIsHeld) {
  const std::vector<std::string> stale = {"ZIRPEL.STS.tmpq1w2e3", "ZIRPEL.BAK.tmp9z8y7x",
                                          "ZIRPEL.BAK.1.tmpaaaaaa"};
  for (const auto &name : stale) std::ofstream(name) << "killed";
  // Has the same kind of ending but not the program's file name in front, so the clean-up must
  // pass it over.
  std::ofstream("notes.tmpabcdef") << "the user's";
  const int other = ::open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  StartModules();
  LoadStatsFile(); // another copy is running: its saves may be under way
  for (const auto &name : stale) EXPECT_TRUE(fs::exists(name)) << name;
  ::close(other);
  // With the other lock closed this load gets the lock, and only then may the leftovers be
  // removed.
  LoadStatsFile();
  for (const auto &name : stale) EXPECT_FALSE(fs::exists(name)) << name;
  EXPECT_TRUE(fs::exists("notes.tmpabcdef"));
}

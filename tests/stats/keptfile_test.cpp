// The unit that keeps files between runs: where a file really lies, the directory lock,
// the probe, the atomic save with its backup, and stale temporaries.
#include "stats/keptfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Directory iteration has no defined order, so the names are sorted to compare equal to a literal
// list. A link shows up under its own name, and a folder's contents are not descended into.
std::vector<std::string> Listing(const fs::path &dir = ".") {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The tests name their files relative to the temporary directory, which is the working directory
// while the fixture lives.
class KeptFileTest : public testing::Test {
protected:
  ScopedTempDir dir{true};
  // Resolved paths contain no links, so the expected ones are built on the canonical directory;
  // otherwise a temporary folder that is itself reached through a link would make every comparison
  // fail.
  fs::path Here() const { return fs::canonical(dir.Path); }
};

} // namespace

// Neither real.sts nor new.sts is ever created, so resolving must work on names alone where the
// target is absent. For "via/abs" the steps are via to data, data/abs to data/rel, and from there
// deep/real.sts taken from data, giving data/deep/real.sts.
TEST_F(KeptFileTest, TheRealPathFollowsEveryLinkOnTheWay) {
  fs::create_directories("data/deep");
  fs::create_symlink("data", "via");
  fs::create_symlink("deep/real.sts", "data/rel");         // relative to its own folder
  fs::create_symlink(Here() / "data/rel", "data/abs");     // absolute, to another link
  fs::create_symlink("../data/deep/new.sts", "data/back"); // dangling: the save creates it
  const struct {
    const char *Given;
    fs::path Real;
  } cases[] = {
      {"plain.sts", Here() / "plain.sts"},
      {"data/rel", Here() / "data/deep/real.sts"},
      {"data/abs", Here() / "data/deep/real.sts"},
      {"via/abs", Here() / "data/deep/real.sts"}, // a linked folder on the way
      {"via/../data/back", Here() / "data/deep/new.sts"},
      {"missing/dir/x.sts", Here() / "missing/dir/x.sts"},
  };
  for (const auto &c : cases) {
    const NKeptFile file = ResolveKeptFile(c.Given);
    EXPECT_EQ(file.Real, c.Real) << c.Given;
    EXPECT_EQ(file.Error, 0) << c.Given;
    // Given stays the path as asked for, made absolute and tidied by text only: "via/../data/back"
    // becomes data/back, with that last link still unfollowed.
    EXPECT_EQ(file.Given, fs::absolute(c.Given).lexically_normal()) << c.Given;
  }

  // The first link dangles until the second exists; then each leads to the other and no real path
  // can come out.
  fs::create_symlink("loop2", "loop1");
  fs::create_symlink("loop1", "loop2");
  const NKeptFile loop = ResolveKeptFile("loop1");
  EXPECT_EQ(loop.Error, ELOOP);
  EXPECT_TRUE(loop.Real.empty());
}

// A link planted in a shared sticky folder (as /tmp is) is followed only as the
// kernel's protection of such links allows.
TEST_F(KeptFileTest, ALinkOfAnotherUserInASharedStickyFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  constexpr uid_t Other = 4242;
  // The process runs as user 0 here. A link is refused only when its folder is both sticky and
  // writable by everybody and the link's owner is neither that user nor the folder's owner; each
  // followed row breaks one of these conditions.
  const struct {
    const char *What;
    mode_t FolderMode;
    uid_t FolderOwner, LinkOwner;
    bool Followed;
  } cases[] = {
      {"another user's link in a shared sticky folder", 01777, 0, Other, false},
      {"the user's own link there", 01777, Other, 0, true},
      {"a link of the folder's owner", 01777, Other, Other, true},
      {"a shared folder that is not sticky", 0777, 0, Other, true},
      {"a sticky folder not everybody may write", 01775, 0, Other, true},
  };
  WriteAll("victim", "precious");
  for (const auto &c : cases) {
    fs::remove_all("shared");
    fs::create_directory("shared");
    // The mode is set separately because creating a folder applies the umask and would not set the
    // sticky bit.
    ASSERT_EQ(::chmod("shared", c.FolderMode), 0);
    ASSERT_EQ(::chown("shared", c.FolderOwner, 0), 0);
    fs::create_symlink(Here() / "victim", "shared/ZIRPEL.STS");
    // Plain chown would follow the link and change the owner of victim instead.
    ASSERT_EQ(::lchown("shared/ZIRPEL.STS", c.LinkOwner, 0), 0);

    const NKeptFile file = ResolveKeptFile("shared/ZIRPEL.STS");
    if (c.Followed) {
      EXPECT_EQ(file.Real, Here() / "victim") << c.What;
      EXPECT_TRUE(file.RefusedLink.empty()) << c.What;
      continue;
    }
    EXPECT_EQ(file.Error, EACCES) << c.What;
    EXPECT_EQ(file.RefusedLink, Here() / "shared/ZIRPEL.STS") << c.What;
    EXPECT_TRUE(file.Real.empty()) << c.What;
    // Probing a path that failed to resolve reports the error of the resolution.
    EXPECT_EQ(ProbeKeptFile(file), EACCES) << c.What;
  }
  // A planted link further on the way is refused too.
  fs::remove_all("shared");
  fs::create_directory("shared");
  ASSERT_EQ(::chmod("shared", 01777), 0);
  fs::create_directory("mine");
  fs::create_symlink(Here() / "mine", "shared/folder");
  ASSERT_EQ(::lchown("shared/folder", Other, 0), 0);
  // RefusedLink names the folder link that stopped the walk, not the file asked for beneath it.
  EXPECT_EQ(ResolveKeptFile("shared/folder/ZIRPEL.STS").RefusedLink, Here() / "shared/folder");
  EXPECT_EQ(ReadAll("victim"), "precious");
}

TEST_F(KeptFileTest, TheProbeChecksTheFolderTheFileReallyLiesIn) {
  fs::create_directory("locked");
  fs::create_symlink("locked/ZIRPEL.STS", "ZIRPEL.STS");
  // No write bit is left for anybody. Root is not held back by such bits, which is why the probes
  // below run as another user.
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  // That user must be able to write here, so that only the locked folder can cause the refusal.
  fs::permissions(".", fs::perms::all);
  const NKeptFile file = ResolveKeptFile("ZIRPEL.STS");
  // The link's own folder may be written; the file's may not.
  EXPECT_EQ(AsNobody([&] { return ProbeKeptFile(file); }), EACCES);
  EXPECT_EQ(AsNobody([&] { return ProbeKeptFile(ResolveKeptFile("here.sts")); }), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"ZIRPEL.STS", "locked"})); // the probe went again
  fs::permissions("locked", fs::perms::owner_all);
}

TEST_F(KeptFileTest, ASaveReplacesTheFileWhereItLiesAndKeepsItsBackup) {
  fs::create_directory("elsewhere");
  fs::create_symlink("elsewhere/stats", "link");
  const NKeptFile file = ResolveKeptFile("link");
  NFileError error;
  // The save gets the resolved path, so the link stays a link and the file behind it is replaced.
  ASSERT_TRUE(SaveKeptFile(file.Real, "first", {}, error)) << error.Text();
  ASSERT_TRUE(SaveKeptFile(file.Real, "second", "elsewhere/old", error)) << error.Text();
  EXPECT_TRUE(fs::is_symlink("link"));
  EXPECT_EQ(ReadAll("link"), "second");
  EXPECT_EQ(ReadAll("elsewhere/old"), "first");
  // A leftover temporary file from either save would appear in this list.
  EXPECT_EQ(Listing("elsewhere"), (std::vector<std::string>{"old", "stats"}));

  // A backup that is larger than any block is copied whole.
  std::string big(3'000'000, '\0');
  // The second term keeps the pattern from repeating every 256 bytes: bytes 0 and 256 are 0 and 1.
  // A block that was lost, doubled or misplaced in the copy would therefore show.
  for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>(k * 7 + k / 251);
  ASSERT_TRUE(SaveKeptFile(file.Real, big, {}, error));
  ASSERT_TRUE(SaveKeptFile(file.Real, "third", "elsewhere/old", error));
  // Compared as a truth value so that a failure does not print millions of bytes.
  EXPECT_TRUE(ReadAll("elsewhere/old") == big);
}

TEST_F(KeptFileTest, ReadingStopsAtTheLimitAndTurnsAwayWhatIsNoFile) {
  WriteAll("file", std::string(200'000, 'x') + "end");
  std::string bytes;
  NFileError error;
  // A file longer than the limit is no error: the call succeeds with the first 150,000 bytes.
  ASSERT_TRUE(ReadKeptFile("file", 150'000, bytes, error));
  EXPECT_EQ(bytes, std::string(150'000, 'x'));
  ASSERT_TRUE(ReadKeptFile("file", 1'000'000, bytes, error));
  // The size also shows that the string is replaced, not appended to.
  EXPECT_EQ(bytes.size(), 200'003u);

  EXPECT_FALSE(ReadKeptFile("none", 10, bytes, error));
  EXPECT_EQ(error.Err, ENOENT);
  // An ordinary open of a pipe for reading waits for a writer, which would hang the test.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  EXPECT_FALSE(ReadKeptFile("pipe", 10, bytes, error)); // returns at once, nobody writes
  EXPECT_EQ(error.Err, EACCES);
  EXPECT_EQ(error.Text(), "pipe (not a regular file)");
  fs::create_directory("folder");
  EXPECT_FALSE(ReadKeptFile("folder", 10, bytes, error));
  EXPECT_EQ(error.Err, EACCES);
}

TEST_F(KeptFileTest, OnlyStaleTemporariesOfTheNamedFilesAreRemoved) {
  const std::vector<std::string> stale = {"ZIRPEL.STS.tmpa1b2c3", "ZIRPEL.BAK.tmpzzzzzz",
                                          "ZIRPEL.STS.tmp000000"};
  const std::vector<std::string> others = {"ZIRPEL.STS",
                                           "ZIRPEL.BAK",
                                           "ZIRPEL.STS.tmp",
                                           "ZIRPEL.STS.tmpa1b2c",   // one letter short
                                           "ZIRPEL.STS.tmpa1b2c3d", // one too many
                                           "ZIRPEL.STS.tmpA1B2C3", // letters the program never uses
                                           "ZIRPEL.STS.tmpa1.2c3",
                                           "XZIRPEL.STS.tmpa1b2c3",
                                           "OTHER.STS.tmpa1b2c3",
                                           "zirpel.sts.tmpa1b2c3",
                                           "ZIRPEL.STStmpa1b2c3"};
  for (const auto &name : stale) WriteAll(name, "left by a kill");
  for (const auto &name : others) WriteAll(name, "someone's");
  // "direct" and "linked" are valid six-character endings, so these two entries are spared for
  // their type alone.
  fs::create_directory("ZIRPEL.STS.tmpdirect"); // not a regular file
  fs::create_symlink("ZIRPEL.STS", "ZIRPEL.BAK.tmplinked");

  EXPECT_EQ(RemoveStaleTemporaries(".", {"ZIRPEL.STS", "ZIRPEL.BAK"}), 3);
  std::vector<std::string> left = others;
  left.push_back("ZIRPEL.STS.tmpdirect");
  left.push_back("ZIRPEL.BAK.tmplinked");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Listing(), left);
  EXPECT_EQ(RemoveStaleTemporaries("no-such-folder", {"ZIRPEL.STS"}), 0);
}

TEST_F(KeptFileTest, TheLockRefusesASecondHolderUntilTheFirstLetsGo) {
  fs::create_directory("stats");
  NDirectoryLock first;
  ASSERT_TRUE(first.Take(Here() / "stats"));
  EXPECT_TRUE(first.Take(Here() / "stats")); // the holder itself again
  // Another process, as a second running copy is.
  EXPECT_EQ(InChild([&] {
              // Without this the child would still hold the inherited lock alongside its new
              // attempt.
              first.Release(); // its inherited copy; the parent's lock stays
              NDirectoryLock second;
              // The two children use opposite codes, so 0 means the expected outcome in both:
              // refused here, granted after the parent's release.
              return second.Take(Here() / "stats") ? 1 : 0;
            }),
            0);
  first.Release();
  EXPECT_EQ(InChild([&] {
              NDirectoryLock second;
              return second.Take(Here() / "stats") ? 0 : 1;
            }),
            0);
  // Nothing to lock where there is no folder.
  EXPECT_TRUE(first.Take(Here() / "none"));
}

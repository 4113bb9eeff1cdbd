// Where --user puts the statistics file.
#include "app/statsplace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
  // A null value unsets the variable while "" sets it to empty; the table below tests both.
  ScopedEnv(const char *name, const char *value) : Name(name) {
    // Copied into a string because the pointer from getenv may become invalid when the variable is
    // changed.
    if (const char *old = std::getenv(name)) Old = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // A variable that was unset before is unset again rather than left empty.
  ~ScopedEnv() { Old ? ::setenv(Name, Old->c_str(), 1) : ::unsetenv(Name); }

private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char *Name;
  std::optional<std::string> Old;
};

struct NDataHomeCase {
  const char *XdgDataHome; // nullptr: unset
  const char *Home;
  fs::path Expected;
};

TEST(StatsPlace, TheUserDataDirectoryFollowsTheXdgRules) {
  const passwd *user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  // Copies the home directory at once, because a later getpwuid call may overwrite the record user
  // points to.
  const fs::path fromDatabase = fs::path(user->pw_dir) / ".local/share/zirpel";
  const NDataHomeCase cases[] = {
      {"/data/home", "/home/u", "/data/home/zirpel"},
      {nullptr, "/home/u", "/home/u/.local/share/zirpel"},
      {"", "/home/u", "/home/u/.local/share/zirpel"},
      // A relative XDG_DATA_HOME is invalid and ignored.
      {"relative/dir", "/home/u", "/home/u/.local/share/zirpel"},
      {nullptr, "", fromDatabase},
      {nullptr, nullptr, fromDatabase},
  };
  for (const NDataHomeCase &c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.XdgDataHome);
    ScopedEnv home("HOME", c.Home);
    EXPECT_EQ(UserDataDirectory(), c.Expected)
        << (c.XdgDataHome ? c.XdgDataHome : "(unset)") << " " << (c.Home ? c.Home : "(unset)");
  }
}

TEST(StatsPlace, AFileInTheCurrentDirectoryWinsOverTheUserDataDirectory) {
  ScopedTempDir dir(true);
  ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
  // The empty path stands for the current directory.
  EXPECT_EQ(StatsDirectory(false), fs::path());
  EXPECT_EQ(StatsDirectory(true), fs::path("/data/home/zirpel"));
  // A link of that name, even a dangling one, is the user's file as well.
  fs::create_symlink("elsewhere/ZIRPEL.STS", "ZIRPEL.STS");
  // The link's target does not exist, so a check that follows links would miss it.
  EXPECT_EQ(StatsDirectory(true), fs::path());
  // Removes the link itself; otherwise the stream below would try to open its target in a missing
  // directory.
  fs::remove("ZIRPEL.STS");
  std::ofstream("ZIRPEL.STS") << "x";
  EXPECT_EQ(StatsDirectory(true), fs::path());
  EXPECT_EQ(StatsDirectory(false), fs::path());
}

} // namespace

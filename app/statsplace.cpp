/*
 * Chooses the directory for the statistics file from the flag, the environment and what already
 * exists; an empty path means the current directory.
 */
#include "app/statsplace.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

fs::path UserDataDirectory() {
  const char *xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "zirpel";
  const char *home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd *user = ::getpwuid(::getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || !*home) return {};
  return fs::path(home) / ".local" / "share" / "zirpel";
}

fs::path StatsDirectory(bool user) {
  std::error_code ec;
  // A link of that name counts too: the save goes where it points.
  if (!user || fs::symlink_status("ZIRPEL.STS", ec).type() != fs::file_type::not_found) return {};
  return UserDataDirectory();
}

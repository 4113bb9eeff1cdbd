// Where the statistics file lives: the current directory, or with --user the
// user's data directory.
#pragma once

#include <filesystem>

// The program's directory below the user's data directory: $XDG_DATA_HOME/zirpel
// when XDG_DATA_HOME is an absolute path, otherwise ~/.local/share/zirpel (the home
// directory from $HOME, else from the user database). Empty when there is no home.
std::filesystem::path UserDataDirectory();

// The directory for ZIRPEL.STS: the current directory (empty path) without --user,
// and with --user too when a ZIRPEL.STS already lies there; otherwise
// UserDataDirectory(), which the first save creates.
std::filesystem::path StatsDirectory(bool user);

// A fresh directory for one test, made with a unique name (mkdtemp) so that tests
// running at the same time never share one, and removed again at its end. Entering it makes it the
// current directory for the test (as a user starting the program there) and goes back
// afterwards.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class ScopedTempDir {
public:
  explicit ScopedTempDir(bool enter = false) {
    std::string name = (std::filesystem::temp_directory_path() / "zirpel-test-XXXXXX").string();
    if (!::mkdtemp(name.data()))
      throw std::filesystem::filesystem_error("mkdtemp", name,
                                              std::error_code(errno, std::generic_category()));
    Path = name;
    if (enter) {
      home = std::filesystem::current_path();
      std::filesystem::current_path(Path);
    }
  }
  ~ScopedTempDir() {
    std::error_code ec;
    if (!home.empty()) std::filesystem::current_path(home, ec);
    std::filesystem::remove_all(Path, ec);
  }
  ScopedTempDir(const ScopedTempDir &) = delete;
  ScopedTempDir &operator=(const ScopedTempDir &) = delete;

  std::filesystem::path Path;

private:
  std::filesystem::path home;
};

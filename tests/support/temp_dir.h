// A fresh directory for one test, removed again at its end. Entering it makes it the
// current directory for the test (as a user starting the program there) and goes back
// afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class ScopedTempDir {
public:
  explicit ScopedTempDir(bool enter = false) {
    static int counter = 0;
    Path = std::filesystem::temp_directory_path() /
           ("zirpel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(Path);
    std::filesystem::create_directories(Path);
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

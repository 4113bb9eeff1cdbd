/*
 * Looks for a data file in a list of places, in order, and reads it into memory up to a size cap.
 * A file found nowhere still yields a name, and ReadDataFile then returns false for it.
 */
#include "gfx/datafile.h"

#include "support/utils.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

std::string FindDataFile(const std::string &name) {
  std::error_code ec;
  std::vector<fs::path> places{fs::path(name)};
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, the name as given is the one place left to try.
  if (!ec) {
    places.push_back(exe.parent_path() / ZIRPEL_DATA_FROM_BIN / name);
    places.push_back(exe.parent_path() / name);
  }
  for (const fs::path &p : places)
    if (fs::is_regular_file(p, ec)) return p.string();
  return name;
}

bool ReadDataFile(const std::string &fileName, std::vector<uint8_t> &data, size_t limit) {
  data.clear();
  // Only a regular file can be opened: opening a pipe of that name would block the
  // start, and a directory holds no data.
  std::error_code ec;
  if (fs::exists(fileName, ec) && !fs::is_regular_file(fileName, ec)) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(fileName.c_str(), "rb"),
                                                              std::fclose);
  if (!file) return false;
  uint8_t chunk[4096];
  errno = 0;
  // One byte past the limit is let in so that the caller can notice the excess: with limit 65535,
  // a longer file stops at 65536 bytes.
  while (data.size() <= limit) {
    const size_t n =
        std::fread(chunk, 1, std::min(sizeof chunk, limit + 1 - data.size()), file.get());
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  if (std::ferror(file.get())) {
    // Copied at once, as building the message could change errno.
    const int err = errno;
    RunTimeError(IoErrorNumber(err, false),
                 fileName + " (" + std::generic_category().message(err) + ")");
  }
  return true;
}

/*
 * Looks for a data file in a fixed order of places and returns the first path that is a regular
 * file.
 */
#include "gfx/datafile.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string FindDataFile(const std::string &name) {
  // With an error code, a place that cannot be examined counts as a miss instead of throwing.
  std::error_code ec;
  std::vector<fs::path> places{fs::path(name)};
  const fs::path bin = ExecutableDirectory();
  if (!bin.empty()) {
    places.push_back(bin / ZIRPEL_DATA_FROM_BIN / name);
    places.push_back(bin / name);
  }
  for (const fs::path &p : places)
    if (fs::is_regular_file(p, ec)) return p.string();
  return name;
}

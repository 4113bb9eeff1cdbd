// The side file's loader on any bytes: it must never read outside them, and whatever
// it takes for a sound side file must be written back byte for byte.
#include <cstdlib>
#include <filesystem>

#include "fuzz_file.h"
#include "stats/sidefile.h"
#include "stats/statsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string file = InputFile(data, size, "ZIRPEL.EXT");
  StatsFileName = (std::filesystem::path(file).parent_path() / "ZIRPEL.STS").string();
  LoadSideFile();
  if (SideState == NSideState::Loaded) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    if (EncodeSideFile(SideRecords) != bytes) std::abort();
  } else if (SideState != NSideState::Damaged || !SideRecords.empty()) {
    std::abort();
  }
  return 0;
}

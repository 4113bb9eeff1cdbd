// What the page asks of the program itself: the browser's copy of the
// statistics kept current, saved as "Programmende" saves them. The platform
// runs this at the program's idle turns (SetPageSaveHandler); comparing the
// bytes costs microseconds, so only a real change is written to the browser's
// storage.
#include "platform/web_platform.h"
#include "stats/statsfile.h"

#include <optional>
#include <string>

namespace {
std::optional<std::string> Stored; // the bytes saved last, or as loaded at start

void KeepStatistics(bool always) {
  std::string bytes = StatisticsFileBytes();
  // At the first turn the browser holds what was just loaded: a damaged file
  // loads to the same record again, so nothing is lost by leaving it until
  // something changes.
  if (!Stored) Stored = bytes;
  if (!always && bytes == *Stored) return;
  SaveStatistics();
  Stored = std::move(bytes);
}

const bool Registered = (SetPageSaveHandler(KeepStatistics), true);
} // namespace

// What the page asks of the program itself: the browser's copy of the
// statistics (and of the extensions' side file) kept current, saved as
// "Programmende" saves them. The platform runs this at the program's idle turns
// (SetPageSaveHandler); comparing the bytes costs microseconds, so only a real
// change is written to the browser's storage. The page's check box switches the
// extensions (SetPageExtrasHandler) and shows what they are.
#include "app/extras.h"
#include "platform/web_platform.h"
#include "stats/keptfile.h"
#include "stats/sidefile.h"
#include "stats/statsfile.h"
#include "support/utils.h"

#include <optional>
#include <string>

namespace {
std::optional<std::string> Stored; // the bytes saved last, or as loaded at start
std::string StoredSide;            // the side file's, saved last
std::optional<bool> Shown;         // what the page's check box shows

// The side file while the extensions want it, written when it changed.
void KeepSideFile(bool always) {
  if (!SideFileWanted()) return;
  std::string bytes = EncodeSideFile(SideRecords);
  if (!always && bytes == StoredSide) return;
  NFileError error;
  // A failure is told once for these bytes, not at every turn.
  if (!SaveSideFile(error)) ReportRunTimeError(IoErrorNumber(error.Err, true), error.Text());
  StoredSide = std::move(bytes);
}

void KeepStatistics(bool always) {
  std::string bytes = StatisticsFileBytes();
  // At the first turn the browser holds what was just loaded: a damaged file
  // loads to the same record again, so nothing is lost by leaving it until
  // something changes.
  if (!Stored) Stored = bytes;
  if (Shown != ExtrasOn()) ShowPageExtras(*(Shown = ExtrasOn()));
  KeepSideFile(always);
  if (!always && bytes == *Stored) return;
  SaveStatistics();
  Stored = std::move(bytes);
}

const bool Registered = (SetPageSaveHandler(KeepStatistics), SetPageExtrasHandler([](bool on) {
                           if (on != ExtrasOn()) SwitchExtras(on);
                         }),
                         true);
} // namespace

// The statistics file loader on any bytes: it must never read or write outside a
// table, and whatever it loaded must save and load back unchanged and undamaged.
#include "engine/settings.h"
#include "fuzz_file.h"
#include "stats/statistics.h"
#include "stats/statsfile.h"
#include "support/stats_snapshot.h"

namespace {

void Restart() {
  ResetStatistics();
  SetDefaultSettings();
  StatsNeedBackup = false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FatalErrorHook = IgnoreFatalError;
  Restart();
  StatsFileName = InputFile(data, size, "ZIRPEL.STS");
  LoadStatistics();
  if (ProgressCount < 0 || ProgressCount > MaxProgress || TestCount < 0 || TestCount > MaxTests ||
      CharSetNames->Count() != CharSetTexts->Count())
    std::abort();
  const std::string loaded = StatsSnapshot();

  StatsNeedBackup = false; // the input itself needs no copy
  SaveStatistics();
  Restart();
  LoadStatistics();
  if (StatsSnapshot() != loaded || StatsNeedBackup) std::abort();
  return 0;
}

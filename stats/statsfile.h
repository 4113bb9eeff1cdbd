// The file "ZIRPEL.STS": the statistics record and the settings in their byte layout,
// loaded once at start and saved at the end through the kept-file unit.
#pragma once

#include <cstddef>
#include <string>

#include "stats/keptfile.h"

// The statistics file; the start-up fixes it as an absolute path.
extern std::string StatsFileName;
// Beside the statistics file: the copy kept of a file that did not load cleanly.
constexpr const char *StatsBackupExtension = ".BAK";
// Set by LoadStatistics when the file was damaged (it ended early, held counts beyond
// the tables, out-of-range settings, a test text or CharSet with characters the program
// would change, or trailing bytes); the next SaveStatistics keeps a copy of it before
// replacing it.
extern bool StatsNeedBackup;
// The most bytes the layout can describe (every count at its 16-bit maximum, every
// string 255 characters); a longer file is damaged in any case, and no more of it is
// read.
extern const size_t MaxStatsFileSize;

// Where StatsFileName really lies, resolved by LoadStatistics (or the first step that
// needs it) and used by every later step while StatsFileName stays the same.
const NKeptFile &StatsFile();

// Reads StatsFileName over the current settings and statistics if it exists. A damaged
// file is loaded as far as it is sound and never ends the program; a file that exists
// but cannot be read is a run-time error. A link that is not followed (StatsFile's
// RefusedLink) is not read either. UnitMicros is recomputed for what was loaded.
void LoadStatistics();
// Writes the record over the file as SaveKeptFile does; a damaged file is first copied
// to its backup. A failure, an old file that may not be written or a link that is not
// followed leaves the old file and the old backup intact and is a run-time error.
void SaveStatistics();
// The same for an abnormal end: a failure is reported on standard error, and the
// program goes on ending the way it was.
void SaveStatisticsBeforeExit();
// The bytes a save would write now.
std::string StatisticsFileBytes();

// Marks the directory the statistics file really lies in as in use by this run with an
// advisory lock, held until the program ends (or UnlockStatsFile). False when another
// running copy holds it, also one that reaches the same file through a link; a
// directory that cannot be opened has nothing to lock (true).
bool LockStatsFile();
void UnlockStatsFile();
// Whether a save could write the statistics file (ProbeKeptFile). 0, or the errno.
int ProbeStatsFile();
// Removes what saves of the statistics file and its backup left behind when they were
// killed (RemoveStaleTemporaries); only while this run holds the lock.
void RemoveStaleStatsTemporaries();

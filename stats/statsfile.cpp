#include "stats/statsfile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/keyer.h"
#include "engine/morse.h"
#include "engine/settings.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "support/utils.h"

namespace fs = std::filesystem;

std::string StatsFileName = "ZIRPEL.STS";
bool StatsNeedBackup = false;
// The test text and CharSet, N, N pairs of strings, the records and the total, two
// lists of 4- and 7-byte entries: all at their largest.
constexpr size_t LargestCount = 32767, MaxString = 1 + 255;
const size_t MaxStatsFileSize = MaxString + 6 + MaxString + 2 + LargestCount * 2 * MaxString +
                                RepertoireSize * 12 + 4 + 2 + LargestCount * 4 + 2 +
                                LargestCount * 7;

// --- reading ---

// Stores value brought into lo..hi; false when it was outside.
static bool TakeInRange(int16_t &target, int16_t value, int16_t lo, int16_t hi) {
  target = std::clamp(value, lo, hi);
  return target == value;
}

// Keeps the newest MaxCount records of a list read from the file, as the program
// itself drops the oldest when a list is full.
template <typename Record, size_t MaxCount>
static void StoreNewest(const std::vector<Record> &read, std::array<Record, MaxCount> &table,
                        int16_t &count) {
  const size_t keep = std::min(read.size(), MaxCount);
  table.fill(Record{});
  std::copy(read.end() - keep, read.end(), table.begin());
  count = static_cast<int16_t>(keep);
}

static ProgressPoint ReadPoint(NByteReader &in) {
  ProgressPoint p;
  p.ErrorRate = in.ReadWord();
  p.AvgTime = in.ReadWord();
  return p;
}

static TestRecord ReadTest(NByteReader &in) {
  TestRecord t;
  t.Tempo = in.ReadWord();
  t.Chars = in.ReadWord();
  t.Kind = in.ReadByte();
  t.Errors = in.ReadWord();
  return t;
}

// Reads a count and that many records; false when the count is negative or the file
// ends inside the list (the complete records read up to there are kept).
template <typename Record, size_t MaxCount>
static bool ReadList(NByteReader &in, Record (*readOne)(NByteReader &),
                     std::array<Record, MaxCount> &table, int16_t &count, bool &clean) {
  const int16_t n = in.ReadWord();
  if (in.PastEnd() || n < 0) return false;
  if (n > static_cast<int>(MaxCount)) clean = false;
  std::vector<Record> read;
  read.reserve(n);
  bool complete = true;
  for (int k = 0; k < n; ++k) {
    const Record r = readOne(in);
    if (in.PastEnd()) {
      complete = false;
      break;
    }
    read.push_back(r);
  }
  StoreNewest(read, table, count);
  return complete;
}

// Reads the record in file order, each field replacing the current value only when
// it was read completely. False as soon as the file turns out to be unsound there.
static bool ReadRecord(NByteReader &in, bool &clean) {
  std::string s = in.ReadString();
  if (in.PastEnd()) return false;
  TestText = s;

  struct {
    int16_t &target;
    int16_t lo, hi;
  } numbers[] = {{Tempo, MinTempo, MaxTempo},
                 {CharPause, MinCharPause, MaxCharPause},
                 {TonePitch, MinTonePitch, MaxTonePitch}};
  for (auto &[target, lo, hi] : numbers) {
    const int16_t value = in.ReadWord();
    if (in.PastEnd()) return false;
    if (!TakeInRange(target, value, lo, hi)) clean = false;
  }

  s = in.ReadString();
  if (in.PastEnd()) return false;
  CharSet = s;

  const int16_t n = in.ReadWord();
  if (in.PastEnd() || n < 0) return false;
  if (!CharSetNames) CharSetNames = std::make_unique<NCollection>(CharSetCapacity);
  if (!CharSetTexts) CharSetTexts = std::make_unique<NCollection>(CharSetCapacity);
  CharSetNames->FreeAllItems();
  CharSetTexts->FreeAllItems();
  for (int k = 0; k < n; ++k) {
    const std::string name = in.ReadString();
    const std::string chars = in.ReadString();
    if (in.PastEnd()) return false;
    if (CharSetNames->Count() < CharSetNames->Capacity()) {
      CharSetNames->AddString(name);
      CharSetTexts->AddString(chars);
    } else {
      clean = false; // more combinations than the collections hold: the rest is dropped
    }
  }

  for (int k = 0; k < RepertoireSize; ++k) {
    CharStat e;
    e.Frequency = in.ReadLong();
    e.Correct = in.ReadWord();
    e.Answers = in.ReadWord();
    e.TimeSum = in.ReadLong();
    if (in.PastEnd()) return false;
    *CharStatOf(static_cast<uint8_t>(Repertoire[k])) = e;
  }

  const int32_t total = in.ReadLong();
  if (in.PastEnd()) return false;
  AnswerTotal = total;

  if (!ReadList(in, ReadPoint, ProgressHistory, ProgressCount, clean)) return false;
  if (!ReadList(in, ReadTest, TestList, TestCount, clean)) return false;

  in.ReadByte();
  if (!in.PastEnd()) clean = false; // bytes behind the last test
  return true;
}

namespace {
NKeptFile Place;
NDirectoryLock Lock;

// The statistics file resolved anew.
const NKeptFile &ResolveStatsFile() {
  Place = ResolveKeptFile(StatsFileName);
  return Place;
}

// The file a failed step concerns, for messages: the real one once it is known.
const fs::path &Where(const NKeptFile &file) {
  return file.Real.empty() ? file.Given : file.Real;
}
} // namespace

const NKeptFile &StatsFile() {
  std::error_code ec;
  if (Place.Given.empty() || Place.Given != fs::absolute(StatsFileName, ec).lexically_normal())
    return ResolveStatsFile();
  return Place;
}

void LoadStatistics() {
  const NKeptFile &file = ResolveStatsFile();
  // A refused link is told by the start-up and never read; a loop is an error.
  if (!file.RefusedLink.empty()) return;
  if (file.Error)
    RunTimeError(IoErrorNumber(file.Error, false),
                 NFileError{file.Error, StatsFileName, {}}.Text());
  std::string bytes;
  NFileError error;
  // One byte beyond the largest layout shows that the file is longer.
  if (!ReadKeptFile(file.Real, MaxStatsFileSize + 1, bytes, error)) {
    if (error.Err == ENOENT) return;
    error.File = StatsFileName;
    RunTimeError(IoErrorNumber(error.Err, false), error.Text());
  }
  NByteReader in{std::string_view(bytes)};
  bool clean = true;
  if (!ReadRecord(in, clean)) clean = false;

  const std::string filtered = FilterSet(CharSet);
  if (filtered != CharSet) {
    CharSet = filtered;
    clean = false;
  }
  // The stored test text as PrepareTiming normalises it: a change is a repair too.
  const std::string text = TestText;
  PrepareTiming();
  if (TestText != text) clean = false;
  StatsNeedBackup = !clean;
}

// --- writing ---

static void WriteRecord(NByteWriter &out) {
  out.WriteString(TestText);
  out.WriteWord(Tempo);
  out.WriteWord(CharPause);
  out.WriteWord(TonePitch);
  out.WriteString(CharSet);

  const int n = CharSetNames ? CharSetNames->Count() : 0;
  out.WriteWord(static_cast<int16_t>(n));
  for (int i = 0; i < n; ++i) {
    out.WriteString(CharSetNames->StringAt(i));
    out.WriteString(CharSetTexts && i < CharSetTexts->Count() ? CharSetTexts->StringAt(i) : "");
  }

  for (int k = 0; k < RepertoireSize; ++k) {
    const CharStat &e = *CharStatOf(static_cast<uint8_t>(Repertoire[k]));
    out.WriteLong(e.Frequency);
    out.WriteWord(e.Correct);
    out.WriteWord(e.Answers);
    out.WriteLong(e.TimeSum);
  }

  out.WriteLong(AnswerTotal);
  out.WriteWord(ProgressCount);
  for (int k = 0; k < ProgressCount; ++k) {
    out.WriteWord(ProgressHistory[k].ErrorRate);
    out.WriteWord(ProgressHistory[k].AvgTime);
  }
  out.WriteWord(TestCount);
  for (int k = 0; k < TestCount; ++k) {
    const TestRecord &t = TestList[k];
    out.WriteWord(t.Tempo);
    out.WriteWord(t.Chars);
    out.WriteByte(t.Kind);
    out.WriteWord(t.Errors);
  }
}

std::string StatisticsFileBytes() {
  std::string bytes;
  NByteWriter out(bytes);
  WriteRecord(out);
  return bytes;
}

namespace {
// The whole save; false with the failed step in error, the old file intact.
bool Save(NFileError &error) {
  const NKeptFile &file = StatsFile();
  if (file.Error) {
    error = {file.Error, file.Given, {}};
    if (!file.RefusedLink.empty())
      error.Detail = Tr("ein Verweis eines anderen Benutzers in einem für alle beschreibbaren "
                        "Verzeichnis; ihm wird nicht gefolgt");
    return false;
  }
  const std::string bytes = StatisticsFileBytes();
  std::error_code ec;
  fs::path backup;
  if (StatsNeedBackup && fs::exists(file.Real, ec))
    backup = BackupPlace(fs::path(file.Real).replace_extension(StatsBackupExtension));
  if (!SaveKeptFile(file.Real, bytes, backup, error)) return false;
  StatsNeedBackup = false;
  return true;
}

// Saves; false with the run-time error number and text of the failure, which say
// whether an earlier file is still there.
bool TrySave(int &number, std::string &text) {
  NFileError error;
  if (Save(error)) return true;
  std::error_code ignored;
  const bool kept = fs::exists(StatsFileName, ignored);
  number = IoErrorNumber(error.Err, true);
  text = error.Text() + "; " +
         (kept ? Tr("%s bleibt unverändert", {StatsFileName})
               : Tr("%s wurde nicht geschrieben", {StatsFileName}));
  return false;
}
} // namespace

void SaveStatistics() {
  int number;
  std::string text;
  if (!TrySave(number, text)) RunTimeError(number, text);
}

void SaveStatisticsBeforeExit() {
  int number;
  std::string text;
  if (!TrySave(number, text)) ReportRunTimeError(number, text);
}

// --- the lock and the checks at start ---

bool LockStatsFile() {
  return Lock.Take(Where(StatsFile()).parent_path());
}

void UnlockStatsFile() {
  Lock.Release();
}

int ProbeStatsFile() {
  return ProbeKeptFile(StatsFile());
}

void RemoveStaleStatsTemporaries() {
  const NKeptFile &file = StatsFile();
  if (file.Real.empty()) return;
  const std::string name = file.Real.filename().string();
  const std::string backup = fs::path(name).replace_extension(StatsBackupExtension).string();
  std::vector<std::string> names = {name, backup};
  for (int k = 1; k <= 9; ++k) names.push_back(backup + "." + std::to_string(k));
  RemoveStaleTemporaries(file.Real.parent_path(), names);
}

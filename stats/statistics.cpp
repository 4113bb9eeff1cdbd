#include "stats/statistics.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "engine/keyer.h"
#include "engine/morse.h"
#include "engine/settings.h"
#include "support/utils.h"

namespace fs = std::filesystem;

std::array<CharStat, CharStatCount> CharStats;
int32_t AnswerTotal = 0;
std::array<ProgressPoint, MaxProgress> ProgressHistory;
int16_t ProgressCount = 0;
std::array<TestRecord, MaxTests> TestList;
uint32_t LastTestId = 0;
int16_t TestCount = 0;
int32_t SumAnswers = 0, SumCorrect = 0, SumTime = 0;
std::string StatsFileName = "ZIRPEL.STS";
bool StatsNeedBackup = false;
uint32_t TestChangeCount = 0;

void NoteTestChange() {
  ++TestChangeCount;
}

CharStat *CharStatOf(uint8_t ch) {
  if (ch < FirstStatChar || ch > LastStatChar) return nullptr;
  return &CharStats[ch - FirstStatChar];
}

void ResetStatistics() {
  CharStats.fill(CharStat{});
  AnswerTotal = 0;
  ProgressHistory.fill(ProgressPoint{});
  ProgressCount = 0;
  TestList.fill(TestRecord{});
  TestCount = 0;
  NoteTestChange();
}

void ComputeTotals() {
  // Wide sums: figures from a damaged file must not overflow.
  int64_t answers = 0, correct = 0, time = 0;
  for (const CharStat &e : CharStats) {
    answers += e.Answers;
    correct += e.Correct;
    time += e.TimeSum;
  }
  SumAnswers = static_cast<int32_t>(answers);
  SumCorrect = static_cast<int32_t>(correct);
  SumTime = static_cast<int32_t>(time);
}

// Decays a figure by 49/50 so that it describes roughly the last 50 answers.
static int64_t Decay(int64_t value) {
  return (value + 1) * 49 / 50;
}

void RecordAnswer(uint8_t ch, int32_t ticks, bool hadError) {
  // Only repertoire characters have a record in the file.
  if (!IsRepertoireChar(ch)) return;
  CharStat &e = *CharStatOf(ch);
  e.Correct = static_cast<int16_t>(Decay(e.Correct) + (hadError ? 0 : 1));
  e.Answers = static_cast<int16_t>(Decay(e.Answers) + 1);
  e.TimeSum = static_cast<int32_t>(Decay(e.TimeSum) + std::clamp<int32_t>(ticks, 0, 32767));

  AnswerTotal = static_cast<int32_t>(static_cast<uint32_t>(AnswerTotal) + 1);
  if (AnswerTotal % 100 != 0) return;
  ComputeTotals();
  if (ProgressCount >= MaxProgress) {
    std::copy(ProgressHistory.begin() + 1, ProgressHistory.end(), ProgressHistory.begin());
    ProgressCount = MaxProgress - 1;
  }
  ProgressPoint &point = ProgressHistory[ProgressCount];
  point = ProgressPoint{};
  if (SumAnswers > 0) { // only figures from a damaged file can make it 0 or less
    point.ErrorRate = static_cast<int16_t>((int64_t{SumAnswers} - SumCorrect) * 1000 / SumAnswers);
    point.AvgTime = static_cast<int16_t>(SumTime / SumAnswers);
  }
  ++ProgressCount;
}

void AddTest(int16_t tempo, int16_t chars, uint8_t kind) {
  if (TestCount >= MaxTests) {
    std::copy(TestList.begin() + 1, TestList.end(), TestList.begin());
    TestCount = MaxTests - 1;
  }
  TestList[TestCount] = TestRecord{tempo, chars, kind, 0, ++LastTestId};
  ++TestCount;
  NoteTestChange();
}

int TestIndexOf(uint32_t id) {
  for (int i = 0; id != 0 && i < TestCount; ++i)
    if (TestList[i].Id == id) return i;
  return -1;
}

void RemoveTest(int index) {
  if (index < 0 || index >= TestCount) return;
  std::copy(TestList.begin() + index + 1, TestList.begin() + TestCount, TestList.begin() + index);
  --TestCount;
  TestList[TestCount] = TestRecord{};
  NoteTestChange();
}

// --- the file ---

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

void LoadStatistics() {
  std::error_code ec;
  if (!fs::exists(StatsFileName, ec)) {
    if (ec && ec != std::errc::no_such_file_or_directory)
      RunTimeError(IoErrorNumber(ec.value(), false), StatsFileName + " (" + ec.message() + ")");
    return;
  }
  // Only a regular file is read: a pipe or device of that name would block the start
  // or feed it endless bytes, a directory holds no statistics.
  if (!fs::is_regular_file(StatsFileName, ec))
    RunTimeError(IoErrorNumber(EACCES, false), StatsFileName + " (not a regular file)");
  NByteReader in(StatsFileName);
  if (!in.IsOpen())
    RunTimeError(IoErrorNumber(in.Error(), false),
                 StatsFileName + " (" + std::generic_category().message(in.Error()) + ")");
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

namespace {
// The step of a save that failed: its errno and the file it concerns.
struct SaveError {
  int Err = 0;
  std::string File;
};

// Retries a system call that a signal interrupted.
template <typename Call> auto Retry(Call call) {
  decltype(call()) result;
  do result = call();
  while (result == -1 && errno == EINTR);
  return result;
}

// Creates a file beside `beside` whose name no other file has, exclusively and never
// through a planted link, and with mode (exactly, with exactMode; else as the umask
// leaves it). Returns the descriptor, or -1 with errno set.
int CreateUnique(const fs::path &beside, mode_t mode, bool exactMode, fs::path &made) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix = ".tmp";
    for (int k = 0; k < 6; ++k) suffix += Letters[random() % (sizeof Letters - 1)];
    made = beside;
    made += suffix;
    const int fd = Retry([&] {
      return ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    });
    if (fd >= 0) {
      if (exactMode && ::fchmod(fd, mode) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(made.c_str());
        errno = err;
        return -1;
      }
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Writes a complete new file with write(out) and renames it to `to` (a new name
// beside `to` first, synced, so that a failure at any point leaves what `to` held).
bool ReplaceFile(const fs::path &to, mode_t mode, bool exactMode,
                 const std::function<void(NByteWriter &)> &write, SaveError &error) {
  fs::path temp;
  const int fd = CreateUnique(to, mode, exactMode, temp);
  if (fd < 0) {
    error = {errno, to.string()};
    return false;
  }
  bool ok;
  {
    NByteWriter out(fd);
    write(out);
    ok = out.Finish();
    if (!ok) error = {out.Error(), temp.string()};
  }
  if (ok && std::rename(temp.c_str(), to.c_str()) != 0) {
    error = {errno, to.string()};
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Makes the renames durable; file systems that cannot sync a directory are left as
// they are.
void SyncDirectory(const fs::path &file) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Retry([&] { return ::fsync(fd); });
  ::close(fd);
}

// Where the copy of a damaged file goes: ZIRPEL.BAK beside it, or, when a directory
// has taken that name, the first of ZIRPEL.BAK.1 .. ZIRPEL.BAK.9 that is none.
fs::path BackupName(const fs::path &file) {
  fs::path backup = file;
  backup.replace_extension(StatsBackupExtension);
  std::error_code ec;
  fs::path name = backup;
  for (int k = 1; k <= 9 && fs::is_directory(name, ec); ++k)
    name = backup.string() + "." + std::to_string(k);
  if (name != backup)
    std::fprintf(stderr, "%s ist ein Verzeichnis; die Sicherung steht in %s\n", backup.c_str(),
                 name.c_str());
  return name;
}

// Keeps a copy of the file that did not load cleanly before it is replaced.
bool WriteBackup(const fs::path &file, mode_t mode, SaveError &error) {
  std::string bytes;
  const int fd = Retry([&] { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC); });
  ssize_t got = fd < 0 ? -1 : 1;
  char block[4096];
  while (got > 0) {
    got = Retry([&] { return ::read(fd, block, sizeof block); });
    if (got > 0) bytes.append(block, static_cast<size_t>(got));
  }
  if (got < 0) error = {errno, file.string()};
  if (fd >= 0) ::close(fd);
  if (got < 0) return false;
  return ReplaceFile(
      BackupName(file), mode, true,
      [&](NByteWriter &out) {
        for (char c : bytes) out.WriteByte(static_cast<uint8_t>(c));
      },
      error);
}

// The whole save; false with the failed step in error, the old file intact.
bool Save(SaveError &error) {
  std::error_code ec;
  // A linked statistics file (kept in another folder, say) is replaced where it
  // really lies, so the link stays and points at the new file; a link whose file
  // does not exist yet is followed too, a loop of links gives up.
  fs::path target = StatsFileName;
  for (int hops = 0; fs::is_symlink(target, ec); ++hops) {
    const fs::path link = fs::read_symlink(target, ec);
    if (ec || hops == 40) {
      error = {ec ? ec.value() : ELOOP, StatsFileName};
      return false;
    }
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  struct stat old;
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  // The rename would replace a write-protected file; it stays as rewriting it in
  // place would leave it.
  if (replacing && ::access(target.c_str(), W_OK) != 0) {
    error = {errno, target.string()};
    return false;
  }
  // The new file keeps the old one's permissions (a private file stays private).
  const mode_t mode = replacing ? old.st_mode & 07777 : 0666;
  if (StatsNeedBackup && replacing) {
    if (!WriteBackup(target, mode, error)) return false;
    StatsNeedBackup = false;
  }
  if (!ReplaceFile(target, mode, replacing, WriteRecord, error)) return false;
  SyncDirectory(target);
  return true;
}

// Saves; false with the run-time error number and text of the failure, which say
// whether an earlier file is still there.
bool TrySave(int &number, std::string &text) {
  SaveError error;
  if (Save(error)) return true;
  std::error_code ignored;
  const bool kept = fs::exists(StatsFileName, ignored);
  number = IoErrorNumber(error.Err, true);
  text = error.File + " (" + std::generic_category().message(error.Err) + "); " + StatsFileName +
         (kept ? " bleibt unver\x84ndert" : " wurde nicht geschrieben");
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

namespace {
int LockFd = -1;
std::string LockedDir;
} // namespace

bool LockStatsFile() {
  const std::string dir = fs::path(StatsFileName).parent_path().string();
  if (LockFd >= 0 && LockedDir == dir) return true;
  UnlockStatsFile();
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  if (Retry([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
    ::close(fd);
    return errno != EWOULDBLOCK;
  }
  LockFd = fd;
  LockedDir = dir;
  return true;
}

void UnlockStatsFile() {
  if (LockFd >= 0) ::close(LockFd);
  LockFd = -1;
  LockedDir.clear();
}

int ProbeStatsFile() {
  struct stat old;
  if (::stat(StatsFileName.c_str(), &old) == 0 && ::access(StatsFileName.c_str(), W_OK) != 0)
    return errno;
  fs::path probe;
  const int fd = CreateUnique(StatsFileName, 0600, false, probe);
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return 0;
}

// Small routines used by every subsystem: integers and flag words, the shared
// random generator, random bit sets, paths, byte files, run-time errors and the
// fatal-error hook.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// --- errors ---
// Every unit reports an error it cannot handle here. halt = true: the program ends.
using FatalErrorProc = void (*)(const std::string &message, bool halt);
extern FatalErrorProc FatalErrorHook;
// Prints "###" + message (or the generic run-time error text) on standard output,
// converted from CP437 to the console's UTF-8; with halt the program first saves what
// SaveBeforeExit saves and ends with exit code 1 after the message.
void ConsoleFatalError(const std::string &message, bool halt);

// Ends the program at once for a failure no caller can recover from (an I/O error):
// saves what SaveBeforeExit saves, prints "Laufzeitfehler <number>" and the detail on
// standard error and exits with a non-zero code.
[[noreturn]] void RunTimeError(int number, const std::string &detail = "");
// Prints that report without ending the program.
void ReportRunTimeError(int number, const std::string &detail = "");
// Run-time error numbers used by the program.
constexpr int rtFileNotFound = 2, rtPathNotFound = 3, rtAccessDenied = 5;
constexpr int rtDiskRead = 100, rtDiskWrite = 101;
// The run-time error number for errno value err after a failed read or write.
int IoErrorNumber(int err, bool writing);

// Start-up of this unit: the console fatal-error reporter.
void InitUtilities();

// --- integers and flags ---
inline int16_t IMax(int16_t a, int16_t b) {
  return a > b ? a : b;
}
inline int16_t IMin(int16_t a, int16_t b) {
  return a < b ? a : b;
}

inline void SetFlags(uint16_t &w, uint16_t mask) {
  w |= mask;
}
inline void ClearFlags(uint16_t &w, uint16_t mask) {
  w &= static_cast<uint16_t>(~mask);
}
// Every bit of mask is set in value (true for mask 0).
inline bool HasAllFlags(uint16_t value, uint16_t mask) {
  return (value | mask) == value;
}
// value and mask share no bit (true for mask 0).
inline bool HasNoFlags(uint16_t value, uint16_t mask) {
  return (value & mask) == 0;
}
int16_t CountBits(uint16_t w);

// --- the program's one random generator, seeded once at start-up ---
void SeedRandom(uint32_t seed);
// Uniform whole number 0 <= r < bound (0 for bound <= 0).
int32_t RandomBelow(int32_t bound);

// --- random bit sets: hand out members 0..Size-1 in random order without repeats ---
struct BitSet {
  int16_t FreeCount = 0; // members not yet taken
  int16_t Size = 0;
  std::vector<uint8_t> Bits; // member i is bit i % 8 of byte i / 8; set = taken
};
// A set of n members (n < 0 counts as 0), none taken.
BitSet NewBitSet(int16_t n);
// A member chosen uniformly among those not yet taken, marked taken; -1 when none is left.
int16_t TakeRandomFree(BitSet &set);

// --- paths ---
// Paths use "/" as separator. The root "/" plays the part of the drive: it is the
// first component of an absolute path. "/" has depth 1, "/usr/bin" depth 3, "" depth 0.
int16_t PathDepth(const std::string &path);
// The first n components, without a trailing "/" unless the result is the root "/".
// n = 0 gives ""; n beyond the depth gives the whole path (trailing "/" dropped).
std::string PathPrefix(const std::string &path, int16_t n);
// The text after the last "/", one trailing "/" ignored first; the whole path when it
// holds no "/". The root "/" is named "/".
std::string PathLastName(const std::string &path);
// The name of the n-th component: PathLastName(PathPrefix(path, n)).
std::string PathLevelName(const std::string &path, int16_t n);
// Copy of s with a..z turned into A..Z; every other byte unchanged.
std::string UpperCase(const std::string &s);

// --- drives and directories ---
// The file system has one drive, the root "/", as drive 0: it gives 1 (present),
// every other drive number 0 (no such drive).
int16_t DriveStatus(int16_t drive, bool probeFloppies);

// --- whole files ---
// Reads the file into data, but never more than limit + 1 bytes: data longer than
// limit means the file is too long. False when it cannot be opened (a name that is
// not a regular file cannot); a read error after opening ends the program as a
// run-time error.
bool ReadDataFile(const std::string &fileName, std::vector<uint8_t> &data, size_t limit);
// The directory of the running program's executable; empty when it cannot be told.
// The program's data and catalogues are found relative to it.
std::filesystem::path ExecutableDirectory();

// --- byte files: no translation of any byte, numbers little-endian ---
// Reads a file, or bytes already in memory, byte by byte. Reading past the end gives
// the byte 26 and sets PastEnd; a read from a file that fails for another reason is a
// run-time error.
class NByteReader {
public:
  // IsOpen() tells whether the file could be opened (Error() gives the errno if not);
  // reading a file that is not open gives 26 as at the end.
  explicit NByteReader(const std::filesystem::path &path);
  // Reads bytes, which must outlive the reader.
  explicit NByteReader(std::string_view bytes);
  ~NByteReader();
  NByteReader(const NByteReader &) = delete;
  NByteReader &operator=(const NByteReader &) = delete;

  uint8_t ReadByte();
  int16_t ReadWord();
  int32_t ReadLong();
  // A length byte L, then L characters.
  std::string ReadString();
  // True once a read went beyond the end of the file.
  bool PastEnd() const { return pastEnd; }
  bool IsOpen() const { return file != nullptr || inMemory; }
  int Error() const { return openError; }

private:
  std::FILE *file = nullptr;
  std::string name;
  bool pastEnd = false;
  int openError = 0;
  bool inMemory = false;
  std::string_view memory;
  size_t position = 0;
};

// Writes a file, or bytes in memory, byte by byte. Failures are collected: Finish
// reports whether the whole file reached the disk.
class NByteWriter {
public:
  // Creates or truncates path; Ok() is false when that failed.
  explicit NByteWriter(const std::filesystem::path &path);
  // Writes to an open file descriptor, which it then owns.
  explicit NByteWriter(int fd);
  // Appends to bytes, which must outlive the writer.
  explicit NByteWriter(std::string &bytes);
  ~NByteWriter();
  NByteWriter(const NByteWriter &) = delete;
  NByteWriter &operator=(const NByteWriter &) = delete;

  void WriteByte(uint8_t b);
  void WriteWord(int16_t w);
  void WriteLong(int32_t l);
  // A length byte, then the characters (at most 255; a longer string is cut).
  void WriteString(const std::string &s);
  // Flushes, syncs to disk and closes. True when every step and every write succeeded.
  bool Finish();
  bool Ok() const { return (file != nullptr || sink != nullptr) && error == 0; }
  // errno of the first failure, 0 when none.
  int Error() const { return error; }

private:
  void Fail(int err);
  std::FILE *file = nullptr;
  std::string *sink = nullptr;
  int error = 0;
};

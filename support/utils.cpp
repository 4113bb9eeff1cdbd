#include "support/utils.h"

#include "platform/ending.h"
#include "platform/platform.h"
#include "support/catalogue.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>
#include <unistd.h>

// --- errors ---

FatalErrorProc FatalErrorHook = ConsoleFatalError;

void ConsoleFatalError(const std::string &message, bool halt) {
  if (halt) RunSaveBeforeExit();
  const std::string text = message.empty() ? Tr("Es ist ein Laufzeitfehler aufgetreten") : message;
  std::fputs(("###" + Cp437ToUtf8(text) + "\n").c_str(), stdout);
  std::fflush(stdout);
  if (halt) std::exit(1);
}

void ReportRunTimeError(int number, const std::string &detail) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s%s%s\n", TrConsole("Laufzeitfehler %s", {std::to_string(number)}).c_str(),
               detail.empty() ? "" : ": ", Cp437ToUtf8(detail).c_str());
  std::fflush(stderr);
}

void RunTimeError(int number, const std::string &detail) {
  RunSaveBeforeExit();
  ReportRunTimeError(number, detail);
  // An exit status keeps the low eight bits; a number such as 256 would look like success and
  // becomes 1.
  const int code = number & 0xFF;
  std::exit(code != 0 ? code : 1);
}

int IoErrorNumber(int err, bool writing) {
  switch (err) {
  case ENOENT: return rtFileNotFound;
  case ENOTDIR: return rtPathNotFound;
  case EACCES:
  case EPERM:
  case EISDIR:
  case EROFS: return rtAccessDenied;
  default: return writing ? rtDiskWrite : rtDiskRead;
  }
}

static std::string ErrorText(const std::string &name, int err) {
  return name + " (" + std::strerror(err) + ")";
}

// --- integers and flags ---

int16_t CountBits(uint16_t w) {
  return static_cast<int16_t>(std::popcount(w));
}

// --- random ---

// The standard's MT19937 with its state in 32-bit words: the same numbers as
// std::mt19937 for every seed (which keeps them in uint_fast32_t, 64 bits wide on
// 64-bit Linux), three times as fast, as the millions of draws that shuffle a
// text's sections need.
using NMt19937 =
    std::mersenne_twister_engine<uint32_t, 32, 624, 397, 31, 0x9908b0df, 11, 0xffffffff, 7,
                                 0x9d2c5680, 15, 0xefc60000, 18, 1812433253>;

static NMt19937 &Generator() {
  static NMt19937 generator(1);
  return generator;
}

void SeedRandom(uint32_t seed) {
  Generator().seed(seed);
}

int32_t RandomBelow(int32_t bound) {
  if (bound <= 0) return 0;
  // The distribution includes both ends, hence bound - 1.
  return std::uniform_int_distribution<int32_t>(0, bound - 1)(Generator());
}

// --- bit sets ---

BitSet NewBitSet(int16_t n) {
  BitSet set;
  set.Size = n > 0 ? n : 0;
  set.FreeCount = set.Size;
  // Rounds up to whole bytes: 10 members need 2.
  set.Bits.assign((set.Size + 7) / 8, 0);
  return set;
}

int16_t TakeRandomFree(BitSet &set) {
  if (set.FreeCount <= 0) return -1;
  // Draws how many free members to pass over, which makes each equally likely. With 0 and 2 taken
  // out of 5, a skip of 1 passes member 1 and takes 3.
  int32_t skip = RandomBelow(set.FreeCount);
  for (int16_t i = 0; i < set.Size; ++i) {
    uint8_t &byte = set.Bits[i / 8];
    const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
    if (byte & bit) continue;
    if (skip-- == 0) {
      byte |= bit;
      --set.FreeCount;
      return i;
    }
  }
  return -1; // FreeCount claimed more free members than the bits hold
}

// --- paths ---

int16_t PathDepth(const std::string &path) {
  int16_t count = 0;
  size_t pos = 0;
  while (pos < path.size()) {
    const size_t slash = path.find('/', pos);
    // Each step consumes one slash, so "/usr/bin" splits into "/", "usr/" and "bin". An empty
    // component counts too: "a//b" has depth 3.
    pos = slash == std::string::npos ? path.size() : slash + 1;
    ++count;
  }
  return count;
}

std::string PathPrefix(const std::string &path, int16_t n) {
  size_t end = 0; // length of the prefix taken so far
  // Cuts components the way PathDepth counts them: for "/usr/bin" and n = 2, end moves to 1, then
  // 5, and dropping the slash leaves "/usr".
  for (int16_t k = 0; k < n && end < path.size(); ++k) {
    const size_t slash = path.find('/', end);
    end = slash == std::string::npos ? path.size() : slash + 1;
  }
  // Keep the slash only when the prefix is the root itself.
  if (end > 1 && path[end - 1] == '/') --end;
  return path.substr(0, end);
}

std::string PathLastName(const std::string &path) {
  // Handled first, because dropping the trailing slash would leave the root with an empty name.
  if (path == "/") return path;
  std::string rest = path;
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  const size_t slash = rest.rfind('/');
  return slash == std::string::npos ? rest : rest.substr(slash + 1);
}

std::string PathLevelName(const std::string &path, int16_t n) {
  return PathLastName(PathPrefix(path, n));
}

std::string UpperCase(const std::string &s) {
  std::string result = s;
  for (char &c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// --- drives and directories ---

int16_t DriveStatus(int16_t drive, bool) {
  return drive == 0 ? 1 : 0;
}

void InitUtilities() {
  FatalErrorHook = ConsoleFatalError;
}

// --- byte files ---

NByteReader::NByteReader(const std::filesystem::path &path) : name(path.string()) {
  file = std::fopen(name.c_str(), "rb");
  if (!file) openError = errno;
}

NByteReader::NByteReader(std::string_view bytes) : inMemory(true), memory(bytes) {}

NByteReader::~NByteReader() {
  if (file) std::fclose(file);
}

uint8_t NByteReader::ReadByte() {
  if (inMemory && !pastEnd && position < memory.size())
    return static_cast<uint8_t>(memory[position++]);
  if (!file || pastEnd) {
    pastEnd = true;
    return 26;
  }
  const int c = std::fgetc(file);
  if (c != EOF) return static_cast<uint8_t>(c);
  if (std::ferror(file)) RunTimeError(IoErrorNumber(errno, false), ErrorText(name, errno));
  pastEnd = true;
  return 26;
}

int16_t NByteReader::ReadWord() {
  // Two statements fix the reading order, low byte first; within one expression the order of the
  // calls would be unspecified. Bytes 0x34 0x12 give 0x1234.
  const uint16_t lo = ReadByte();
  const uint16_t hi = ReadByte();
  return static_cast<int16_t>(lo | hi << 8);
}

int32_t NByteReader::ReadLong() {
  uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) value |= static_cast<uint32_t>(ReadByte()) << shift;
  return static_cast<int32_t>(value);
}

std::string NByteReader::ReadString() {
  const uint8_t length = ReadByte();
  std::string s(length, '\0');
  for (char &c : s) c = static_cast<char>(ReadByte());
  return s;
}

NByteWriter::NByteWriter(const std::filesystem::path &path) {
  file = std::fopen(path.string().c_str(), "wb");
  // Falls back to EIO because 0 in error means success.
  if (!file) error = errno ? errno : EIO;
}

NByteWriter::NByteWriter(int fd) {
  file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!file) {
    // Saved before close, which may change errno. The descriptor is closed even on failure, as the
    // writer owns it.
    error = fd >= 0 ? errno : EBADF;
    if (fd >= 0) ::close(fd);
  }
}

NByteWriter::NByteWriter(std::string &bytes) : sink(&bytes) {}

NByteWriter::~NByteWriter() {
  if (file) std::fclose(file);
}

void NByteWriter::Fail(int err) {
  // Keeps the first error, since later ones may only follow from it.
  if (error == 0) error = err ? err : EIO;
}

void NByteWriter::WriteByte(uint8_t b) {
  if (!Ok()) return;
  if (sink)
    sink->push_back(static_cast<char>(b));
  else if (std::fputc(b, file) == EOF)
    Fail(errno);
}

void NByteWriter::WriteWord(int16_t w) {
  const uint16_t u = static_cast<uint16_t>(w);
  WriteByte(static_cast<uint8_t>(u));
  WriteByte(static_cast<uint8_t>(u >> 8));
}

void NByteWriter::WriteLong(int32_t l) {
  const uint32_t u = static_cast<uint32_t>(l);
  for (int shift = 0; shift < 32; shift += 8) WriteByte(static_cast<uint8_t>(u >> shift));
}

void NByteWriter::WriteString(const std::string &s) {
  const size_t length = s.size() < 255 ? s.size() : 255;
  WriteByte(static_cast<uint8_t>(length));
  for (size_t i = 0; i < length; ++i) WriteByte(static_cast<uint8_t>(s[i]));
}

bool NByteWriter::Finish() {
  if (sink) return error == 0;
  if (!file) return false;
  if (std::fflush(file) != 0) Fail(errno);
  if (error == 0) {
    int synced;
    do synced = ::fsync(fileno(file)); // a signal may interrupt it; the data are still good
    while (synced != 0 && errno == EINTR);
    if (synced != 0) Fail(errno);
  }
  if (std::fclose(file) != 0) Fail(errno);
  file = nullptr;
  return error == 0;
}

bool ReadDataFile(const std::string &fileName, std::vector<uint8_t> &data, size_t limit) {
  data.clear();
  // Only a regular file can be opened: opening a pipe of that name would block the
  // start, and a directory holds no data.
  std::error_code ec;
  if (std::filesystem::exists(fileName, ec) && !std::filesystem::is_regular_file(fileName, ec))
    return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(fileName.c_str(), "rb"),
                                                              std::fclose);
  if (!file) return false;
  uint8_t chunk[4096];
  errno = 0;
  while (data.size() <= limit) {
    const size_t n =
        std::fread(chunk, 1, std::min(sizeof chunk, limit + 1 - data.size()), file.get());
    if (n == 0) break;
    data.insert(data.end(), chunk, chunk + n);
  }
  if (std::ferror(file.get())) {
    const int err = errno;
    RunTimeError(IoErrorNumber(err, false),
                 fileName + " (" + std::generic_category().message(err) + ")");
  }
  return true;
}

std::filesystem::path ExecutableDirectory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

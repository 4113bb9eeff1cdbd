#include "stats/keptfile.h"
#include "support/catalogue.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Retries a system call that a signal interrupted.
template <typename Call> auto Retry(Call call) {
  decltype(call()) result;
  do result = call();
  while (result == -1 && errno == EINTR);
  return result;
}

// Whether the kernel's rule for protected links lets this process follow link, which
// lies in dir: anywhere but in a sticky directory that everybody may write, and there
// only a link of this process's user or of the directory's owner.
bool MayFollow(const fs::path &dir, const struct stat &link) {
  struct stat d;
  if (::stat(dir.c_str(), &d) != 0) return true; // no directory, no such link either
  const bool shared = (d.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
  return !shared || link.st_uid == ::geteuid() || link.st_uid == d.st_uid;
}

// The letters of a temporary's suffix; RemoveStaleTemporaries knows them too.
constexpr std::string_view TempLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view TempInfix = ".tmp";
constexpr size_t TempSuffixLength = 6;

// Creates a file beside `beside` whose name no other file has, exclusively and never
// through a planted link, and with mode (exactly, with exactMode; else as the umask
// leaves it). Returns the descriptor, or -1 with errno set.
int CreateUnique(const fs::path &beside, mode_t mode, bool exactMode, fs::path &made) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(TempInfix);
    for (size_t k = 0; k < TempSuffixLength; ++k)
      suffix += TempLetters[random() % TempLetters.size()];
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

// Writes size bytes to fd; false with errno set.
bool WriteBytes(int fd, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t put = Retry([&] { return ::write(fd, data, size); });
    if (put < 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

// Writes a complete new file with fill(fd) (false with errno set on a failure) and
// renames it to `to`: a new name beside `to` first, synced, so that a failure at any
// point leaves what `to` held.
bool ReplaceFile(const fs::path &to, mode_t mode, bool exactMode,
                 const std::function<bool(int fd, const fs::path &temp, NFileError &error)> &fill,
                 NFileError &error) {
  fs::path temp;
  const int fd = CreateUnique(to, mode, exactMode, temp);
  if (fd < 0) {
    error = {errno, to, {}};
    return false;
  }
  bool ok = fill(fd, temp, error);
  if (ok && Retry([&] { return ::fsync(fd); }) != 0) {
    error = {errno, temp, {}};
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = {errno, temp, {}};
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), to.c_str()) != 0) {
    error = {errno, to, {}};
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Makes the renames durable; file systems that cannot sync a directory are left as
// they are.
void SyncDirectory(const fs::path &file) {
  const int fd = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Retry([&] { return ::fsync(fd); });
  ::close(fd);
}

// Copies the file open as from to `to` in blocks, whatever its size: a damaged file
// may be huge, and the copy runs while the program ends.
bool CopyBlocks(int from, const fs::path &source, int to, const fs::path &target,
                NFileError &error) {
  std::vector<char> block(1 << 18);
  for (;;) {
    const ssize_t got = Retry([&] { return ::read(from, block.data(), block.size()); });
    if (got < 0) {
      error = {errno, source, {}};
      return false;
    }
    if (got == 0) return true;
    if (!WriteBytes(to, block.data(), static_cast<size_t>(got))) {
      error = {errno, target, {}};
      return false;
    }
  }
}

// Keeps a copy of file (mode: its permissions) in backup.
bool WriteBackup(const fs::path &file, const fs::path &backup, mode_t mode, NFileError &error) {
  const int from = Retry([&] { return ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
  if (from < 0) {
    error = {errno, file, {}};
    return false;
  }
  const bool ok = ReplaceFile(
      backup, mode, true,
      [&](int fd, const fs::path &temp, NFileError &e) {
        return CopyBlocks(from, file, fd, temp, e);
      },
      error);
  ::close(from);
  return ok;
}

} // namespace

std::string NFileError::Text() const {
  return File.string() + " (" + (Detail.empty() ? std::generic_category().message(Err) : Detail) +
         ")";
}

NKeptFile ResolveKeptFile(const fs::path &given) {
  NKeptFile kept;
  std::error_code ec;
  kept.Given = fs::absolute(given, ec).lexically_normal();
  if (ec) kept.Given = given;
  // The components still to walk, and the real directory reached so far; a link puts
  // its target's components in front of the rest.
  std::deque<fs::path> rest(kept.Given.begin(), kept.Given.end());
  fs::path at = "/";
  if (!rest.empty() && rest.front() == "/") rest.pop_front();
  int links = 0;
  while (!rest.empty()) {
    const fs::path part = rest.front();
    rest.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at.parent_path();
      continue;
    }
    const fs::path next = at / part;
    struct stat entry;
    // What does not exist (yet) is taken as named: the save creates it.
    if (::lstat(next.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
      at = next;
      continue;
    }
    if (++links > 40) {
      kept.Error = ELOOP;
      return kept;
    }
    if (!MayFollow(at, entry)) {
      kept.Error = EACCES;
      kept.RefusedLink = next;
      return kept;
    }
    const fs::path target = fs::read_symlink(next, ec);
    if (ec) {
      kept.Error = ec.value();
      return kept;
    }
    if (target.is_absolute()) at = "/";
    std::vector<fs::path> parts(target.begin(), target.end());
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
      if (*it != "/") rest.push_front(*it);
  }
  kept.Real = at;
  return kept;
}

bool ReadKeptFile(const fs::path &file, size_t limit, std::string &bytes, NFileError &error) {
  bytes.clear();
  // Without blocking: a pipe of that name is turned away, not waited for.
  const int fd = Retry([&] { return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) {
    error = {errno, file, {}};
    return false;
  }
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    error = {errno, file, {}};
  } else if (!S_ISREG(info.st_mode)) {
    error = {EACCES, file, "not a regular file"};
    ok = false;
  }
  while (ok && bytes.size() < limit) {
    const size_t old = bytes.size();
    bytes.resize(std::min(limit, old + (size_t{1} << 16)));
    ssize_t got = Retry([&] { return ::read(fd, bytes.data() + old, bytes.size() - old); });
    if (got < 0) {
      error = {errno, file, {}};
      ok = false;
      got = 0;
    }
    bytes.resize(old + static_cast<size_t>(got));
    if (got == 0) break;
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool SaveKeptFile(const fs::path &file, std::string_view bytes, const fs::path &backup,
                  NFileError &error) {
  // A link found there now was planted after the start: the rename replaces the link
  // itself, and nothing is read or copied through it.
  struct stat old;
  const bool replacing = ::lstat(file.c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
  // The rename would replace a write-protected file; it stays as rewriting it in
  // place would leave it.
  if (replacing && ::access(file.c_str(), W_OK) != 0) {
    error = {errno, file, {}};
    return false;
  }
  // The new file keeps the old one's permissions (a private file stays private).
  const mode_t mode = replacing ? old.st_mode & 07777 : 0666;
  if (replacing && !backup.empty() && !WriteBackup(file, backup, mode, error)) return false;
  const bool ok = ReplaceFile(
      file, mode, replacing,
      [&](int fd, const fs::path &temp, NFileError &e) {
        if (WriteBytes(fd, bytes.data(), bytes.size())) return true;
        e = {errno, temp, {}};
        return false;
      },
      error);
  if (ok) SyncDirectory(file);
  return ok;
}

fs::path BackupPlace(const fs::path &wanted) {
  std::error_code ec;
  fs::path name = wanted;
  for (int k = 1; k <= 9 && fs::is_directory(name, ec); ++k)
    name = wanted.string() + "." + std::to_string(k);
  if (name != wanted)
    std::fputs((TrConsole("%s ist ein Verzeichnis; die Sicherung steht in %s",
                          {wanted.string(), name.string()}) +
                "\n")
                   .c_str(),
               stderr);
  return name;
}

int ProbeKeptFile(const NKeptFile &file) {
  if (file.Error) return file.Error;
  struct stat old;
  if (::stat(file.Real.c_str(), &old) == 0 && ::access(file.Real.c_str(), W_OK) != 0) return errno;
  fs::path probe;
  const int fd = CreateUnique(file.Real, 0600, false, probe);
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(probe.c_str());
  return 0;
}

int RemoveStaleTemporaries(const fs::path &dir, const std::vector<std::string> &names) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    const size_t stem = entry.size() - std::min(entry.size(), TempInfix.size() + TempSuffixLength);
    const std::string_view suffix = std::string_view(entry).substr(stem);
    const bool ours =
        suffix.size() == TempInfix.size() + TempSuffixLength && suffix.starts_with(TempInfix) &&
        suffix.substr(TempInfix.size()).find_first_not_of(TempLetters) == std::string_view::npos;
    if (!ours) continue;
    bool named = false;
    for (const std::string &name : names)
      named = named || std::string_view(entry).substr(0, stem) == name;
    std::error_code statError;
    if (named && it->symlink_status(statError).type() == fs::file_type::regular &&
        ::unlink(it->path().c_str()) == 0)
      ++removed;
  }
  return removed;
}

bool NDirectoryLock::Take(const fs::path &dir) {
  if (fd >= 0 && held == dir) return true;
  Release();
  const int opened = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return true;
  if (Retry([&] { return ::flock(opened, LOCK_EX | LOCK_NB); }) != 0) {
    const int err = errno;
    ::close(opened);
    return err != EWOULDBLOCK;
  }
  fd = opened;
  held = dir;
  return true;
}

void NDirectoryLock::Release() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  held.clear();
}

// Files the program keeps between runs (the statistics file and its side file): where
// such a file really lies, the lock that keeps a second running copy from saving, the
// check at start that a save can succeed, and the save itself, which never leaves a
// half-written file and keeps a copy of a damaged one. Nothing here knows what the
// bytes mean.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A kept file as named by the program and as found on the disk, fixed once at start
// so that every later step (lock, probe, save, backup) reaches the same file.
struct NKeptFile {
  std::filesystem::path Given; // absolute, as the program names it
  // Every link on the way followed (a link of that name is replaced where it points,
  // so the link stays); empty when the way cannot be taken (Error).
  std::filesystem::path Real;
  int Error = 0; // ELOOP for a loop of links; EACCES for a refused link
  // The link that was not followed: one in a sticky directory that everybody may
  // write, made by somebody who owns neither the link's directory nor this process.
  // The kernel's protection of such links does not apply to a way resolved by hand,
  // so the same rule is kept here.
  std::filesystem::path RefusedLink;
};

// Resolves given (relative to the current directory) component by component.
NKeptFile ResolveKeptFile(const std::filesystem::path &given);

// The step of a file operation that failed: its errno and the file it concerns, and
// what to say instead of the errno's own text when that would mislead.
struct NFileError {
  int Err = 0;
  std::filesystem::path File;
  std::string Detail;
  std::string Text() const; // "file (detail)"
};

// Reads at most limit bytes of file into bytes. False when it cannot be read: error.Err
// is ENOENT when it does not exist, EACCES when it is no regular file (a pipe or device
// of that name would block the start or feed it endless bytes).
bool ReadKeptFile(const std::filesystem::path &file, size_t limit, std::string &bytes,
                  NFileError &error);

// Replaces file by bytes: they are written to a new file beside it (a unique name,
// created exclusively, never through a link, with its final permissions: the old file's
// when there is one), synced and renamed over it, so that a failure at any point leaves
// what file held. When backup is not empty, the old file is first copied there the same
// way. A failure, or an old file that may not be written, leaves the old file and the
// old backup intact; false with the failed step in error.
bool SaveKeptFile(const std::filesystem::path &file, std::string_view bytes,
                  const std::filesystem::path &backup, NFileError &error);

// Where the copy of a damaged file goes: wanted, or when a directory has taken that
// name the first of wanted.1 .. wanted.9 that is none (told on standard error).
std::filesystem::path BackupPlace(const std::filesystem::path &wanted);

// Whether a save could write the file: a file is created beside it and removed again,
// and an existing file must be writable. 0, or the errno of the failure.
int ProbeKeptFile(const NKeptFile &file);

// Removes in dir the regular files a save or probe of one of the files named names left
// behind when it was killed: exactly NAME.tmp and six letters or digits. The caller holds
// the directory's lock, so no running save owns them. Returns how many went.
int RemoveStaleTemporaries(const std::filesystem::path &dir, const std::vector<std::string> &names);

// An advisory lock on a directory, held from Take until Release or the end of the
// process, that every running copy of the program takes on the directory of its
// statistics file.
class NDirectoryLock {
public:
  NDirectoryLock() = default;
  NDirectoryLock(const NDirectoryLock &) = delete;
  NDirectoryLock &operator=(const NDirectoryLock &) = delete;
  ~NDirectoryLock() { Release(); }
  // False when another holder has it; a directory that cannot be opened has nothing to
  // lock (true). Taking the directory already held again is true.
  bool Take(const std::filesystem::path &dir);
  void Release();

private:
  int fd = -1;
  std::filesystem::path held;
};

/*
 * Turns tagged records into one checksummed block of bytes and back, and ties that block to a file
 * on the disk. LoadSideFile comes first: it settles Place, SideState and SideRecords, on which the
 * other file operations depend. Callers then look up or replace records in memory, and
 * SaveSideFile writes the whole list. How the file was found decides whether a save is refused,
 * makes a backup first or simply replaces the file.
 */
#include "stats/sidefile.h"

#include <cerrno>
#include <system_error>

#include "platform/crc32.h"
#include "stats/keptfile.h"
#include "stats/statsfile.h"
#include "support/catalogue.h"
#include "support/utils.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view Magic = "ZPEX";
constexpr size_t TagLength = 4;

uint32_t ChecksumOf(std::string_view bytes) {
  return Crc32(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

NKeptFile Place;
} // namespace

NSideState SideState = NSideState::Missing;
std::vector<NSideRecord> SideRecords;

std::string EncodeSideFile(const std::vector<NSideRecord> &records) {
  std::string bytes(Magic);
  NByteWriter out(bytes);
  out.WriteWord(static_cast<int16_t>(SideFileVersion));
  for (const NSideRecord &r : records) {
    std::string tag = r.Tag;
    // The reader takes exactly four bytes as the tag, so any other length would shift everything
    // after it. A tag put as "AB" comes back from the next load as "AB" and two blanks, and is
    // found only under that.
    tag.resize(TagLength, ' ');
    bytes += tag;
    out.WriteLong(static_cast<int32_t>(r.Data.size()));
    bytes += r.Data;
  }
  // The checksum is computed before WriteLong appends it, so it covers the magic, the version and
  // all records but not itself.
  out.WriteLong(static_cast<int32_t>(ChecksumOf(bytes)));
  return bytes;
}

bool DecodeSideFile(std::string_view bytes, std::vector<NSideRecord> &records) {
  records.clear();
  constexpr size_t Head = 4 + 2, Tail = 4;
  if (bytes.size() < Head + Tail || bytes.substr(0, Magic.size()) != Magic) return false;
  const std::string_view body = bytes.substr(0, bytes.size() - Tail);
  NByteReader check(bytes.substr(body.size()));
  if (static_cast<uint32_t>(check.ReadLong()) != ChecksumOf(body)) return false;
  NByteReader in(body.substr(Magic.size()));
  if (static_cast<uint16_t>(in.ReadWord()) != SideFileVersion) return false;
  // Records collect here and reach the caller only once the whole body has parsed, so a failure
  // halfway leaves records empty.
  std::vector<NSideRecord> read;
  // With one record of 3 data bytes the file has 21 bytes and body 17: at goes from 6 to 14 past
  // tag and length, then to 17, which ends the loop.
  for (size_t at = Head; at < body.size();) {
    if (body.size() - at < TagLength + 4) return false;
    NSideRecord r;
    r.Tag = body.substr(at, TagLength);
    NByteReader length(body.substr(at + TagLength, 4));
    const auto size = static_cast<uint32_t>(length.ReadLong());
    at += TagLength + 4;
    // Compared with what remains, not by adding to at, so a huge length cannot wrap around. A
    // negative length has become a large unsigned one and fails here too.
    if (size > body.size() - at) return false;
    r.Data = body.substr(at, size);
    at += size;
    read.push_back(std::move(r));
  }
  records = std::move(read);
  return true;
}

// The pointer leads into SideRecords: appending a record or loading again can invalidate it, so it
// should not be kept across those calls.
const std::string *FindSideRecord(std::string_view tag) {
  for (const NSideRecord &r : SideRecords)
    if (r.Tag == tag) return &r.Data;
  return nullptr;
}

void PutSideRecord(std::string_view tag, std::string data) {
  for (NSideRecord &r : SideRecords)
    if (r.Tag == tag) {
      r.Data = std::move(data);
      return;
    }
  SideRecords.push_back({std::string(tag), std::move(data)});
}

void LoadSideFile() {
  SideRecords.clear();
  const NKeptFile &stats = StatsFile();
  const fs::path dir = (stats.Real.empty() ? stats.Given : stats.Real).parent_path();
  // The side file may itself be a link, so Place.Real can lie in another directory than the
  // statistics file. Backup and temporaries follow Place.Real.
  Place = ResolveKeptFile(dir / SideFileName);
  std::string bytes;
  NFileError error;
  if (Place.Error) {
    SideState = NSideState::Unreadable;
  } else if (!ReadKeptFile(Place.Real, MaxSideFileSize + 1, bytes, error)) {
    SideState = error.Err == ENOENT ? NSideState::Missing : NSideState::Unreadable;
  } else {
    SideState = DecodeSideFile(bytes, SideRecords) ? NSideState::Loaded : NSideState::Damaged;
  }
}

const fs::path &SideFilePath() {
  return Place.Real.empty() ? Place.Given : Place.Real;
}

bool SaveSideFile(NFileError &error) {
  if (SideState == NSideState::Unreadable) {
    error = {EACCES, SideFilePath(), Tr("nicht lesbar; bleibt unverändert")};
    return false;
  }
  // After a damaged load SideRecords started empty, so the backup is the only place where the old
  // bytes survive this save.
  const fs::path backup = SideState == NSideState::Damaged
                              ? BackupPlace(Place.Real.parent_path() / SideBackupName)
                              : fs::path();
  if (!SaveKeptFile(Place.Real, EncodeSideFile(SideRecords), backup, error)) return false;
  // Set only after success: a failed save of a damaged file will try the backup again, and a later
  // save does not overwrite the backup with the new, sound file.
  SideState = NSideState::Loaded;
  return true;
}

void RemoveStaleSideTemporaries() {
  if (Place.Real.empty()) return;
  std::vector<std::string> names = {SideFileName, SideBackupName};
  // These are the numbered names BackupPlace can fall back to.
  for (int k = 1; k <= 9; ++k)
    names.push_back(std::string(SideBackupName) + "." + std::to_string(k));
  RemoveStaleTemporaries(Place.Real.parent_path(), names);
}

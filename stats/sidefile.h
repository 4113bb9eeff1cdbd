// The side file "ZIRPEL.EXT" beside the statistics file: everything the extensions
// keep, so that ZIRPEL.STS never carries anything but its own layout. Its layout, all
// numbers little-endian:
//   "ZPEX", the layout's version (16-bit, SideFileVersion),
//   records: a tag of four characters, the data's length (32-bit), the data,
//   the CRC-32 (32-bit) of every byte before it.
// Records whose tag this version does not know (written by a newer one) are kept and
// written back as they are; new content comes as new tags, the layout stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct NSideRecord {
  std::string Tag; // four characters
  std::string Data;
  bool operator==(const NSideRecord &) const = default;
};

constexpr uint16_t SideFileVersion = 1;
constexpr const char *SideFileName = "ZIRPEL.EXT";
// The copy kept of a damaged side file, beside it.
constexpr const char *SideBackupName = "ZIRPEL.EXT.BAK";
// No side file is read beyond this.
constexpr size_t MaxSideFileSize = size_t{16} << 20;

// The bytes of a side file holding records, in their order. A tag that is not four
// characters long is cut or filled with blanks.
std::string EncodeSideFile(const std::vector<NSideRecord> &records);
// The records of a side file; false, with records empty, when bytes are no sound
// side file (another start, another version, a record cut short, a wrong checksum).
bool DecodeSideFile(std::string_view bytes, std::vector<NSideRecord> &records);

// --- this run's side file ---
// How the side file was found at the start.
enum class NSideState {
  Missing, // none there (yet)
  Loaded,
  Damaged,    // read, but no sound side file: kept as SideBackupName by the next save
  Unreadable, // there, but it could not be read (or the way to it is refused): never saved over
};
extern NSideState SideState;
// The records read at the start (or put since), in the file's order.
extern std::vector<NSideRecord> SideRecords;
// The data of the first record with tag, nullptr when there is none.
const std::string *FindSideRecord(std::string_view tag);
// Replaces the first record with tag, or appends one.
void PutSideRecord(std::string_view tag, std::string data);

// Reads the side file beside where the statistics file really lies (StatsFile()),
// resolved once here as that one is. Sets SideState and SideRecords.
void LoadSideFile();
// Where the side file lies (its resolved path); empty before LoadSideFile.
const std::filesystem::path &SideFilePath();
// Writes SideRecords through the same atomic save as the statistics file, a damaged
// file first kept as its backup. An unreadable one is left alone. False with the
// failed step in error.
struct NFileError;
bool SaveSideFile(NFileError &error);
// Removes what killed saves of the side file left beside it (RemoveStaleTemporaries);
// only while this run holds the statistics file's lock.
void RemoveStaleSideTemporaries();

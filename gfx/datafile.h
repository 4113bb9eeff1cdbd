// The program's data files ("system.chr", "std256.spr"): where they are found and
// how they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The path of a data file: the current directory first, then the data directory
// beside the executable's (../share/zirpel from bin/, in the build tree as in an
// installation), then the executable's own directory. The plain name when none
// has it, so that opening it fails with that name in the message.
std::string FindDataFile(const std::string &name);

// Reads the file into data, but never more than limit + 1 bytes: data longer than
// limit means the file is too long. False when it cannot be opened (a name that is
// not a regular file cannot); a read error after opening ends the program as a
// run-time error.
bool ReadDataFile(const std::string &fileName, std::vector<uint8_t> &data, size_t limit);

// The program's data files ("system.chr", "std256.spr"): where they are found (they
// are read with ReadDataFile).
#pragma once

#include "support/utils.h"

#include <string>

// The path of a data file: the current directory first, then the data directory
// beside the executable's (../share/zirpel from bin/, in the build tree as in an
// installation), then the executable's own directory. The plain name when none
// has it, so that opening it fails with that name in the message.
std::string FindDataFile(const std::string &name);

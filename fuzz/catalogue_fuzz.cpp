// The catalogue reader on any bytes: read whole or refused whole, never reading
// outside the data, whatever its tables' offsets and lengths say.
#include "support/catalogue.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  NCatalogue entries;
  const bool read = ParseCatalogue(std::vector<uint8_t>(data, data + size), entries);
  if (!read && !entries.empty()) std::abort(); // a refused catalogue leaves nothing
  return 0;
}

/*
 * Adds up which characters a learner mistakes for which, in a compact byte record. Adding decodes
 * the old record, counts in memory and encodes the whole list afresh, so a cut last entry is gone
 * after the next addition.
 */
#include "course/confusions.h"

#include <algorithm>
#include <limits>

#include "support/utils.h"

std::vector<NConfusionCount> DecodeConfusions(std::string_view record) {
  std::vector<NConfusionCount> counts;
  // Of 20 bytes, 18 are kept and give three entries.
  NByteReader in(record.substr(0, record.size() - record.size() % 6));
  for (size_t entries = record.size() / 6; entries > 0; --entries) {
    const uint8_t sent = in.ReadByte(), copied = in.ReadByte();
    counts.push_back({{sent, copied}, static_cast<uint32_t>(in.ReadLong())});
  }
  return counts;
}

std::string AddConfusions(std::string_view record, const std::vector<NConfusion> &confusions) {
  std::vector<NConfusionCount> counts = DecodeConfusions(record);
  for (const NConfusion &pair : confusions) {
    auto found = std::find_if(counts.begin(), counts.end(),
                              [&](const NConfusionCount &c) { return c.Pair == pair; });
    // A pair that comes twice in confusions is appended at 1, then found and raised to 2.
    if (found == counts.end()) {
      counts.push_back({pair, 1});
    } else if (found->Count < std::numeric_limits<uint32_t>::max()) {
      ++found->Count;
    }
  }
  std::string bytes;
  NByteWriter out(bytes);
  for (const NConfusionCount &c : counts) {
    out.WriteByte(c.Pair.Sent);
    out.WriteByte(c.Pair.Copied);
    out.WriteLong(static_cast<int32_t>(c.Count));
  }
  return bytes;
}

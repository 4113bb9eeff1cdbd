// The characters a learner took for others in typed copy, counted in the side file for
// the course's view of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A sent character copied as another one (both as the keyer sounds them: lower case).
struct NConfusion {
  uint8_t Sent;
  uint8_t Copied;
  bool operator==(const NConfusion &) const = default;
};

// The side file's record of confusions: entries of 6 bytes, the sent character, the
// copied one (CP437, lower case as sounded) and how often (32-bit little-endian,
// stopping at its largest value), each pair once, in the order first seen.
constexpr const char *ConfusionTag = "CONF";
struct NConfusionCount {
  NConfusion Pair;
  uint32_t Count;
  bool operator==(const NConfusionCount &) const = default;
};
// The entries of a record (a cut last entry is left out).
std::vector<NConfusionCount> DecodeConfusions(std::string_view record);
// The record with the confusions of one copy added.
std::string AddConfusions(std::string_view record, const std::vector<NConfusion> &confusions);

#include "course/confusions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(ConfusionsTest, RecordCountsEachPairAndSurvivesACutEntry) {
  std::string record = AddConfusions("", {{'a', 'q'}, {'l', 'k'}, {'a', 'q'}});
  EXPECT_EQ(record.size(), 12u);
  record = AddConfusions(record, {{'l', 'k'}, {0x81, 'u'}});
  EXPECT_EQ(DecodeConfusions(record),
            (std::vector<NConfusionCount>{{{'a', 'q'}, 2}, {{'l', 'k'}, 2}, {{0x81, 'u'}, 1}}));
  // A cut last entry is left out; adding to it writes whole entries again.
  const std::string cut = record.substr(0, record.size() - 2);
  EXPECT_EQ(DecodeConfusions(cut).size(), 2u);
  EXPECT_EQ(DecodeConfusions(AddConfusions(cut, {})).size(), 2u);
  // The count stops at its largest value.
  std::string full = "ab";
  full += std::string("\xFF\xFF\xFF\xFF", 4);
  EXPECT_EQ(DecodeConfusions(AddConfusions(full, {{'a', 'b'}}))[0].Count, UINT32_MAX);
}

} // namespace

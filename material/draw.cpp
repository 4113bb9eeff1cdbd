/*
 * Picks entries at random by weight and reads ranked word lists. Cumulate turns weights into
 * running sums, which PickWeighted searches; ParseRankedList derives the weights from the order of
 * the words, and DrawRanked picks from the result.
 */
#include "material/draw.h"

#include "support/utils.h"

#include <algorithm>

NCumulative Cumulate(const std::vector<int32_t> &weights) {
  NCumulative sums;
  int32_t sum = 0;
  for (int32_t w : weights) sums.push_back(sum += w);
  return sums;
}

// Finds the first sum above r. Weights 3, 0, 2 give sums 3, 3, 5: r = 3 picks index 2, and the
// zero weight is never chosen. The list must not be empty.
size_t PickWeighted(const NCumulative &cumulative) {
  const int32_t r = RandomBelow(cumulative.back());
  return std::upper_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin();
}

// Ranks start at 1, as 0 would divide by zero; rank 3 gives 349525.
int32_t RankWeight(size_t rank) {
  // 2^20 / rank: lists of a few thousand words keep the sum far below 2^31.
  return static_cast<int32_t>((int64_t{1} << 20) / static_cast<int64_t>(rank));
}

std::string MorseLowerCase(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<uint8_t>(utf8[i]);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < utf8.size()) {
      const auto d = static_cast<uint8_t>(utf8[i + 1]);
      // The second byte of U+00C0..U+00FF; upper and lower case differ by 0x20.
      switch (d | 0x20) {
      case 0xA4: out += '\x84'; break; // ä
      case 0xB6: out += '\x94'; break; // ö
      case 0xBC: out += '\x81'; break; // ü
      case 0xA9: out += '\x82'; break; // é
      default:
        if (d == 0x9F) {
          out += "ss";
        } else {
          out += utf8.substr(i, 2);
        }
      }
      // Skips the second byte, already handled above.
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

NRankedList ParseRankedList(std::string_view text) {
  NRankedList list;
  std::vector<int32_t> weights;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos || line[start] == '#') continue;
    line.remove_prefix(start);
    line = line.substr(0, line.find_first_of(" \t\r"));
    list.Words.push_back(MorseLowerCase(line));
    // The size after the push is the rank, so blank and # lines use up none.
    weights.push_back(RankWeight(list.Words.size()));
  }
  list.Weights = Cumulate(weights);
  return list;
}

const std::string &DrawRanked(const NRankedList &list) {
  return list.Words[PickWeighted(list.Weights)];
}

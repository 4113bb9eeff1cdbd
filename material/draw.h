// Draws for the practice material: an index by integer weights, and the words of a
// list by their frequency rank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Running sums of weights: entry i is the sum of the weights 0..i.
using NCumulative = std::vector<int32_t>;
NCumulative Cumulate(const std::vector<int32_t> &weights);
// Index i drawn with the probability weight i / the sum of the weights (from the
// program's random generator). cumulative must not be empty nor sum to 0.
size_t PickWeighted(const NCumulative &cumulative);

// A list of words, most frequent first: the word of rank r (1 = most frequent) is
// drawn with a weight proportional to 1 / r, as Zipf's law has it for text.
struct NRankedList {
  std::vector<std::string> Words; // CP437, lower case
  NCumulative Weights;
};
// The weight the draw gives rank r of a list (an integer near a constant over r).
int32_t RankWeight(size_t rank);
// A list from its text: one word a line in rank order, the first field of a line
// (what follows a blank is a note), lines starting with # and empty ones skipped.
// Words are taken from UTF-8 to CP437 in lower case, ß as ss.
NRankedList ParseRankedList(std::string_view text);
const std::string &DrawRanked(const NRankedList &list);

// A UTF-8 word in the characters the Morse table has: lower case, the umlauts and é
// as CP437 (upper case ones too), ß as ss; other bytes kept as they are.
std::string MorseLowerCase(std::string_view utf8);

// Common words to copy: the most frequent English and German words and the
// abbreviations and Q-codes of radio amateurs, from the lists in data/ (compiled in).
#pragma once

#include "material/draw.h"

#include <string>

enum class NWordList { English, German, Ham };
// The list, parsed once.
const NRankedList &WordList(NWordList which);
// count words (count >= 1) drawn by frequency rank, separated by single blanks.
std::string MakeWords(NWordList which, int count);

/*
 * Keeps the three built-in word lists in parsed form and strings random draws from one of them
 * into a text.
 */
#include "material/words.h"

// The texts of data/words_en.txt, data/words_de.txt and data/hamwords.txt, written
// into the build by CMakeLists.txt.
extern const char WordListText_words_en[];
extern const char WordListText_words_de[];
extern const char WordListText_hamwords[];

const NRankedList &WordList(NWordList which) {
  // The first call parses all three lists, whichever is asked for; later calls reuse them, and the
  // returned references stay valid until the program ends.
  static const NRankedList english = ParseRankedList(WordListText_words_en);
  static const NRankedList german = ParseRankedList(WordListText_words_de);
  static const NRankedList ham = ParseRankedList(WordListText_hamwords);
  switch (which) {
  case NWordList::English: return english;
  case NWordList::German: return german;
  case NWordList::Ham: break;
  }
  return ham;
}

std::string MakeWords(NWordList which, int count) {
  const NRankedList &list = WordList(which);
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += DrawRanked(list);
  }
  return text;
}

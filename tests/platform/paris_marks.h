// The marks of "paris", the word speeds are measured by, for the sound tests.
#pragma once

#include <utility>
#include <vector>

// Marks of "paris" as (first unit, length in units), sent from unit 0: dit 1,
// dah 3, 1 unit between the elements of a character, 3 between characters.
inline std::vector<std::pair<int, int>> ParisMarks() {
  const char *codes[] = {".--.", ".-", ".-.", "..", "..."};
  std::vector<std::pair<int, int>> marks;
  int unit = 0;
  for (const char *code : codes) {
    for (const char *e = code; *e; ++e) {
      int len = *e == '.' ? 1 : 3;
      marks.push_back({unit, len});
      unit += len + 1;
    }
    unit += 2;
  }
  return marks;
}

#include "sending/exercises.h"

#include "course/course.h"
#include "engine/morse.h"
#include "engine/settings.h"
#include "material/callsigns.h"
#include "material/draw.h"
#include "material/material.h"
#include "material/words.h"
#include "platform/platform.h"
#include "support/catalogue.h"
#include "support/utils.h"

#include <algorithm>
#include <climits>
#include <vector>

std::string ExerciseText(NSendExercise exercise, int count) {
  switch (exercise) {
  case NSendExercise::Characters:
    return MakeGroupsOf(LessonChars(Course, Course.Lesson), count, SendGroupLength);
  case NSendExercise::Groups: return MakeGroupsOf(CharSet, count, SendGroupLength);
  case NSendExercise::Words:
    return MakeWords(CurrentLanguage() == "de" ? NWordList::German : NWordList::English, count);
  case NSendExercise::Callsigns: return MakeCallsigns(count);
  case NSendExercise::Free:
  case NSendExercise::TextFile: break;
  }
  return "";
}

std::string SendableWords(std::string_view bytes, int count) {
  // Through UTF-8, so that upper-case umlauts and ß are taken as the code has them;
  // a character CP437 lacks is a blank.
  const std::string text = MorseLowerCase(Cp437ToUtf8(ExternalToCp437(bytes, ' ')));
  // The words, each a run of characters the code has.
  std::vector<std::string> words(1);
  for (char c : text) {
    if (MorseTable[uint8_t(c)] != 0 && c != ' ')
      words.back() += c;
    else if (!words.back().empty())
      words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  if (words.empty() || count < 1) return "";
  // A start from which count words follow, where the text has that many.
  const size_t starts = words.size() > size_t(count) ? words.size() - size_t(count) + 1 : 1;
  const size_t first = size_t(RandomBelow(int32_t(std::min<size_t>(starts, INT32_MAX))));
  std::string chosen;
  for (size_t i = first; i < words.size() && i < first + size_t(count); ++i)
    chosen += (chosen.empty() ? "" : " ") + words[i];
  return chosen;
}

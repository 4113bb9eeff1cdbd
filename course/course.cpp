/*
 * Keeps the learner's place in the lesson order and decides which characters come up and how
 * often. LoadCourseRecords fills the shared state from the side file, and the functions that
 * change lesson, order or introduction write it back through KeepCourse. Mastery and draw weights
 * are worked out afresh from the recent answers at each call, so nothing here has to be updated
 * after an answer.
 */
#include "course/course.h"

#include <algorithm>

#include "course/recent.h"
#include "engine/morse.h"
#include "engine/settings.h"
#include "stats/sidefile.h"
#include "support/utils.h"

NCourse Course;
NDrillOptions DrillOptions;

namespace {
// In CP437, as the Morse table is indexed.
constexpr std::string_view UsualOrder = "kmuresnaptlwi.jz=foy,vg5/q92h38b?47c1d60x";

// Shares of the weight: a character always wrong gets ErrorShare more, one at the
// slowest counted (SlowCap times the set's median) SlowShare more.
constexpr int ErrorShare = 600, SlowShare = 400;
// Must stay above 1, since DrillWeights divides by SlowCap - 1.0.
constexpr double SlowCap = 2.0;
} // namespace

std::string CleanLessonOrder(std::string_view typed) {
  std::string order;
  for (char c : typed)
    if (IsRepertoireChar(uint8_t(c)) && order.find(c) == std::string::npos) order += c;
  return order;
}

std::string DefaultLessonOrder() {
  return CleanLessonOrder(std::string(UsualOrder) + Repertoire);
}

int LastLesson(const NCourse &course) {
  return std::max<int>(1, static_cast<int>(course.Order.size()) - 1);
}

std::string LessonChars(const NCourse &course, int lesson) {
  // With the order "kmur" the last lesson is 3, so lesson 9 is taken as 3 and gives all four
  // characters.
  return course.Order.substr(0, static_cast<size_t>(std::clamp(lesson, 1, LastLesson(course)) + 1));
}

std::string NewCharsOf(const NCourse &course, int lesson) {
  const std::string chars = LessonChars(course, lesson);
  return lesson <= 1 ? chars : chars.substr(chars.size() - 1);
}

bool LessonMastered(std::string_view chars) {
  for (char c : chars) {
    const NRecentFigures f = RecentFigures(uint8_t(c));
    // Compared in whole numbers to avoid rounding: 18 right of 20 gives 1800 against 1800 and
    // passes, 17 gives 1700 and fails.
    if (f.Answers < MasteryAnswers || f.Right * 100 < f.Answers * MasteryPercent) return false;
  }
  return !chars.empty();
}

void KeepCourse() {
  std::string bytes;
  NByteWriter out(bytes);
  out.WriteWord(static_cast<int16_t>(Course.Lesson));
  out.WriteWord(static_cast<int16_t>(Course.Introduced));
  out.WriteWord(static_cast<int16_t>(Course.Order.size()));
  bytes += Course.Order;
  PutSideRecord(CourseTag, std::move(bytes));
}

void GoToLesson(int lesson) {
  Course.Lesson = std::clamp(lesson, 1, LastLesson(Course));
  CharSet = LessonChars(Course, Course.Lesson);
  KeepCourse();
}

void SetLessonOrder(std::string_view typed) {
  Course.Order = CleanLessonOrder(typed);
  if (Course.Order.size() < 2) Course.Order = DefaultLessonOrder();
  // Cut to the new order before GoToLesson, which stores the record.
  Course.Introduced = std::min(Course.Introduced, LastLesson(Course));
  GoToLesson(Course.Lesson);
}

void NoteIntroduced(int lesson) {
  // Going back to an earlier lesson doesn't lower the mark.
  Course.Introduced = std::max(Course.Introduced, lesson);
  KeepCourse();
}

void KeepDrillOptions() {
  PutSideRecord(DrillTag, {char(DrillOptions.ShowAfterWrong), char(DrillOptions.WeakMoreOften)});
}

void LoadCourseRecords() {
  // Starts from the defaults, so a record refused below leaves them standing. CharSet isn't
  // touched here; GoToLesson sets it.
  Course = {};
  if (const std::string *r = FindSideRecord(CourseTag); r && r->size() >= 6) {
    NByteReader in{std::string_view(*r)};
    const int lesson = in.ReadWord(), introduced = in.ReadWord(), length = in.ReadWord();
    const std::string order = CleanLessonOrder(r->substr(6));
    // The stored length is checked against the raw bytes, but the cleaned order may be shorter.
    // The lesson is therefore clamped to the cleaned one.
    if (length == static_cast<int>(r->size()) - 6 && order.size() >= 2) {
      Course.Order = order;
      Course.Lesson = std::clamp(lesson, 1, LastLesson(Course));
      Course.Introduced = std::clamp(introduced, 0, LastLesson(Course));
    }
  }
  DrillOptions = {};
  if (const std::string *r = FindSideRecord(DrillTag); r && r->size() >= 2)
    DrillOptions = {(*r)[0] == 1, (*r)[1] == 1};
  if (const std::string *r = FindSideRecord(RecentTag)) {
    // The result can be ignored because a failed decode leaves RecentAnswers empty.
    DecodeRecent(*r, RecentAnswers);
  } else {
    RecentAnswers.clear();
  }
}

std::vector<int> DrillWeights(std::string_view set) {
  std::vector<int64_t> medians;
  for (char c : set)
    if (const int64_t m = RecentFigures(uint8_t(c)).MedianMicros; m > 0) medians.push_back(m);
  std::sort(medians.begin(), medians.end());
  // For an even count this is the upper of the two middle medians: 300 and 500 give 500.
  const int64_t typical = medians.empty() ? 0 : medians[medians.size() / 2];
  std::vector<int> weights;
  for (char c : set) {
    const NRecentFigures f = RecentFigures(uint8_t(c));
    const double error = f.Answers ? 1.0 - double(f.Right) / f.Answers : 0.5;
    double slow = 0;
    if (typical > 0 && f.MedianMicros > typical)
      slow = std::min(SlowCap, double(f.MedianMicros) / double(typical)) - 1.0;
    // With 15 right of 20 and a median 1.5 times the typical one, this is 100 + 150 + 200 = 450. A
    // character without answers gets 100 + 300 = 400, and the highest weight is 1100.
    weights.push_back(DrillFloor + int(ErrorShare * error + SlowShare * slow / (SlowCap - 1.0)));
  }
  return weights;
}

uint8_t WeightedChar(std::string_view set) {
  const std::vector<int> weights = DrillWeights(set);
  int32_t total = 0;
  for (int w : weights) total += w;
  int32_t r = RandomBelow(total);
  // Weights 100, 400 and 450 with r = 300: the first is passed and leaves 200, which falls within
  // the second.
  for (size_t k = 0; k < weights.size(); ++k) {
    if (r < weights[k]) return uint8_t(set[k]);
    r -= weights[k];
  }
  return uint8_t(set.back());
}

// The course: a lesson order that brings in one character at a time; lesson N trains
// the first N + 1 characters of it (as CharSet), and the next lesson is suggested
// once every character of the lesson is answered well. Also the memory training's
// drill options and the weights of its draw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The order most courses of this method use, as far as the Morse table has the
// characters, followed by the table's other characters.
std::string DefaultLessonOrder();
// The repertoire characters of typed, each once (the first time it comes).
std::string CleanLessonOrder(std::string_view typed);

// Record "KURS" of the side file: the lesson (16-bit), the highest lesson whose new
// character was introduced (16-bit, 0: none), the order's length (16-bit) and its
// characters.
constexpr const char *CourseTag = "KURS";
struct NCourse {
  std::string Order = DefaultLessonOrder();
  int Lesson = 1;
  int Introduced = 0;
};
extern NCourse Course;
// Lessons of an order: 1..LastLesson (the order's length - 1, at least 1).
int LastLesson(const NCourse &course);
// The characters lesson trains: the first lesson + 1 of the order.
std::string LessonChars(const NCourse &course, int lesson);
// The characters a lesson brings in: its last one (the first lesson: both).
std::string NewCharsOf(const NCourse &course, int lesson);

// An answer a character needs at least, and the share right, for the next lesson.
constexpr int MasteryAnswers = 20, MasteryPercent = 90;
// Whether each character of chars has at least MasteryAnswers recent answers with
// at least MasteryPercent % right.
bool LessonMastered(std::string_view chars);

// Goes to lesson (kept within the order) and sets CharSet to its characters; kept
// in the side file.
void GoToLesson(int lesson);
// A new order (cleaned; the default when fewer than two characters remain); the
// lesson is kept within it and CharSet set.
void SetLessonOrder(std::string_view typed);
// The lesson's new character has been introduced.
void NoteIntroduced(int lesson);
// Stores Course in the side file.
void KeepCourse();

// Record "DRIL" of the side file: two bytes, "after a wrong key show the character"
// and "weak characters more often" (1 on, 0 off).
constexpr const char *DrillTag = "DRIL";
struct NDrillOptions {
  bool ShowAfterWrong = false;
  bool WeakMoreOften = false;
};
extern NDrillOptions DrillOptions;
void KeepDrillOptions();

// Reads Course and DrillOptions and the recent answers from the side file (what is
// missing or unsound there gives the defaults).
void LoadCourseRecords();

// The weight of each character of set (one per position, as the draw picks a
// position): DrillFloor plus a share for its recent error rate plus one for how much
// its median reaction time exceeds the median of the set's medians. A character
// without recent answers counts as half wrong, so a new one comes often.
constexpr int DrillFloor = 100;
std::vector<int> DrillWeights(std::string_view set);
// A position of set drawn by those weights; set must not be empty.
uint8_t WeightedChar(std::string_view set);

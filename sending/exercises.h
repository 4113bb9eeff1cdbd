// The texts the sending practice shows to be sent, from the same material the
// receiving side sounds.
#pragma once

#include "sending/results.h"

#include <string>
#include <string_view>

// Characters in a group of the character exercises.
constexpr int SendGroupLength = 5;

// The text of an exercise: count groups of the course's characters (up to its
// lesson) or of the chosen set, count words (German or English as the program's
// language) or calls. "" for free sending, for the text file (SendableWords) and for
// groups of an empty set.
std::string ExerciseText(NSendExercise exercise, int count);
// A stretch of a text file's contents to send: count words from a word drawn at
// random among those that many follow (all of them when the text has fewer), lower case, every
// character the code has not taken as a blank. The bytes are UTF-8, or else CP437 as under DOS.
std::string SendableWords(std::string_view bytes, int count);

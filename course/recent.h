// Each character's recent answers in the memory training, kept in the side file, and
// the figures a learner reads from them: the share right and the median reaction time.
// The statistics file keeps its own decayed sums; these go beside them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Mirrors the extensions' switch for the layers below the application (set where
// the switch is followed).
extern bool CourseExtras;

struct NRecentAnswer {
  bool Right = false;    // no wrong key came before it
  bool LongWait = false; // the reaction took longer than LongWaitMicros
  uint32_t Micros = 0;   // reaction time from when the end of the character was heard
  bool operator==(const NRecentAnswer &) const = default;
};

// How many answers a character keeps, the newest replacing the oldest.
constexpr int RecentLength = 50;
// Answers after a longer wait (the learner away from the keyboard) are left out of
// the medians; they still count as right or wrong.
constexpr uint32_t LongWaitMicros = 10'000'000;

// Record "RCNT" of the side file: for each character with answers, the character
// (one byte), the count n (one byte, 1..RecentLength), then n answers oldest first,
// each the reaction time in microseconds (32-bit, little-endian) and a flags byte
// (bit 0 right, bit 1 long wait).
constexpr const char *RecentTag = "RCNT";

// The recent answers by character, oldest first.
extern std::map<uint8_t, std::vector<NRecentAnswer>> RecentAnswers;

// One answer of ch; micros is capped at what the record holds.
void NoteRecentAnswer(uint8_t ch, bool right, uint64_t micros);

struct NRecentFigures {
  int Answers = 0;
  int Right = 0;
  int64_t MedianMicros = -1; // -1: no answer without a long wait
};
// The median reaction time of the answers without a long wait (the mean of the
// two middle ones for an even count); -1 when there is none.
int64_t MedianMicros(const std::vector<NRecentAnswer> &answers);
NRecentFigures RecentFigures(uint8_t ch);

std::string EncodeRecent(const std::map<uint8_t, std::vector<NRecentAnswer>> &recent);
// False, with recent empty, when the bytes are no sound record.
bool DecodeRecent(std::string_view bytes, std::map<uint8_t, std::vector<NRecentAnswer>> &recent);

// A reaction time for the learner: "0,44 s" in German, "0.44 s" in English; "–" for -1.
std::string SecondsText(int64_t micros);

// --- one run of the memory training ---
struct NRunAnswer {
  uint8_t Char = 0;
  bool Right = false;
  uint32_t Micros = 0;
};
struct NRunSummary {
  int Answers = 0;
  int Right = 0;
  int64_t MedianMicros = -1; // over the run's answers without a long wait
  std::string Slowest;       // up to three characters, slowest median first
  std::string MostMissed;    // up to three characters with errors, most first
};
NRunSummary SummarizeRun(const std::vector<NRunAnswer> &run);

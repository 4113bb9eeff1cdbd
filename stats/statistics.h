// The statistics record: per-character figures of the memory training, its progress
// history and the list of listening tests (stats/statsfile.h keeps them in a file).
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct CharStat {
  int32_t Frequency = 0; // count the letters chart scales by; only reset, loaded and saved
  int16_t Correct = 0;   // decayed answers without a wrong key first
  int16_t Answers = 0;   // decayed answers, at most 50
  int32_t TimeSum = 0;   // decayed sum of reaction times in ticks
};

struct ProgressPoint {
  int16_t ErrorRate = 0; // per mille over all characters
  int16_t AvgTime = 0;   // ticks
};

struct TestRecord {
  int16_t Tempo = 0;
  int16_t Chars = 0; // characters with a Morse code sent
  uint8_t Kind = 0;  // GroupsKind or PlainTextKind plus a detail, below
  int16_t Errors = 0;
  uint32_t Id = 0; // identity of a test appended in this run (not stored in the file)
};

// The kinds of test: random groups GroupsKind + group length (16..31), plain text
// PlainTextKind + text mode (32..47). A hand-edited file may hold any other byte.
constexpr uint8_t GroupsKind = 16, PlainTextKind = 32;
constexpr bool IsGroupsKind(uint8_t kind) {
  return kind >= GroupsKind && kind < GroupsKind + 16;
}
constexpr bool IsPlainTextKind(uint8_t kind) {
  return kind >= PlainTextKind && kind < PlainTextKind + 16;
}

// CharStats covers the character codes FirstStatChar..LastStatChar.
constexpr int FirstStatChar = 36, LastStatChar = 148;
constexpr int CharStatCount = LastStatChar - FirstStatChar + 1; // 113
constexpr int MaxProgress = 256, MaxTests = 256;

extern std::array<CharStat, CharStatCount> CharStats;
// The entry of character ch, nullptr outside FirstStatChar..LastStatChar.
CharStat *CharStatOf(uint8_t ch);
extern int32_t AnswerTotal; // memory-training answers ever recorded
extern std::array<ProgressPoint, MaxProgress> ProgressHistory; // oldest first
extern int16_t ProgressCount;
extern std::array<TestRecord, MaxTests> TestList; // oldest first
extern int16_t TestCount;
// Sums of Answers, Correct and TimeSum over CharStats, valid after ComputeTotals.
extern int32_t SumAnswers, SumCorrect, SumTime;

// Every figure 0, both lists empty.
void ResetStatistics();
void ComputeTotals();
// One memory-training answer for ch, ticks after the character ended (taken as
// 0..32767). Characters outside the repertoire are not recorded.
void RecordAnswer(uint8_t ch, int32_t ticks, bool hadError);
// Appends a test (Errors 0; the caller fills it in); a full list drops its oldest.
void AddTest(int16_t tempo, int16_t chars, uint8_t kind);
// Identity AddTest gave the test it appended last; each appended test gets a new one.
extern uint32_t LastTestId;
// Index of the test with identity id in TestList, -1 when it is no longer there
// (removed, or dropped from a full list). Id 0 is never found.
int TestIndexOf(uint32_t id);
// Removes test index and moves the later ones down; an index outside the list does nothing.
void RemoveTest(int index);
// Rises by one at every change of TestList, so that a view showing the list can tell
// that its copy is out of date. AddTest, RemoveTest and ResetStatistics raise it; code
// that changes a record in place calls NoteTestChange.
extern uint32_t TestChangeCount;
void NoteTestChange();

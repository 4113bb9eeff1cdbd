/*
 * Holds the training figures and the test list as global state and keeps them up to date. Each
 * recorded answer ages its character's figures, and every hundredth one condenses all characters
 * into a progress point. Both lists are arrays with a count, oldest first, and make room by
 * shifting down when full. Indexes into the test list therefore move, while identities and the
 * change count let other code keep track.
 */
#include "stats/statistics.h"

#include <algorithm>

#include "engine/morse.h"
#include "support/catalogue.h"

std::array<CharStat, CharStatCount> CharStats;
int32_t AnswerTotal = 0;
std::array<ProgressPoint, MaxProgress> ProgressHistory;
int16_t ProgressCount = 0;
std::array<TestRecord, MaxTests> TestList;
uint32_t LastTestId = 0;
int16_t TestCount = 0;
int32_t SumAnswers = 0, SumCorrect = 0, SumTime = 0;
uint32_t TestChangeCount = 0;

void NoteTestChange() {
  ++TestChangeCount;
}

CharStat *CharStatOf(uint8_t ch) {
  if (ch < FirstStatChar || ch > LastStatChar) return nullptr;
  return &CharStats[ch - FirstStatChar];
}

// LastTestId is left alone, so an identity remembered from before the reset cannot match a test
// added soon after. The three sums keep their old values until ComputeTotals runs.
void ResetStatistics() {
  CharStats.fill(CharStat{});
  AnswerTotal = 0;
  ProgressHistory.fill(ProgressPoint{});
  ProgressCount = 0;
  TestList.fill(TestRecord{});
  TestCount = 0;
  NoteTestChange();
}

void ComputeTotals() {
  // Wide sums: figures from a damaged file must not overflow.
  int64_t answers = 0, correct = 0, time = 0;
  for (const CharStat &e : CharStats) {
    answers += e.Answers;
    correct += e.Correct;
    time += e.TimeSum;
  }
  SumAnswers = static_cast<int32_t>(answers);
  SumCorrect = static_cast<int32_t>(correct);
  SumTime = static_cast<int32_t>(time);
}

// Decays a figure by 49/50 so that it describes roughly the last 50 answers.
static int64_t Decay(int64_t value) {
  // Adding 1 offsets the rounding down, without which a count would stick at 1. Answers thus grows
  // by one per answer up to 50 and stays there: 51 * 49 / 50 is 49, plus the new answer 50.
  return (value + 1) * 49 / 50;
}

void RecordAnswer(uint8_t ch, int32_t ticks, bool hadError) {
  // Only repertoire characters have a record in the file.
  if (!IsRepertoireChar(ch)) return;
  CharStat &e = *CharStatOf(ch);
  e.Correct = static_cast<int16_t>(Decay(e.Correct) + (hadError ? 0 : 1));
  e.Answers = static_cast<int16_t>(Decay(e.Answers) + 1);
  e.TimeSum = static_cast<int32_t>(Decay(e.TimeSum) + std::clamp<int32_t>(ticks, 0, 32767));

  // Counted unsigned, because overflowing a signed integer would be undefined.
  AnswerTotal = static_cast<int32_t>(static_cast<uint32_t>(AnswerTotal) + 1);
  if (AnswerTotal % 100 != 0) return;
  ComputeTotals();
  if (ProgressCount >= MaxProgress) {
    // A full history loses its first point: 255 points move down and the new one takes index 255.
    std::copy(ProgressHistory.begin() + 1, ProgressHistory.end(), ProgressHistory.begin());
    ProgressCount = MaxProgress - 1;
  }
  ProgressPoint &point = ProgressHistory[ProgressCount];
  point = ProgressPoint{};
  if (SumAnswers > 0) { // only figures from a damaged file can make it 0 or less
    // With 400 answers, 370 of them correct, this is 30 * 1000 / 400 = 75 per mille.
    point.ErrorRate = static_cast<int16_t>((int64_t{SumAnswers} - SumCorrect) * 1000 / SumAnswers);
    point.AvgTime = static_cast<int16_t>(SumTime / SumAnswers);
  }
  ++ProgressCount;
}

void AddTest(int16_t tempo, int16_t chars, uint8_t kind) {
  if (TestCount >= MaxTests) {
    std::copy(TestList.begin() + 1, TestList.end(), TestList.begin());
    TestCount = MaxTests - 1;
  }
  TestList[TestCount] = TestRecord{tempo, chars, kind, 0, ++LastTestId};
  ++TestCount;
  NoteTestChange();
}

int TestIndexOf(uint32_t id) {
  // Id 0 is the default of a record that AddTest did not create, and several records may share it,
  // so it identifies none.
  for (int i = 0; id != 0 && i < TestCount; ++i)
    if (TestList[i].Id == id) return i;
  return -1;
}

void RemoveTest(int index) {
  if (index < 0 || index >= TestCount) return;
  // With 5 tests and index 1, entries 2..4 move to 1..3 and the vacated entry 4 is cleared below.
  std::copy(TestList.begin() + index + 1, TestList.begin() + TestCount, TestList.begin() + index);
  --TestCount;
  TestList[TestCount] = TestRecord{};
  NoteTestChange();
}

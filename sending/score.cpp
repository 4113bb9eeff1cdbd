#include "sending/score.h"

#include <algorithm>
#include <limits>

#include "engine/morse.h"

namespace {

bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// The text as it sounds: lower case, one blank between words, none at the ends.
// Characters without a code are left out of a shown text (they are not sounded) but
// kept in a sent one (the decoder's mark for a pattern that is no character).
std::string AsSounded(const std::string &text, bool keepUncoded) {
  std::string out;
  bool gap = false;
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    if (IsBlank(c)) {
      gap = true;
      continue;
    }
    uint8_t n = NormalizeChar(c);
    if (n == 0 || n == 255) {
      if (!keepUncoded) continue;
      n = c;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += static_cast<char>(n);
  }
  return out;
}

enum Move : uint8_t { Diagonal, Up, Left }; // Up: a shown character passed, Left: a sent one

} // namespace

NSendScore ScoreSending(const std::string &shownText, const std::string &sentText, bool stopped) {
  std::string shown = AsSounded(shownText, false);
  const std::string sent = AsSounded(sentText, true);
  // Scoring a shown prefix of length i costs at least i - sent.size(), leaving all of
  // it out costs sent.size(): a stopped run never fits beyond twice what was sent.
  if (stopped && shown.size() > 2 * sent.size() + 1) shown.resize(2 * sent.size() + 1);

  const size_t n = shown.size(), m = sent.size();
  constexpr int Never = std::numeric_limits<int>::max() / 2;
  // cost[i][j]: the fewest edits turning shown[0, i) into sent[0, j); two rows kept,
  // every cell's move kept for the way back.
  std::vector<int> above(m + 1), row(m + 1);
  std::vector<uint8_t> moves((n + 1) * (m + 1));
  std::vector<int> lastColumn(n + 1); // cost[i][m], for a stopped run's end
  for (size_t j = 0; j <= m; ++j) {
    above[j] = static_cast<int>(j);
    moves[j] = Left;
  }
  lastColumn[0] = above[m];
  for (size_t i = 1; i <= n; ++i) {
    row[0] = static_cast<int>(i);
    moves[i * (m + 1)] = Up;
    for (size_t j = 1; j <= m; ++j) {
      const uint8_t a = static_cast<uint8_t>(shown[i - 1]), b = static_cast<uint8_t>(sent[j - 1]);
      int diagonal = Never;
      if (a == b)
        diagonal = above[j - 1];
      else if (a != ' ' && b != ' ')
        diagonal = above[j - 1] + 1;
      const int up = above[j] + 1, left = row[j - 1] + 1;
      // Of equal ways, a character repeated in excess is the later one extra (or
      // missing), and a character against another one is wrong rather than missing
      // and extra.
      int best = up;
      uint8_t move = Up;
      if (left < best) best = left, move = Left;
      if (diagonal < best || (diagonal == best && a != b)) best = diagonal, move = Diagonal;
      row[j] = best;
      moves[i * (m + 1) + j] = move;
    }
    lastColumn[i] = row[m];
    std::swap(above, row);
  }

  size_t i = n, j = m;
  if (stopped) {
    // The end that fits best, the latest of equal ones.
    for (size_t k = n; k-- > 0;)
      if (lastColumn[k] < lastColumn[i]) i = k;
  }

  NSendScore score;
  while (i > 0 || j > 0) {
    const uint8_t move = moves[i * (m + 1) + j];
    const uint8_t a = move == Left ? 0 : static_cast<uint8_t>(shown[i - 1]);
    const uint8_t b = move == Up ? 0 : static_cast<uint8_t>(sent[j - 1]);
    NAlignKind kind = move == Up     ? NAlignKind::Missing
                      : move == Left ? NAlignKind::Extra
                      : a == b       ? NAlignKind::Right
                                     : NAlignKind::Wrong;
    score.Steps.push_back({kind, a, b});
    if (move != Left) --i;
    if (move != Up) --j;
  }
  std::reverse(score.Steps.begin(), score.Steps.end());

  for (const NAlignStep &s : score.Steps) {
    const bool blank = s.Shown == ' ' || s.Sent == ' ';
    switch (s.Kind) {
    case NAlignKind::Right: score.Right += !blank; break;
    case NAlignKind::Wrong: ++score.Wrong; break;
    case NAlignKind::Missing: blank ? ++score.MissingGaps : ++score.Missing; break;
    case NAlignKind::Extra: blank ? ++score.ExtraGaps : ++score.Extra; break;
    }
    if (s.Kind != NAlignKind::Extra && s.Shown != ' ') ++score.Chars;
  }
  return score;
}

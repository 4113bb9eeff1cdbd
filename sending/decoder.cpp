#include "sending/decoder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "engine/morse.h"

namespace {

constexpr int Dot = static_cast<int>(NElementKind::Dot);
constexpr int Dash = static_cast<int>(NElementKind::Dash);
constexpr int ElementGap = static_cast<int>(NElementKind::ElementGap);
constexpr int CharGap = static_cast<int>(NElementKind::CharGap);
constexpr int WordGap = static_cast<int>(NElementKind::WordGap);

// How far a group's centre moves towards each length put into it: enough to follow
// a sender who speeds up or slows down within a few characters, little enough that
// one odd element does not move the boundaries far.
constexpr double Follow = 0.25;

// The ratios the centres are kept within, so that a group that has not been seen for
// a while still stands where the others say it must.
struct NRatio {
  int Low, High;
  double Min, Max;
};
constexpr NRatio Ratios[] = {
    {Dot, Dash, 2.0, 4.5},
    {Dot, ElementGap, 0.4, 2.5},
    {ElementGap, CharGap, 2.0, 6.0},
    {CharGap, WordGap, 1.6, 4.0},
};

// Spaces longer than this many word gaps are a pause of the sender: they end the
// word but say nothing about the sending's timing.
constexpr double PauseWordGaps = 2.0;

// Before the speed is known, a mark longer than two word gaps at the slowest speed
// practised (5 wpm) is the key held down, no element to find the speed from.
constexpr int64_t HeldMarkMicros = 2 * 7 * 240'000;

double Between(double a, double b) {
  return std::sqrt(a * b);
}

double Mean(const std::vector<int64_t> &v) {
  return v.empty() ? 0
                   : static_cast<double>(std::accumulate(v.begin(), v.end(), int64_t{0})) /
                         static_cast<double>(v.size());
}

} // namespace

std::string PatternOfChar(uint8_t c) {
  std::string pattern;
  MorseCode code = MorseTable[c];
  int run = 0;
  for (; code != 0 || run != 0; code >>= 1) {
    if (code & 1) {
      ++run;
    } else if (run != 0) {
      pattern += run == 1 ? '.' : '-';
      run = 0;
    }
  }
  return pattern;
}

uint8_t CharOfPattern(const std::string &pattern) {
  static const std::map<std::string, uint8_t> chars = [] {
    std::map<std::string, uint8_t> m;
    for (int i = 0; i < RepertoireSize; ++i) {
      auto c = static_cast<uint8_t>(Repertoire[i]);
      m.emplace(PatternOfChar(c), c);
    }
    return m;
  }();
  auto it = chars.find(pattern);
  return it == chars.end() ? 0 : it->second;
}

NSendDecoder::NSendDecoder(int64_t hintUnitMicros) : Hint(std::max<int64_t>(hintUnitMicros, 1)) {}

int64_t NSendDecoder::UnitMicros() const {
  if (!Started) return 0;
  return std::llround((Centre[Dot] + Centre[Dash] / 3) / 2);
}

void NSendDecoder::Key(int64_t micros, bool down) {
  if (!AnyEdge) {
    // The first edge only tells the key's state; a mark begins with a press.
    if (!down) return;
    AnyEdge = true;
    Down = true;
    LastEdge = micros;
    return;
  }
  if (down == Down) return;
  int64_t length = std::max<int64_t>(micros - LastEdge, 0);
  Down = down;
  LastEdge = micros;
  if (down)
    Space(length);
  else
    Mark(length);
}

void NSendDecoder::Advance(int64_t micros) {
  if (!AnyEdge || Down) return;
  int64_t silence = micros - LastEdge;
  if (!Started) {
    int64_t longest = 0;
    for (auto [mark, length] : Held)
      if (mark && length <= HeldMarkMicros) longest = std::max(longest, length);
    if (longest == 0 || silence <= std::max(7 * Hint, 3 * longest) || !TryStart(true)) return;
  }
  NElementKind kind = SpaceKind(static_cast<double>(silence));
  if (Closed < 1 && kind >= NElementKind::CharGap) {
    EndChar();
    Closed = 1;
  }
  if (Closed < 2 && kind == NElementKind::WordGap) {
    EndWord();
    Closed = 2;
  }
}

void NSendDecoder::Mark(int64_t length) {
  if (Started) return ClassifyMark(length);
  Held.emplace_back(true, length);
  TryStart(false);
}

void NSendDecoder::Space(int64_t length) {
  if (Started) return ClassifySpace(length);
  Held.emplace_back(false, length);
  TryStart(false);
}

bool NSendDecoder::TryStart(bool force) {
  std::vector<int64_t> marks, spaces;
  for (auto [mark, length] : Held)
    if (!mark || length <= HeldMarkMicros) (mark ? marks : spaces).push_back(length);
  if (marks.empty()) return false;
  std::sort(marks.begin(), marks.end());
  std::sort(spaces.begin(), spaces.end());
  // The widest step between two lengths in order splits dots from dashes.
  size_t split = 0;
  double widest = 1;
  for (size_t i = 1; i < marks.size(); ++i) {
    double step =
        static_cast<double>(marks[i]) / static_cast<double>(std::max<int64_t>(marks[i - 1], 1));
    if (step > widest) {
      widest = step;
      split = i;
    }
  }
  double dot, dash;
  double all = Mean(marks);
  // The middle space: the gaps within characters outnumber those between them.
  double middle = spaces.empty() ? 0 : static_cast<double>(spaces[spaces.size() / 2]);
  if (widest >= 1.8) {
    dot = Mean({marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(split)});
    dash = Mean({marks.begin() + static_cast<std::ptrdiff_t>(split), marks.end()});
  } else if (marks.size() >= 4 && !spaces.empty() && middle < 0.6 * all) {
    // Marks of one length, most spaces between them shorter: dashes.
    dash = all;
    dot = all / 3;
  } else if (marks.size() >= 4 && !spaces.empty() && middle < 1.6 * all) {
    // Spaces as long as the marks: dots and the gaps within a character.
    dot = all;
    dash = 3 * all;
  } else if (force) {
    bool dots = all < std::sqrt(3.0) * static_cast<double>(Hint);
    dot = dots ? all : all / 3;
    dash = dots ? 3 * all : all;
  } else {
    return false;
  }
  dash = std::max(dash, 2 * dot);
  double gap = dot;
  std::vector<int64_t> gaps;
  for (int64_t s : spaces)
    if (static_cast<double>(s) < Between(dot, dash)) gaps.push_back(s);
  if (!gaps.empty()) gap = Mean(gaps);
  Centre[Dot] = dot;
  Centre[Dash] = dash;
  Centre[ElementGap] = gap;
  Centre[CharGap] = 3 * gap;
  Centre[WordGap] = 7 * gap;
  Keep(-1);
  Started = true;
  std::vector<std::pair<bool, int64_t>> held;
  held.swap(Held);
  for (auto [mark, length] : held) {
    if (mark)
      ClassifyMark(length);
    else
      ClassifySpace(length);
  }
  return true;
}

NElementKind NSendDecoder::SpaceKind(double length) const {
  if (length < Between(Centre[ElementGap], Centre[CharGap])) return NElementKind::ElementGap;
  if (length < Between(Centre[CharGap], Centre[WordGap])) return NElementKind::CharGap;
  return NElementKind::WordGap;
}

bool NSendDecoder::IsPause(double length) const {
  return length > PauseWordGaps * Centre[WordGap];
}

void NSendDecoder::ClassifyMark(int64_t length) {
  auto len = static_cast<double>(length);
  int kind = len < Between(Centre[Dot], Centre[Dash]) ? Dot : Dash;
  Pattern += kind == Dot ? '.' : '-';
  Closed = 0;
  // A key held down as long as a pause (the hand resting on it) is a dash that says
  // nothing about the sending's timing.
  if (IsPause(len)) return;
  Classified.push_back({static_cast<NElementKind>(kind), length});
  Centre[kind] += Follow * (len - Centre[kind]);
  Keep(kind);
}

void NSendDecoder::ClassifySpace(int64_t length) {
  auto len = static_cast<double>(length);
  NElementKind kind = SpaceKind(len);
  if (Closed < 1 && kind >= NElementKind::CharGap) EndChar();
  if (Closed < 2 && kind == NElementKind::WordGap) EndWord();
  Closed = kind == NElementKind::ElementGap ? 0 : 2;
  if (IsPause(len)) return;
  Classified.push_back({kind, length});
  int k = static_cast<int>(kind);
  Centre[k] += Follow * (len - Centre[k]);
  Keep(k);
}

void NSendDecoder::Keep(int moved) {
  // Of two centres out of their ratio, the one that did not just move follows; the
  // spaces follow the marks.
  for (const NRatio &r : Ratios) {
    double ratio = Centre[r.High] / Centre[r.Low];
    bool lowFollows = moved == r.High && r.Low != Dot;
    if (ratio < r.Min) {
      if (lowFollows)
        Centre[r.Low] = Centre[r.High] / r.Min;
      else
        Centre[r.High] = Centre[r.Low] * r.Min;
    } else if (ratio > r.Max) {
      if (lowFollows)
        Centre[r.Low] = Centre[r.High] / r.Max;
      else
        Centre[r.High] = Centre[r.Low] * r.Max;
    } else {
      continue;
    }
    if (!lowFollows) moved = r.High;
  }
}

void NSendDecoder::EndChar() {
  if (Pattern.empty()) return;
  uint8_t c = CharOfPattern(Pattern);
  Decoded += static_cast<char>(c != 0 ? c : Unknown);
  Pattern.clear();
}

void NSendDecoder::EndWord() {
  if (!Decoded.empty() && Decoded.back() != ' ') Decoded += ' ';
}

#include "sending/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "engine/morse.h"
#include "sending/timing.h"
#include "training/typedcopy.h"

namespace {

// A sender with a human hand: each mark and space off its ideal length by a normal
// spread, dashes of the sender's own length, the speed drifting from one figure to
// another over the text and wandering around it.
struct NHand {
  double StartWpm, EndWpm;
  double Spread;    // of each length, as a share of it
  double DashUnits; // the sender's dash
  double CharUnits; // the sender's gap between characters
  uint32_t Seed;
};

struct NSent {
  std::vector<std::pair<int64_t, bool>> Edges;
  std::vector<NElement> Truth;
};

NSent Send(const std::string &text, const NHand &hand) {
  std::mt19937 random(hand.Seed);
  std::normal_distribution<double> off(0, hand.Spread);
  NSent sent;
  double t = 1e6;
  auto add = [&](NElementKind kind, double units, double progress) {
    double wpm = hand.StartWpm + (hand.EndWpm - hand.StartWpm) * progress;
    wpm *= 1 + 0.05 * std::sin(progress * 17);
    double length = units * 1.2e6 / wpm * std::max(0.3, 1 + off(random));
    auto micros = static_cast<int64_t>(std::llround(length));
    sent.Truth.push_back({kind, micros});
    bool mark = kind == NElementKind::Dot || kind == NElementKind::Dash;
    if (mark) sent.Edges.emplace_back(static_cast<int64_t>(t), true);
    t += static_cast<double>(micros);
    if (mark) sent.Edges.emplace_back(static_cast<int64_t>(t), false);
  };
  for (size_t i = 0; i < text.size(); ++i) {
    double progress = static_cast<double>(i) / static_cast<double>(text.size());
    if (text[i] == ' ') continue;
    if (i > 0) {
      bool word = text[i - 1] == ' ';
      add(word ? NElementKind::WordGap : NElementKind::CharGap, word ? 7 : hand.CharUnits,
          progress);
    }
    std::string pattern = PatternOfChar(static_cast<uint8_t>(text[i]));
    for (size_t e = 0; e < pattern.size(); ++e) {
      if (e > 0) add(NElementKind::ElementGap, 1, progress);
      bool dot = pattern[e] == '.';
      add(dot ? NElementKind::Dot : NElementKind::Dash, dot ? 1 : hand.DashUnits, progress);
    }
  }
  return sent;
}

// Decodes the edges as the sending window does: the clock advanced before each edge
// and once long after the last.
std::string Decode(const NSent &sent, int64_t hintUnit, NSendDecoder *keep = nullptr) {
  NSendDecoder decoder(hintUnit);
  for (auto [micros, down] : sent.Edges) {
    decoder.Advance(micros);
    decoder.Key(micros, down);
  }
  decoder.Advance(sent.Edges.back().first + 20'000'000);
  if (keep) *keep = decoder;
  return decoder.Text();
}

const std::string Traffic =
    "hi cq cq de dl2abc dl2abc pse k = dl2abc de oe3xyz gm es tnx fer call = ur rst 599 "
    "5nn = qth m\x81nchen name j\x94rg = wx sonnig temp 12 c = rig 100w ant dipol = "
    "hw? dl2abc de oe3xyz k = the quick brown fox jumps over the lazy dog 0123456789 "
    "(test) 'a' b/c d:e f-g h+i j;k l_m n.o p,q r=s t?u \x84rger $ef caf\x82 = "
    "tnx fer qso es 73 = dl2abc de oe3xyz ;";

int SoundedChars(const std::string &text) {
  return static_cast<int>(std::count_if(
      text.begin(), text.end(), [](char c) { return IsRepertoireChar(static_cast<uint8_t>(c)); }));
}

} // namespace

TEST(SendDecoder, ReadsHumanHandsFrom5To40Wpm) {
  const NHand hands[] = {
      {5, 6, 0.12, 3.0, 3.0, 1},    {8, 7, 0.12, 3.3, 3.5, 2},   {12, 14, 0.12, 2.7, 3.0, 3},
      {18, 15, 0.12, 3.0, 2.8, 4},  {25, 28, 0.12, 3.2, 3.3, 5}, {32, 29, 0.12, 2.8, 3.0, 6},
      {40, 36, 0.12, 3.0, 3.2, 7},  {36, 40, 0.10, 3.0, 3.0, 8}, {10, 30, 0.10, 3.0, 3.0, 9},
      {30, 12, 0.10, 3.0, 3.0, 10},
  };
  const int chars = SoundedChars(Traffic);
  for (const NHand &hand : hands) {
    SCOPED_TRACE(testing::Message() << hand.StartWpm << " to " << hand.EndWpm << " wpm");
    // The hint is off by half: the decoder must find the speed from the sending.
    auto hint = static_cast<int64_t>(1.2e6 / hand.StartWpm * 1.5);
    std::string decoded = Decode(Send(Traffic, hand), hint);
    int errors = CheckCopy(Traffic, decoded).Errors;
    EXPECT_LE(errors * 100, chars) << decoded;
  }
}

TEST(SendDecoder, FirstMarksOfOneLengthAreDecodedOnceTheSpeedIsKnown) {
  // Texts that begin with dots only or dashes only; the hint twice or half the
  // sender's unit, so that it cannot have decided.
  struct NCase {
    const char *Text;
    double Wpm;
    double HintFactor;
  };
  const NCase cases[] = {
      {"hi es", 20, 2.0}, {"hi es", 20, 0.5},  {"mo ot", 15, 2.0},
      {"mo ot", 15, 0.5}, {"sie ka", 30, 2.0}, {"tom is", 30, 0.5},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Text);
    NSent sent = Send(c.Text, {c.Wpm, c.Wpm, 0.05, 3.0, 3.0, 11});
    // The silence after the run ends the last word.
    EXPECT_EQ(Decode(sent, static_cast<int64_t>(1.2e6 / c.Wpm * c.HintFactor)),
              std::string(c.Text) + " ");
  }
}

TEST(SendDecoder, OneShortGapAmongTheFirstDotsDoesNotMakeThemDashes) {
  // "hi" at 25 wpm (48 ms) with one gap within the h cut to half: the gaps are still
  // mostly as long as the marks, so the marks are dots.
  NSendDecoder decoder(80'000);
  int64_t t = 0;
  const int64_t gaps[] = {48'000, 24'000, 48'000, 144'000, 48'000, 600'000};
  for (int64_t gap : gaps) {
    decoder.Key(t, true);
    decoder.Key(t + 48'000, false);
    t += 48'000 + gap;
  }
  decoder.Advance(t);
  EXPECT_EQ(decoder.Text(), "hi ");
}

TEST(SendDecoder, ALoneCharacterIsReadByTheHintAfterALongSilence) {
  for (const char *text : {"e", "t", "i", "m"}) {
    SCOPED_TRACE(text);
    NSent sent = Send(text, {20, 20, 0.0, 3.0, 3.0, 1});
    EXPECT_EQ(Decode(sent, 60'000), std::string(text) + " ");
  }
}

TEST(SendDecoder, ShowsEachCharacterAndWordAsItsGapRunsOut) {
  NSent sent = Send("paris paris", {20, 20, 0.0, 3.0, 3.0, 1});
  const int64_t unit = 60'000;
  NSendDecoder decoder(unit);
  // Up to the end of the first word's last mark.
  size_t i = 0;
  for (; i < sent.Edges.size() / 2; ++i) decoder.Key(sent.Edges[i].first, sent.Edges[i].second);
  int64_t end = sent.Edges[i - 1].first;
  ASSERT_FALSE(sent.Edges[i - 1].second);
  decoder.Advance(end + unit);
  EXPECT_EQ(decoder.Text(), "pari");
  decoder.Advance(end + 2 * unit);
  EXPECT_EQ(decoder.Text(), "paris");
  decoder.Advance(end + 4 * unit);
  EXPECT_EQ(decoder.Text(), "paris");
  decoder.Advance(end + 5 * unit);
  EXPECT_EQ(decoder.Text(), "paris ");
  // The word's gap, once ended by the next mark, is not counted twice.
  for (; i < sent.Edges.size(); ++i) decoder.Key(sent.Edges[i].first, sent.Edges[i].second);
  decoder.Advance(sent.Edges.back().first + 10 * unit);
  EXPECT_EQ(decoder.Text(), "paris paris ");
  // The sender's speed wanders by a twentieth around the unit.
  EXPECT_NEAR(decoder.UnitMicros(), unit, unit / 20);
}

TEST(SendDecoder, APatternOfNoCharacterShowsAsUnknown) {
  // Seven dashes, then "e".
  const int64_t u = 50'000;
  NSendDecoder decoder(u);
  int64_t t = 0;
  auto mark = [&](int units, int gapAfter) {
    decoder.Key(t, true);
    t += units * u;
    decoder.Key(t, false);
    t += gapAfter * u;
  };
  mark(1, 1); // a dot first, so that the lengths are known from the start
  mark(3, 3);
  for (int i = 0; i < 7; ++i) mark(3, i < 6 ? 1 : 3);
  mark(1, 7);
  decoder.Key(t, true);
  EXPECT_EQ(decoder.Text(), "a*e ");
}

TEST(SendDecoder, ItsElementsGiveTheSendersTiming) {
  // A steady sender at 24 wpm (50 ms) with long dashes and short character gaps.
  NHand hand{24, 24, 0.08, 3.4, 2.6, 5};
  NSent sent = Send(Traffic, hand);
  NSendDecoder decoder(80'000);
  std::string decoded = Decode(sent, 80'000, &decoder);
  NTimingFigures measured = MeasureTiming(decoder.Elements());
  NTimingFigures truth = MeasureTiming(sent.Truth);
  EXPECT_NEAR(measured.UnitMicros, truth.UnitMicros, truth.UnitMicros * 0.01);
  EXPECT_NEAR(measured.DashDotRatio, 3.4, 0.1);
  EXPECT_NEAR(measured.Deviation(NElementKind::CharGap), truth.Deviation(NElementKind::CharGap), 2);
  EXPECT_LT(measured.Deviation(NElementKind::CharGap), -5);
  for (int k = 0; k < ElementKinds; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(measured.Of[k].Count, truth.Of[k].Count, truth.Of[k].Count / 100 + 1);
    EXPECT_NEAR(measured.Of[k].SpreadMicros, truth.Of[k].SpreadMicros,
                truth.Of[k].SpreadMicros * 0.1 + 100);
  }
}

// A key held down for a minute (the hand resting on it) is read as a dash, but it
// says no more about the sender's timing than a pause does, before the decoder has
// found the speed (the first mark) as after.
TEST(SendDecoder, AKeyHeldDownLongIsADashThatLeavesTheTimingAlone) {
  NHand hand{20, 20, 0.05, 3, 3, 7};
  const NSent sent = Send("tea paris paris", hand);
  NSendDecoder steady(60'000);
  const std::string expected = Decode(sent, 60'000, &steady);
  const NTimingFigures truth = MeasureTiming(steady.Elements());
  const int dashes = truth.Of[static_cast<int>(NElementKind::Dash)].Count;
  // The marks held: the t, the first dash of the p.
  for (const size_t mark : {size_t{0}, size_t{5}}) {
    for (const int64_t held : {int64_t{5'000'000}, int64_t{60'000'000}}) {
      SCOPED_TRACE(testing::Message() << "mark " << mark << " held " << held);
      NSent resting = sent;
      const size_t up = 2 * mark + 1;
      const int64_t longer = held - (resting.Edges[up].first - resting.Edges[up - 1].first);
      for (size_t i = up; i < resting.Edges.size(); ++i) resting.Edges[i].first += longer;
      NSendDecoder decoder(60'000);
      EXPECT_EQ(Decode(resting, 60'000, &decoder), expected);
      const NTimingFigures measured = MeasureTiming(decoder.Elements());
      EXPECT_NEAR(measured.UnitMicros, truth.UnitMicros, truth.UnitMicros * 0.02);
      EXPECT_NEAR(measured.DashDotRatio, truth.DashDotRatio, 0.1);
      EXPECT_EQ(measured.Of[static_cast<int>(NElementKind::Dash)].Count, dashes - 1);
    }
  }
}

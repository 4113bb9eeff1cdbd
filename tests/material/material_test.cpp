#include "engine/morse.h"
#include "material/callsigns.h"
#include "material/draw.h"
#include "material/material.h"
#include "material/qso.h"
#include "material/words.h"
#include "support/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

std::vector<std::string> Split(const std::string &text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Every character can be sounded: a character of the Morse table or a blank.
void ExpectSoundable(const std::string &text) {
  for (char c : text)
    EXPECT_TRUE(c == ' ' || IsRepertoireChar(static_cast<uint8_t>(c)))
        << "character " << int(static_cast<uint8_t>(c)) << " in \"" << text << "\"";
}

// The forms a callsign may take: a prefix (one or two letters, a digit and a
// letter, a letter and a digit), the call area's digit, one to three letters;
// portable, mobile and low-power forms; a station abroad with that country's prefix.
const std::string Base = "([a-z]{1,2}|[0-9][a-z]|[a-z][0-9])[0-9][a-z]{1,3}";
const std::vector<std::pair<std::string, std::regex>> CallForms = {
    {"base", std::regex(Base)},
    {"portable", std::regex(Base + "/p")},
    {"mobile", std::regex(Base + "/m")},
    {"low power", std::regex(Base + "/qrp")},
    {"abroad", std::regex("([a-z]{1,2}|[0-9][a-z]|[a-z][0-9])[0-9]?/" + Base)},
};

std::string FormOf(const std::string &call) {
  for (const auto &[name, form] : CallForms)
    if (std::regex_match(call, form)) return name;
  return "none";
}

} // namespace

TEST(Callsigns, TakeTheFormsOfRealCallsAndMostlyThePlainOne) {
  SeedRandom(7);
  std::map<std::string, int> forms;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const std::string call = MakeCallsign();
    ExpectSoundable(call);
    const std::string form = FormOf(call);
    EXPECT_NE(form, "none") << call;
    ++forms[form];
  }
  EXPECT_GT(forms["base"], n * 85 / 100);
  // Each of the other forms comes now and then: neither never nor often.
  for (const char *form : {"portable", "mobile", "low power", "abroad"}) {
    EXPECT_GT(forms[form], n / 200) << form;
    EXPECT_LT(forms[form], n / 20) << form;
  }
}

TEST(Callsigns, SuffixesOfOneToThreeLettersTheLongestMostOften) {
  SeedRandom(8);
  std::map<size_t, int> suffixLength;
  for (int i = 0; i < 10000; ++i) {
    const std::string call = MakeBaseCall();
    const size_t digit = call.find_last_of("0123456789");
    ++suffixLength[call.size() - digit - 1];
  }
  EXPECT_EQ(suffixLength.size(), 3u);
  EXPECT_GT(suffixLength[1], 0);
  EXPECT_GT(suffixLength[2], suffixLength[1]);
  EXPECT_GT(suffixLength[3], suffixLength[2]);
}

TEST(Callsigns, PrefixesComeByTheirWeight) {
  // Each prefix's share of many calls is near its share of the weights; the busy
  // countries come far more often than the rare ones.
  SeedRandom(9);
  const auto &prefixes = Prefixes();
  int total = 0;
  for (const NPrefix &p : prefixes) total += p.Weight;
  std::vector<int> counts(prefixes.size());
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    size_t index = 0;
    const std::string call = MakeBaseCall(&index);
    ASSERT_EQ(call.rfind(prefixes[index].Letters, 0), 0u) << call;
    const char digit = call[std::strlen(prefixes[index].Letters)];
    EXPECT_NE(std::strchr(prefixes[index].Digits, digit), nullptr) << call;
    ++counts[index];
  }
  for (size_t i = 0; i < prefixes.size(); ++i) {
    const double expected = double(n) * prefixes[i].Weight / total;
    EXPECT_NEAR(counts[i], expected, 4 * std::sqrt(expected) + 1) << prefixes[i].Letters;
    EXPECT_FALSE(prefixes[i].Towns.empty()) << prefixes[i].Letters;
  }
}

TEST(Callsigns, RepeatNoMoreThanChanceHas) {
  // Thousands of millions of calls are possible; in a thousand drawn, a repeat is
  // rare (a few at most with the weight toward the busy prefixes).
  SeedRandom(10);
  std::set<std::string> seen;
  int repeats = 0;
  for (int i = 0; i < 1000; ++i) repeats += !seen.insert(MakeCallsign()).second;
  EXPECT_LE(repeats, 3);
}

TEST(WordLists, HoldSoundableWordsEachOnce) {
  struct Case {
    NWordList List;
    const char *Name;
    size_t AtLeast;
    const char *First;
  };
  for (const Case &c :
       {Case{NWordList::English, "English", 200, "the"},
        Case{NWordList::German, "German", 200, "der"}, Case{NWordList::Ham, "Ham", 80, "de"}}) {
    const NRankedList &list = WordList(c.List);
    EXPECT_GE(list.Words.size(), c.AtLeast) << c.Name;
    EXPECT_EQ(list.Words.front(), c.First) << c.Name;
    std::set<std::string> distinct;
    for (const std::string &w : list.Words) {
      EXPECT_FALSE(w.empty()) << c.Name;
      ExpectSoundable(w);
      EXPECT_EQ(w.find(' '), std::string::npos) << c.Name << ": " << w;
      EXPECT_TRUE(distinct.insert(w).second) << c.Name << " has twice: " << w;
    }
  }
}

TEST(WordLists, GermanLettersBecomeTheMorseTables) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"für", "f\x81r"},
      {"Über", "\x81"
               "ber"},
      {"schön", "sch\x94n"},
      {"Äpfel", "\x84pfel"},
      {"heißt", "heisst"},
      {"café", "caf\x82"},
      {"QTH", "qth"},
      {"73", "73"},
  };
  for (const auto &[utf8, cp437] : cases) EXPECT_EQ(MorseLowerCase(utf8), cp437) << utf8;
}

TEST(RankedList, ParsesWordsAndSkipsNotesAndComments) {
  const NRankedList list =
      ParseRankedList("# a comment\n\nOne first note\n  two\r\nthree\t3\n#x\n");
  EXPECT_EQ(list.Words, (std::vector<std::string>{"one", "two", "three"}));
  ASSERT_EQ(list.Weights.size(), 3u);
  EXPECT_EQ(list.Weights[0], RankWeight(1));
  EXPECT_EQ(list.Weights[2], RankWeight(1) + RankWeight(2) + RankWeight(3));
}

TEST(RankedList, WordsAreDrawnByOneOverTheirRank) {
  // The share of each of the first ranks matches 1 / (r * H(n)) within a few
  // standard deviations, and the last ranks still come.
  SeedRandom(11);
  const NRankedList &list = WordList(NWordList::English);
  const size_t n = list.Words.size();
  double harmonic = 0;
  for (size_t r = 1; r <= n; ++r) harmonic += 1.0 / r;
  std::map<std::string, int> counts;
  const int draws = 200000;
  for (int i = 0; i < draws; ++i) ++counts[DrawRanked(list)];
  for (size_t r = 1; r <= 10; ++r) {
    const double expected = draws / (r * harmonic);
    EXPECT_NEAR(counts[list.Words[r - 1]], expected, 4 * std::sqrt(expected)) << "rank " << r;
  }
  int lastTen = 0;
  for (size_t r = n - 9; r <= n; ++r) lastTen += counts[list.Words[r - 1]];
  double expectedLast = 0;
  for (size_t r = n - 9; r <= n; ++r) expectedLast += draws / (r * harmonic);
  EXPECT_NEAR(lastTen, expectedLast, 4 * std::sqrt(expectedLast));
}

TEST(Material, RunsHoldTheCountAskedForInSoundableText) {
  SeedRandom(12);
  for (NMaterial m : {NMaterial::Callsigns, NMaterial::EnglishWords, NMaterial::GermanWords,
                      NMaterial::HamWords}) {
    for (int count : {1, 2, 37}) {
      const std::string text = MakeMaterial(m, count);
      EXPECT_EQ(Split(text).size(), size_t(count)) << int(m);
      // Single blanks between the items, none at either end.
      EXPECT_EQ(text.find("  "), std::string::npos);
      EXPECT_NE(text.front(), ' ');
      EXPECT_NE(text.back(), ' ');
      ExpectSoundable(text);
    }
  }
}

namespace {

// A QSO cut into its overs: the words up to k, kn or sk.
struct NOver {
  std::vector<std::string> Words;
  std::map<std::string, std::string> Fields; // keyword -> the word after it
};

std::vector<NOver> Overs(const std::string &text) {
  std::vector<NOver> overs(1);
  for (const std::string &w : Split(text)) {
    overs.back().Words.push_back(w);
    if (w == "k" || w == "kn" || w == "sk") overs.emplace_back();
  }
  EXPECT_TRUE(overs.back().Words.empty()) << "the QSO ends inside an over";
  overs.pop_back();
  for (NOver &o : overs)
    for (size_t i = 0; i + 1 < o.Words.size(); ++i)
      for (const char *key : {"rst", "name", "qth", "rig", "wx", "pwr", "ant"})
        if (o.Words[i] == key) o.Fields[key] = o.Words[i + 1];
  return overs;
}

} // namespace

TEST(Qso, ParsesAsAnExchangeBetweenTwoStations) {
  SeedRandom(13);
  const std::regex call(Base);
  const std::regex rst("[1-5][1-9][1-9]");
  for (int length : {MinQsoOvers, DefaultQsoOvers, 9, MaxQsoOvers}) {
    for (int run = 0; run < 20; ++run) {
      const std::string text = MakeQso(length);
      ExpectSoundable(text);
      std::vector<NOver> overs = Overs(text);
      ASSERT_EQ(overs.size(), size_t(length)) << text;
      // The CQ: "cq cq cq de A A A pse k".
      const auto &cq = overs[0].Words;
      ASSERT_EQ(cq.size(), 9u) << text;
      EXPECT_EQ(std::vector<std::string>(cq.begin(), cq.begin() + 4),
                (std::vector<std::string>{"cq", "cq", "cq", "de"}));
      const std::string a = cq[4], b = overs[1].Words[2];
      EXPECT_TRUE(std::regex_match(a, call)) << a;
      EXPECT_TRUE(std::regex_match(b, call)) << b;
      EXPECT_NE(a, b);
      EXPECT_EQ(overs[1].Words, (std::vector<std::string>{a, "de", b, b, "k"}));
      // Then the stations take turns, each over opened and closed with the calls.
      for (size_t i = 2; i < overs.size(); ++i) {
        const auto &w = overs[i].Words;
        const std::string &from = i % 2 == 0 ? a : b, &to = i % 2 == 0 ? b : a;
        ASSERT_GE(w.size(), 4u);
        EXPECT_EQ(w[0], to) << text;
        EXPECT_EQ(w[1], "de");
        EXPECT_EQ(w[2], from);
        if (i + 1 < overs.size()) {
          const std::vector<std::string> end = {to, "de", from, i + 2 < overs.size() ? "kn" : "sk"};
          EXPECT_EQ(std::vector<std::string>(w.end() - 4, w.end()), end) << text;
        }
      }
      // Both report RST, name and QTH first; both close with 73, the last over "73 tu sk".
      for (size_t i : {2, 3}) {
        EXPECT_TRUE(std::regex_match(overs[i].Fields["rst"], rst)) << text;
        EXPECT_FALSE(overs[i].Fields["name"].empty()) << text;
        EXPECT_FALSE(overs[i].Fields["qth"].empty()) << text;
      }
      const auto &last = overs.back().Words;
      EXPECT_EQ(std::vector<std::string>(last.end() - 3, last.end()),
                (std::vector<std::string>{"73", "tu", "sk"}));
      EXPECT_NE(std::find(overs[length - 2].Words.begin(), overs[length - 2].Words.end(), "73"),
                overs[length - 2].Words.end());
      // The topics between them: the rig (with power and antenna) and the weather
      // once each station has had an over of its own.
      std::set<std::string> fields;
      for (const NOver &o : overs)
        for (const auto &[key, value] : o.Fields) fields.insert(key);
      if (length >= 9) {
        for (const char *key : {"rig", "pwr", "ant", "wx"}) EXPECT_TRUE(fields.count(key)) << key;
      }
    }
  }
}

TEST(Qso, LengthsOutsideTheBoundsAreBounded) {
  SeedRandom(14);
  EXPECT_EQ(Overs(MakeQso(0)).size(), size_t(MinQsoOvers));
  EXPECT_EQ(Overs(MakeQso(1000)).size(), size_t(MaxQsoOvers));
}

TEST(Qso, DiffersEveryTime) {
  SeedRandom(15);
  std::set<std::string> texts, calls;
  for (int i = 0; i < 200; ++i) {
    const std::string text = MakeQso(DefaultQsoOvers);
    EXPECT_TRUE(texts.insert(text).second) << text;
    calls.insert(Split(text)[4]);
  }
  // The calling station is a new one nearly every time.
  EXPECT_GE(calls.size(), 198u);
}

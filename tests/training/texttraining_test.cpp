// Text practice from the main menu to the test list and the solution window, with
// the text files of a temporary directory.
#include "training/texttraining.h"

#include "gui/filedialog.h"
#include "gui/inputline.h"
#include "gui/numberfield.h"
#include "support/temp_dir.h"
#include "training/solutionwindow.h"
#include "training/training.h"
#include "training_fixture.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sys/stat.h>

namespace {

constexpr uint16_t KeyEnter = 13;

class TextTrainingTest : public TrainingTest {
protected:
  NTextTraining *Open() { return OpenFromMenu<NTextTraining>(3); }
  void Write(const std::string &name, const std::string &bytes) {
    std::ofstream(Dir.Path / name, std::ios::binary) << bytes;
  }
  // The n-th radio button (1-based) of a view.
  static NRadioButton *Radio(NView *owner, int n) {
    for (NView *c = owner->Children; c; c = c->Next)
      if (auto *r = dynamic_cast<NRadioButton *>(c); r && --n == 0) return r;
    ADD_FAILURE() << "no radio button";
    return nullptr;
  }
  // The name typed into the file name line, then "Start"; returns when it was pressed.
  uint64_t StartWith(NTextTraining *w, const std::string &name) {
    Retype(w->FileLine, name);
    Key(KeyEnter);
    return Press(Centre(w->StartButton));
  }
  static std::vector<std::string> Words(const std::string &text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
      if (c == ' ') {
        words.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    EXPECT_TRUE(word.empty()) << "the text ends with a blank";
    std::sort(words.begin(), words.end());
    return words;
  }

  ScopedTempDir Dir{true};
};

TEST(TextFileContents, UnicodeIsConvertedAndALoneLineFeedEndsALine) {
  struct NCase {
    std::string Bytes, Text;
  };
  for (const NCase &c : std::vector<NCase>{{"abc\r\nde", "abc\r\nde"},
                                           {"abc\nde\n", "abc\rde\r"},
                                           {"a\r\n\nb", "a\r\n\rb"},
                                           {"\n\n", "\r\r"},
                                           {"\xC3\xA4"
                                            "b\xC3\x9C",
                                            "\x84"
                                            "b\x9A"},
                                           {"\x84"
                                            "b\xFF",
                                            "\x84"
                                            "b\xFF"},
                                           {"", ""}})
    EXPECT_EQ(TextFileContents(c.Bytes), c.Text) << testing::PrintToString(c.Bytes);
}

// Every order of the sections comes about equally often, with a fixed seed: 1,000
// times each expected, far outside 850..1150 for an order missing or favoured (a
// shuffle that only makes cycles never gives most of them).
TEST(SectionRunText, EveryOrderOfTheSectionsOccursEquallyOften) {
  EXPECT_EQ(SectionRunText(CutSections("", false, false, true), 0), "");
  EXPECT_EQ(SectionRunText(CutSections("ab", false, false, true), 0), "ab ");
  SeedRandom(2027);
  for (std::string letters : {"ab", "abc", "abcd"}) {
    SCOPED_TRACE(letters);
    std::string text;
    for (char c : letters) text += std::string(1, c) + " ";
    int orders = 1;
    for (size_t k = 2; k <= letters.size(); ++k) orders *= int(k);
    std::map<std::string, int> seen;
    for (int i = 0; i < 1000 * orders; ++i) {
      std::string sent = SectionRunText(CutSections(text, false, false, true), 0);
      std::string order;
      for (size_t k = 0; k < sent.size(); k += 2) order += sent[k];
      ASSERT_EQ(sent.size(), 2 * letters.size());
      ASSERT_TRUE(std::is_permutation(order.begin(), order.end(), letters.begin()));
      ++seen[order];
    }
    EXPECT_EQ(int(seen.size()), orders);
    for (const auto &[order, count] : seen) {
      EXPECT_GT(count, 850) << order;
      EXPECT_LT(count, 1150) << order;
    }
  }
}

// Picks go on only as far as the text a run sends may reach: two of a section of
// 10 MB do not fit.
TEST(SectionRunText, PicksStayWithinTheLargestText) {
  const std::string big(10 * 1024 * 1024, 'e');
  const std::string sent = SectionRunText(CutSections(big + "\r" + big, true, false, false), 1000);
  EXPECT_EQ(sent, big + " ");
  const std::string small = SectionRunText(CutSections("a\rb", true, false, false), 1000);
  EXPECT_EQ(small.size(), 2000u);
}

// The sections as strings, one each.
std::vector<std::string> Strings(const NSections &sections) {
  std::vector<std::string> all;
  for (size_t i = 0; i < sections.Count(); ++i) all.emplace_back(sections.At(i));
  return all;
}

TEST(CutSections, SeparatorsEndSectionsAndUnsoundableCharactersAreDropped) {
  struct NCase {
    std::string Text;
    bool Ret, Semicolon, Space;
    std::vector<std::string> Sections;
  };
  const std::vector<NCase> cases = {
      {"abc\r\nde", true, false, false, {"abc", "de"}},
      // A blank ends only a section that has begun; the next blank starts one.
      {"ab  cd", false, false, true, {"ab", " cd"}},
      // A carriage return or ";" ends even an empty section.
      {"a;b;;c", false, true, false, {"a", "b", "", "c"}},
      {"\rx\r", true, false, false, {"", "x"}},
      // A separator that is not chosen stays: a line break as a word gap, ";" as SK.
      {"ab\rc;d", false, false, false, {"ab\rc;d"}},
      {"A#b\x01"
       "c",
       true,
       true,
       true,
       {"Abc"}},
      {"", true, true, true, {}},
  };
  for (const NCase &c : cases)
    EXPECT_EQ(Strings(CutSections(c.Text, c.Ret, c.Semicolon, c.Space)), c.Sections)
        << testing::PrintToString(c.Text);
}

// The text of a sections run as a plain shuffle of the sections as strings makes it
// (each step swapping the last place not yet settled with a random one before it),
// or as plain picks, each followed by a blank: what a run sends for a seed.
std::string PlainRunText(std::vector<std::string> sections, int picks) {
  std::string text;
  if (picks == 0) {
    for (size_t i = sections.size(); i > 1; --i)
      std::swap(sections[i - 1], sections[size_t(RandomBelow(int32_t(i)))]);
    for (const std::string &section : sections) text += section + " ";
  } else if (!sections.empty()) {
    for (; picks > 0; --picks) {
      const std::string &section = sections[size_t(RandomBelow(int32_t(sections.size())))];
      if (text.size() + section.size() + 1 > MaxTextFileBytes) break;
      text += section + " ";
    }
  }
  return text;
}

// A run's text put together a little at a time, as the keyer reaches it, is the one
// put together at once, and both are the plain shuffle's (or picks') for the same
// seed, whatever the shape of the file. While it is put together, what is there is
// the start of the whole text, at least as much as was asked for, and nothing (NUL)
// follows it.
TEST(SectionRun, TheTextPutTogetherBitByBitIsTheWholeOneForTheSameSeed) {
  std::string letters, lines, mixed;
  for (int i = 0; i < 5000; ++i) letters += std::string(1, char('a' + i % 26)) + " ";
  for (int i = 0; i < 3000; ++i) lines += std::string(size_t(i % 7), char('a' + i % 26)) + "\r";
  mixed = letters + "\r" + std::string(200000, 'e') + "\r" + lines;
  struct NCase {
    const char *Name;
    std::string Text;
    bool Ret, Semicolon, Space;
    int Picks;
  };
  const std::vector<NCase> cases = {
      {"no section", "", true, false, false, 0},
      {"one section", "abc", true, false, false, 0},
      {"fewer sections than are fetched ahead", "a b c d e", false, false, true, 0},
      {"thousands of letters", letters, false, false, true, 0},
      {"lines, some empty", lines, true, false, false, 0},
      {"empty sections", ";;;;;x;;", false, true, false, 0},
      {"a long section among short ones", mixed, true, false, false, 0},
      {"picks", lines, true, false, false, 1000},
      {"picks of a long section among short ones", mixed, true, false, false, 7},
      {"picks of no section", "", true, false, false, 5},
  };
  for (const NCase &c : cases)
    for (uint32_t seed : {1u, 2027u}) {
      SCOPED_TRACE(testing::Message() << c.Name << ", seed " << seed);
      const NSections sections = CutSections(c.Text, c.Ret, c.Semicolon, c.Space);
      SeedRandom(seed);
      const std::string plain = PlainRunText(Strings(sections), c.Picks);
      SeedRandom(seed);
      EXPECT_EQ(SectionRunText(sections, c.Picks), plain);
      SeedRandom(seed);
      NSectionRun run(sections, c.Picks);
      ASSERT_EQ(run.Text().size(), plain.size());
      for (size_t asked = 1; !run.Complete(); asked = asked * 5 / 4 + 1) {
        run.Reach(asked);
        ASSERT_GE(run.Ready(), std::min(asked, plain.size()));
        ASSERT_EQ(std::strlen(run.Text().c_str()), run.Ready());
        ASSERT_EQ(run.Text().compare(0, run.Ready(), plain, 0, run.Ready()), 0);
      }
      EXPECT_EQ(run.Finish(), plain);
    }
}

TEST_F(TextTrainingTest, TheWindowHasItsControlsAndTheSectionOptionsFollowTheMode) {
  NTextTraining *w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(RadioIndex(w), tmWhole);
  EXPECT_EQ(RadioIndex(w->OptionsPanel), 1);
  EXPECT_TRUE(w->ReturnBox->Marked);
  EXPECT_FALSE(w->SemicolonBox->Marked || w->SpaceBox->Marked);
  EXPECT_EQ(w->SectionCountField->Value(), 10);
  for (int mode : {tmSections, tmWhole, tmSections}) {
    Click(Centre(Radio(w, mode)));
    Run();
    EXPECT_EQ(RadioIndex(w), mode);
    EXPECT_EQ(bool(w->OptionsPanel->State & sfEnabled), mode == tmSections);
  }
}

// A whole text: sounded as it stands, line ends as word gaps, whatever ends the lines
// and whether it is UTF-8 or CP437; the test counts the characters with a code.
TEST_F(TextTrainingTest, AWholeTextIsSoundedRecordedAndShown) {
  struct NCase {
    std::string Bytes, Heard;
    int16_t Chars;
  };
  const std::vector<NCase> cases = {{"abc\r\nde", "abc de", 5},
                                    {"Ab\nc\n", "ab c", 3},
                                    {"\xC3\xA4x", "\x84x", 2},
                                    {"\x94x", "\x94x", 2},
                                    {"", "", 0}};
  for (const NCase &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    if (&c != &cases.front()) Restart();
    Write("text.txt", c.Bytes);
    NTextTraining *w = Open();
    ASSERT_NE(w, nullptr);
    const uint64_t start = StartWith(w, "text.txt");
    T += 30000 * Ms;
    Run();
    EXPECT_EQ(Heard(start), c.Heard);
    ASSERT_EQ(TestCount, 1);
    EXPECT_EQ(TestList[0].Tempo, 30);
    EXPECT_EQ(TestList[0].Chars, c.Chars);
    EXPECT_EQ(TestList[0].Kind, 33);
    auto *check = Front<NSolutionWindow>();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->SolutionText, TextFileContents(c.Bytes));
    EXPECT_TRUE(w->StartButton->State & sfEnabled);
    EXPECT_FALSE(w->StopButton->State & sfEnabled);
  }
}

// Sections: all once in random order, or a number of random picks (more than any
// fixed list would hold); a file without sections gives an empty text.
TEST_F(TextTrainingTest, SectionsAreSentOnceEachOrPickedAtRandom) {
  std::string many;
  std::vector<std::string> manyWords;
  for (int i = 0; i < 400; ++i) {
    const std::string word(1 + i % 3, char('a' + i % 26));
    many += word + "\n";
    manyWords.push_back(word);
  }
  std::sort(manyWords.begin(), manyWords.end());
  struct NCase {
    std::string Bytes;
    int Count;                     // 0: "Alles einmal"
    std::vector<std::string> Once; // every section once, in any order
    std::vector<std::string> Pool; // with Count: each pick one of these
  };
  const std::vector<NCase> cases = {
      {"abc\nde", 0, {"abc", "de"}, {}},
      {"abc\r\nde\r\n", 0, {"abc", "de"}, {}},
      {many, 0, manyWords, {}},
      {"abc\nde", 5, {}, {"abc", "de"}},
      {"x\ny\nz", 1000, {}, {"x", "y", "z"}},
      {"", 0, {}, {}},
      {"", 7, {}, {}},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.Count << " of " << testing::PrintToString(c.Bytes.substr(0, 20)));
    if (&c != &cases.front()) Restart();
    Write("s.txt", c.Bytes);
    NTextTraining *w = Open();
    ASSERT_NE(w, nullptr);
    Click(Centre(Radio(w, tmSections)));
    if (c.Count > 0) {
      Click(Centre(Radio(w->OptionsPanel, 2)));
      Retype(w->SectionCountField, std::to_string(c.Count));
      Key(KeyEnter);
    }
    const uint64_t start = StartWith(w, "s.txt");
    T = start + 3000 * Ms;
    Press(Centre(w->StopButton));
    Run();
    const std::vector<std::string> words = Words(w->TextBuf);
    if (c.Count == 0) {
      EXPECT_EQ(words, c.Once);
    } else {
      EXPECT_EQ(int(words.size()), c.Bytes.empty() ? 0 : c.Count);
      for (const std::string &word : words)
        EXPECT_NE(std::find(c.Pool.begin(), c.Pool.end(), word), c.Pool.end()) << word;
    }
    ASSERT_EQ(TestCount, 1);
    EXPECT_EQ(TestList[0].Kind, 34);
    auto *check = Front<NSolutionWindow>();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->SolutionText, w->TextBuf);
  }
}

// Where two long texts first differ (their length when one is the other's start).
size_t FirstDifference(const std::string &a, const std::string &b) {
  return size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// A run longer than the text is put together ahead of the keyer sends the whole
// text, in the order of the plain shuffle for the seed the run starts with.
TEST_F(TextTrainingTest, ALongSectionsRunSendsTheWholeTextInTheOrderOfItsSeed) {
  std::string file;
  std::vector<std::string> lines;
  for (size_t i = 0; 2 * lines.size() < SectionRunAhead + 5000; ++i) {
    lines.emplace_back(1, "etianm"[i * 7 % 6]);
    file += lines.back() + "\n";
  }
  Write("long.txt", file);
  Tempo = 300;
  NTextTraining *w = Open();
  ASSERT_NE(w, nullptr);
  Click(Centre(Radio(w, tmSections)));
  SeedRandom(99);
  const uint64_t start = StartWith(w, "long.txt");
  T += 4 * 3600 * 1000 * Ms;
  Run();
  SeedRandom(99);
  const std::string plain = PlainRunText(lines, 0);
  const std::string heard = Heard(start) + " ";
  EXPECT_EQ(FirstDifference(w->TextBuf, plain), plain.size());
  EXPECT_EQ(w->TextBuf.size(), plain.size());
  EXPECT_EQ(FirstDifference(heard, plain), plain.size());
  EXPECT_EQ(heard.size(), plain.size());
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Chars, int16_t(std::min<size_t>(lines.size(), MaxTestChars)));
}

// A name that is not there, or not a file that can be read: a message, no run.
TEST_F(TextTrainingTest, ANameThatIsNoReadableFileGivesAMessageAndNoRun) {
  std::filesystem::create_directory(Dir.Path / "folder");
  ASSERT_EQ(::mkfifo((Dir.Path / "pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink(Dir.Path / "gone", Dir.Path / "link");
  // Beyond the size a text may have: one byte more, and a gigabyte (sparse, so it
  // costs no disk; it is never read).
  Write("over.txt", std::string(MaxTextFileBytes + 1, 'e'));
  Write("huge.txt", "");
  std::filesystem::resize_file(Dir.Path / "huge.txt", uintmax_t(1) << 30);
  struct NCase {
    const char *Name, *Message;
  };
  const std::string tooLarge = " ist zu gro\xE1!";
  const std::vector<NCase> cases = {
      {"missing.txt", " ist nicht vorhanden!"}, {"folder", " kann nicht gelesen werden!"},
      {"pipe", " kann nicht gelesen werden!"},  {"link", " kann nicht gelesen werden!"},
      {"over.txt", tooLarge.c_str()},           {"huge.txt", tooLarge.c_str()}};
  NTextTraining *w = Open();
  ASSERT_NE(w, nullptr);
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectRefused(StartWith(w, c.Name), std::string("Die Datei ") + c.Name + c.Message);
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(w->StartButton->State & sfEnabled);
  }
}

// A text of exactly the largest size is read whole (and converted); one byte more is
// refused.
TEST_F(TextTrainingTest, ATextUpToTheLargestSizeIsReadAndNoLarger) {
  struct NCase {
    std::string Bytes;
    NTextRead Read;
  };
  const std::vector<NCase> cases = {
      {std::string(MaxTextFileBytes - 1, 'e') + "\n", NTextRead::Read},
      {std::string(MaxTextFileBytes + 1, 'e'), NTextRead::TooLarge},
      {"", NTextRead::Read},
  };
  for (const NCase &c : cases) {
    SCOPED_TRACE(c.Bytes.size());
    Write("t.txt", c.Bytes);
    std::string text = "old";
    EXPECT_EQ(ReadTextFile((Dir.Path / "t.txt").string(), text), c.Read);
    if (c.Read == NTextRead::Read) {
      EXPECT_EQ(text, TextFileContents(c.Bytes));
    }
  }
  // A file of the system's says it is empty and is not: it is read whole all the same.
  std::string status;
  ASSERT_EQ(ReadTextFile("/proc/self/status", status), NTextRead::Read);
  EXPECT_EQ(status.rfind("Name:", 0), 0u) << status.substr(0, 40);
  EXPECT_NE(status.find("VmPeak:"), std::string::npos);
}

// While the text sounds the options cannot be changed: the test is of the whole
// text that was loaded. "Abbruch" records what was sent so far.
TEST_F(TextTrainingTest, TheTestIsOfTheModeLoadedAndAbbruchKeepsWhatWasSent) {
  Write("t.txt", "eeee eeee eeee eeee eeee");
  NTextTraining *w = Open();
  ASSERT_NE(w, nullptr);
  const uint64_t start = StartWith(w, "t.txt");
  T = start + 3000 * Ms;
  Click(Centre(Radio(w, tmSections)));
  Click(Centre(w->BrowseButton));
  T += 1000 * Ms;
  Press(Centre(w->StopButton));
  Run();
  EXPECT_EQ(RadioIndex(w), tmWhole);
  const std::string heard = Heard(start);
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Kind, 33);
  EXPECT_EQ(TestList[0].Chars, int(std::count(heard.begin(), heard.end(), 'e')));
  EXPECT_GT(TestList[0].Chars, 0);
  EXPECT_LT(TestList[0].Chars, 20);
  EXPECT_NE(Front<NSolutionWindow>(), nullptr);
}

// "Durchsuchen..." opens the file dialog in the current directory; the chosen file
// (here a name with an umlaut, UTF-8 on disk) shows in CP437 and is the one sounded.
TEST_F(TextTrainingTest, DurchsuchenChoosesTheFileThatIsSounded) {
  Write("\xC3\x9C"
        "bung.txt",
        "tt");
  NTextTraining *w = Open();
  ASSERT_NE(w, nullptr);
  Click(Centre(w->BrowseButton));
  T += 300 * Ms;
  std::string dir = Dir.Path.string();
  NFileDialog dialog(dir, "Name der Textdatei");
  Click(Centre(dialog.NameLine));
  Type("\x9A"
       "bung.txt");
  Click(ButtonOf(dialog, cmFileOK));
  Run();
  EXPECT_EQ(Front<NFileDialog>(), nullptr);
  EXPECT_EQ(w->FileName, Utf8ToCp437((Dir.Path / "\xC3\x9C"
                                                 "bung.txt")
                                         .string()));
  EXPECT_EQ(TextFileDir, Dir.Path.string());
  const uint64_t start = Press(Centre(w->StartButton));
  T += 10000 * Ms;
  Run();
  EXPECT_EQ(Heard(start), "tt");
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Chars, 2);
}

} // namespace

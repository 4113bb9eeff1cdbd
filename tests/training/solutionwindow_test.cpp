// The solution window: the sent text word-wrapped and scrolled, the error count, and
// each window keeping or discarding exactly its own test.
#include "training/solutionwindow.h"

#include <set>

#include "course/recent.h"
#include "stats/sidefile.h"
#include "support/picture.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/numberfield.h"
#include "gui/scrollbar.h"
#include "gui/toolkit.h"
#include "training/training.h"
#include "training_fixture.h"

namespace {

class SolutionWindowTest : public TrainingTest {
protected:
  // A test appended as a run appends it, and its solution window opened on it.
  NSolutionWindow *Open(const std::string &text, int16_t chars = 5) {
    AddTest(30, chars, 21);
    auto *w = new NSolutionWindow(text.c_str(), LastTestId);
    Desk->Insert(w);
    Desk->State |= sfRedraw;
    Run();
    return w;
  }
  // Rows of the window (relative) from y1 to y2 that hold text ink (colour 0) left of
  // the scroll bar.
  std::vector<int> InkRows(const NSolutionWindow *w, int y1, int y2) const {
    std::vector<int> rows;
    for (int y = y1; y <= y2; ++y)
      for (int x = 5; x < w->Bounds.Width() - 26; ++x)
        if (Machine.Framebuffer[(w->Bounds.Y1 + y) * FrameWidth + w->Bounds.X1 + x] == 0) {
          rows.push_back(y);
          break;
        }
    return rows;
  }
  // The window at (0, 0)-(299, 199) dragged by its resize corner to the screen's
  // right edge: 19 pixels wider.
  void Widen() {
    const NPoint corner = {299 - 8, 199 - 8};
    MoveTo(corner);
    Machine.ScriptMouse(T, corner.X, corner.Y, PlatLeftButton);
    Machine.ScriptMouse(T + 50 * Ms, 318, 199 - 8, PlatLeftButton);
    Machine.ScriptMouse(T + 100 * Ms, 318, 199 - 8, 0);
    T += 150 * Ms;
    Desk->State |= sfRedraw;
    Run();
  }
  static std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += i + 1 < n ? "x\r" : "x";
    return s;
  }
};

// "OK" keeps the test with the typed count (the cursor stands behind the "0", so
// typing 3 gives 3); "Abbruch" and the close box discard it.
TEST_F(SolutionWindowTest, OkKeepsTheTestWithTheTypedErrorsAnyOtherCloseDiscardsIt) {
  struct NCase {
    const char *Name;
    std::string Typed;
    int Close; // 0: "OK", 1: "Abbruch", 2: the close box
    bool Kept;
    int16_t Errors;
  };
  for (const NCase &c : std::vector<NCase>{{"OK", "3", 0, true, 3},
                                           {"OK without typing", "", 0, true, 0},
                                           {"OK beyond the bound", "\b99999", 0, true, 32767},
                                           {"Abbruch", "3", 1, false, 0},
                                           {"close box", "3", 2, false, 0}}) {
    SCOPED_TRACE(c.Name);
    ResetStatistics();
    AddTest(40, 7, 16); // an earlier, confirmed test
    NSolutionWindow *w = Open("abc de");
    Type(c.Typed);
    Click(c.Close == 0   ? ButtonIn(w, cmSolutionOK)
          : c.Close == 1 ? ButtonIn(w, voClose)
                         : CloseBox(w));
    Run();
    EXPECT_EQ(Windows(), 0);
    ASSERT_EQ(TestCount, c.Kept ? 2 : 1);
    EXPECT_EQ(TestList[0].Tempo, 40);
    EXPECT_EQ(TestList[0].Errors, 0);
    if (c.Kept) {
      EXPECT_EQ(TestList[1].Chars, 5);
      EXPECT_EQ(TestList[1].Kind, 21);
      EXPECT_EQ(TestList[1].Errors, c.Errors);
    }
  }
}

// Each window completes its own test, whatever happened to the list meanwhile: two
// windows closed older first, a test removed by hand while its window is open, and
// a full list that dropped its oldest test.
TEST_F(SolutionWindowTest, EveryWindowKeepsOrDiscardsItsOwnTest) {
  // Two runs before the first check is done: the older is confirmed, the newer
  // discarded.
  NSolutionWindow *a = Open("aaa", 3);
  NSolutionWindow *b = Open("bbb", 4);
  Type("2");
  Click(ButtonIn(b, voClose));
  Run();
  Click(Centre(a->ErrorsField));
  Type("\b1");
  Click(ButtonIn(a, cmSolutionOK));
  Run();
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Chars, 3);
  EXPECT_EQ(TestList[0].Errors, 1);

  // Its test removed by hand while the window is open: "OK" changes no other test,
  // and nor does the discard of a second window whose test went the same way.
  ResetStatistics();
  NSolutionWindow *c = Open("ccc", 5);
  NSolutionWindow *d = Open("ddd", 6);
  AddTest(50, 9, 32);
  RemoveTest(1); // d's test
  RemoveTest(0); // c's test
  Type("4");
  Click(ButtonIn(d, cmSolutionOK));
  Run();
  Click(CloseBox(c));
  Run();
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Chars, 9);
  EXPECT_EQ(TestList[0].Errors, 0);

  // A full list: the new test drops the oldest; discarding the check leaves 255.
  ResetStatistics();
  for (int i = 0; i < MaxTests; ++i) AddTest(30, int16_t(i), 16);
  NSolutionWindow *e = Open("eee", 1000);
  EXPECT_EQ(TestCount, MaxTests);
  AddTest(30, 2000, 16); // another run while the check is open drops one more
  Click(CloseBox(e));
  Run();
  ASSERT_EQ(TestCount, MaxTests - 1);
  EXPECT_EQ(TestList[0].Chars, 2);
  EXPECT_EQ(TestList[MaxTests - 2].Chars, 2000);
  EXPECT_EQ(std::count_if(TestList.begin(), TestList.begin() + TestCount,
                          [](const TestRecord &t) { return t.Chars == 1000; }),
            0);
}

// 30 lines in the default window scroll through 0..29, one line of 10 pixels a
// step; a wider window re-wraps the text and keeps its controls at the bottom edge.
TEST_F(SolutionWindowTest, TheTextScrollsByLinesAndRewrapsWhenTheWindowWidens) {
  NSolutionWindow *w = Open(Lines(30));
  EXPECT_EQ(w->TextScroll->Max, 29);
  const std::vector<int> top = InkRows(w, 16, 40);
  ASSERT_FALSE(top.empty());
  w->TextScroll->Position = 1;
  w->HandleEvent(evNotify, 1);
  Run();
  std::vector<int> scrolled = InkRows(w, 16, 40);
  for (int &y : scrolled) y += 10;
  std::vector<int> expected;
  for (int y : top)
    if (y >= 26) expected.push_back(y);
  scrolled.erase(
      std::remove_if(scrolled.begin(), scrolled.end(), [](int y) { return y < 26 || y > 40; }),
      scrolled.end());
  EXPECT_EQ(scrolled, expected);

  // A long paragraph: wider lines, fewer of them.
  std::string words;
  for (int i = 0; i < 120; ++i) words += "abc ";
  NSolutionWindow *p = Open(words);
  p->Bounds = MakeRect(0, 0, 299, 199);
  const int16_t narrow = p->TextScroll->Max;
  Widen();
  EXPECT_EQ(p->Bounds.Width(), 300 + 19);
  EXPECT_EQ(p->TextScroll->Max,
            CountTextLines(int16_t(p->Bounds.Width() - 26), p->SolutionText.c_str(), UiFont()) - 1);
  EXPECT_LT(p->TextScroll->Max, narrow);
  for (NView *c = p->Children; c; c = c->Next) {
    if (dynamic_cast<NButton *>(c) || c == p->ErrorsField) {
      EXPECT_GE(c->Bounds.Y2, p->Bounds.Height() - 4);
    }
  }
}

// Only the lines in view are drawn, however long the text: at the top of 7,000 lines
// the area looks as with 20 (no line far below wraps round onto it), and scrolled to
// the last of 4,000 lines it holds that line alone.
TEST_F(SolutionWindowTest, OnlyTheLinesInViewAreDrawnAtAnyDepth) {
  auto inkAt = [&](int lines, bool last) {
    NSolutionWindow *w = Open(Lines(lines));
    EXPECT_EQ(w->TextScroll->Max, lines - 1);
    if (last) w->TextScroll->Position = w->TextScroll->Max;
    w->State |= sfRedraw;
    Run();
    std::vector<int> ink = InkRows(w, 16, w->Bounds.Height() - 23);
    Click(CloseBox(w));
    Run();
    return ink;
  };
  const std::vector<int> twenty = inkAt(20, false);
  ASSERT_FALSE(twenty.empty());
  EXPECT_EQ(inkAt(7000, false), twenty);
  const std::vector<int> bottom = inkAt(4000, true);
  ASSERT_FALSE(bottom.empty());
  EXPECT_GE(bottom.front(), 18);
  EXPECT_LT(bottom.back(), 28);
  // An empty text: an empty area, one position.
  NSolutionWindow *e = Open("");
  EXPECT_EQ(e->TextScroll->Max, 0);
  EXPECT_TRUE(InkRows(e, 16, e->Bounds.Height() - 23).empty());
}

// Scrolled anywhere into a long paragraph, before and after the window is widened,
// the text area shows what the whole text drawn as one block from its first line
// shows there.
TEST_F(SolutionWindowTest, AnyScrollPositionShowsTheTextAsWrappedForTheWidth) {
  std::string words;
  for (int i = 0; i < 3000; ++i) words += std::to_string(i * 7919 % 10007) + (i % 97 ? " " : "\r");
  NSolutionWindow *w = Open(words);
  w->Bounds = MakeRect(0, 0, 299, 199);
  auto shownAsBlock = [&](int16_t position) {
    w->TextScroll->Position = position;
    w->State |= sfRedraw;
    Run();
    HideOverlays();
    const std::vector<uint8_t> shown(Machine.Framebuffer, Machine.Framebuffer + 320 * 200);
    const int16_t width = int16_t(w->Bounds.Width() - 26);
    SetDrawContext(w);
    SetClipRect(int16_t(w->Bounds.X1 + 5), int16_t(w->Bounds.Y1 + 16),
                int16_t(w->Bounds.X1 + 5 + width - 1), int16_t(w->Bounds.Y2 - 23));
    FillRect(0, 0, 16383, 16383, SolidFill, w->Colour);
    DrawTextBlock(5, int16_t(18 - 10 * position), width, w->SolutionText.c_str(), UiFont(), 0);
    ResetClip();
    const bool same = std::equal(shown.begin(), shown.end(), Machine.Framebuffer);
    ShowOverlays();
    return same;
  };
  for (int16_t position :
       {int16_t(0), int16_t(1), int16_t(w->TextScroll->Max / 2), w->TextScroll->Max})
    EXPECT_TRUE(shownAsBlock(position)) << "at line " << position;
  const int16_t narrow = w->TextScroll->Max;

  Widen();
  ASSERT_EQ(w->Bounds.Width(), 300 + 19);
  ASSERT_LT(w->TextScroll->Max, narrow);
  for (int16_t position : {int16_t(0), int16_t(w->TextScroll->Max / 2), w->TextScroll->Max})
    EXPECT_TRUE(shownAsBlock(position)) << "widened, at line " << position;
}

} // namespace

namespace {

// Typed copy, offered while the extensions are on: the copy checked fills in the
// errors and marks the text in colour; the learner's count is what "OK" keeps, the
// copy's confusions go into the side file; an empty copy is paper copy.
TEST_F(SolutionWindowTest, TypedCopyFillsInTheErrorsAndMarksTheText) {
  CourseExtras = true;
  SideRecords.clear();
  NSolutionWindow *w = Open("Hallo Welt!", 9);
  ASSERT_NE(w->CopyLine, nullptr);
  // The colours drawn in the text area.
  auto colours = [&] {
    std::set<int> seen;
    for (int y = 18; y < 28; ++y)
      for (int x = 5; x < w->Bounds.Width() - 26; ++x)
        seen.insert(Machine.Framebuffer[(w->Bounds.Y1 + y) * FrameWidth + w->Bounds.X1 + x]);
    return seen;
  };
  EXPECT_EQ(colours(), (std::set<int>{0, 7}));
  // a copied as q, one l missing, an x typed too; "!" has no Morse code.
  Retype(w->CopyLine, "HQlo Weltx");
  Key(13);
  Run();
  EXPECT_EQ(w->ErrorsField->DigitText, "3");
  EXPECT_EQ(w->Check.Shown, "Hallo Weltx!");
  EXPECT_EQ(colours(), (std::set<int>{0, 1, 4, 5, 7, 8}));
  KeepPicture(Machine, "typed-copy-checked");
  // The count stays the learner's to change.
  Retype(w->ErrorsField, "2");
  Click(ButtonIn(w, cmSolutionOK));
  Run();
  ASSERT_EQ(TestCount, 1);
  EXPECT_EQ(TestList[0].Errors, 2);
  const std::string *record = FindSideRecord(ConfusionTag);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(DecodeConfusions(*record), (std::vector<NConfusionCount>{{{'a', 'q'}, 1}}));

  // Emptied again, the copy is on paper: the text as sent, the count left alone.
  w = Open("abc", 3);
  Retype(w->CopyLine, "x");
  Key(13);
  Run();
  EXPECT_EQ(w->ErrorsField->DigitText, "3");
  Retype(w->CopyLine, "");
  Key(13);
  Run();
  EXPECT_FALSE(w->Checked);
  EXPECT_EQ(w->ErrorsField->DigitText, "3");
  EXPECT_EQ(colours(), (std::set<int>{0, 7}));
  Click(ButtonIn(w, voClose));
  Run();
  // A discarded test keeps no confusions.
  EXPECT_EQ(DecodeConfusions(*FindSideRecord(ConfusionTag)).size(), 1u);
  CourseExtras = false;
  SideRecords.clear();
}

TEST_F(SolutionWindowTest, WithTheExtensionsOffThereIsNoCopyLine) {
  NSolutionWindow *w = Open("abc", 3);
  EXPECT_EQ(w->CopyLine, nullptr);
  Type("1");
  Click(ButtonIn(w, cmSolutionOK));
  Run();
  EXPECT_EQ(FindSideRecord(ConfusionTag), nullptr);
}

} // namespace

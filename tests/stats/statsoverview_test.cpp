// The overview page of the statistics window end to end: the window in the desktop's
// loop with the real font, scripted mouse and keys on the headless machine's virtual
// clock, and the statistics record checked after every step.
#include "app/scripted_screen.h"
#include "app/statswindow.h"
#include "engine/settings.h"
#include "gui/button.h"
#include "gui/listbox.h"
#include "gui/notebook.h"
#include "gui/numberfield.h"
#include "stats/statistics.h"
#include "stats/statsoverview.h"
#include "support/collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Found by the comparisons of the standard library and of the test macros.
static bool operator==(const TestRecord &a, const TestRecord &b) {
  return a.Tempo == b.Tempo && a.Chars == b.Chars && a.Kind == b.Kind && a.Errors == b.Errors;
}

static void PrintTo(const TestRecord &t, std::ostream *os) {
  *os << TestLine(t) << " (kind " << int(t.Kind) << ")";
}

namespace {

std::vector<TestRecord> Record() {
  return {TestList.begin(), TestList.begin() + TestCount};
}

void SetTests(const std::vector<TestRecord> &tests) {
  for (const TestRecord &t : tests) {
    AddTest(t.Tempo, t.Chars, t.Kind);
    TestList[TestCount - 1].Errors = t.Errors;
  }
}

class OverviewTest : public ScriptedDesktopTest {
protected:
  // Opens the statistics window on the record as it is and lets it paint.
  void Open() {
    Window = new NStatsWindow();
    Desk->Insert(Window);
    Desk->State |= sfRedraw;
    Run();
    Page = static_cast<NStatsOverview *>(Window->Notebook->PageViews(Window->Notebook->Tabs));
  }
  // Clicks into a number field and types s over what it holds.
  void Retype(NPoint field, const std::string &s) {
    Click(field);
    Key(79 * 256); // End
    for (int i = 0; i < 6; ++i) Key(8);
    Type(s);
  }
  void Run() {
    RunScript();
    ASSERT_FALSE(Machine.QuitRequested());
  }

  // --- the page on the screen (its top-left corner at (7, 37)) ---
  static NPoint At(int x, int y) { return {int16_t(7 + x), int16_t(37 + y)}; }
  static NPoint Row(int r) { return At(100, 61 + 10 * r); }
  const NPoint NewButton = At(50, 116), ChangeButton = At(150, 116), DeleteButton = At(250, 116);
  const NPoint TempoAt = At(80, 132), CharsAt = At(255, 132), ErrorsAt = At(255, 143);
  const NPoint GroupsAt = At(14, 146), PlainTextAt = At(84, 146);

  std::vector<std::string> Lines() const {
    std::vector<std::string> l;
    for (int i = 0; i < Page->TestLines->Count(); ++i) l.push_back(Page->TestLines->StringAt(i));
    return l;
  }
  static std::vector<std::string> LinesOfRecord() {
    std::vector<std::string> l;
    for (const TestRecord &t : Record()) l.push_back(TestLine(t));
    return l;
  }
  std::vector<std::string> Fields() const {
    return {Page->TempoField->DigitText, Page->CharsField->DigitText, Page->ErrorsField->DigitText};
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> l;
    for (NView *v = Page->Children; v; v = v->Next)
      if (auto *label = dynamic_cast<NLabel *>(v)) l.push_back(label->Text);
    return l;
  }
  uint8_t Radio() const { return RadioIndex(Page); }

  NStatsWindow *Window = nullptr;
  NStatsOverview *Page = nullptr;
};

TEST(TestLineTest, EveryKindHasItsText) {
  const struct {
    TestRecord Test;
    const char *Line;
  } cases[] = {
      {{60, 150, 16, 3}, "T60, Zuf\x84llige Gruppen, 150 Z, 3 Fehler"},
      {{300, 1, 31, 0}, "T300, Zuf\x84llige Gruppen, 1 Z, 0 Fehler"},
      {{5, 32767, 32, 32767}, "T5, Klartext, 32767 Z, 32767 Fehler"},
      {{100, 20, 47, 2}, "T100, Klartext, 20 Z, 2 Fehler"},
      // Kinds only a hand-edited file holds.
      {{60, 10, 15, 1}, "T60, Art 15, 10 Z, 1 Fehler"},
      {{60, 10, 48, 1}, "T60, Art 48, 10 Z, 1 Fehler"},
      {{-7, -1, 0, -2}, "T-7, Art 0, -1 Z, -2 Fehler"},
      {{60, 10, 255, 1}, "T60, Art 255, 10 Z, 1 Fehler"},
  };
  for (const auto &c : cases) EXPECT_EQ(TestLine(c.Test), c.Line);
}

TEST_F(OverviewTest, TheFiguresUseWideSumsAndTheFieldsStartAtTheirDefaults) {
  Tempo = 60;
  Open();
  const std::string gedaechtnis = "Ged\x84"
                                  "chtnistraining:";
  EXPECT_EQ(Labels(), std::vector<std::string>({gedaechtnis, "Anzahl Zeichen: 0", "Fehlerquote: 0%",
                                                "Durschnittliche Zeit: 0 s/18",
                                                "Tests:", "Tempo:", "Zeichen:", "Fehler:"}));
  EXPECT_EQ(Fields(), std::vector<std::string>({"60", "150", "0"}));
  EXPECT_EQ(Radio(), 1);
  EXPECT_EQ(Page->TestLines->Count(), 0);
  Window->State |= sfClosing;
  Run();

  // Sums far beyond 16 bits: 98,301 answers, half of them right, 20 ticks each.
  AnswerTotal = 100000;
  for (char c : {'a', 'b', 'c'}) *CharStatOf(uint8_t(c)) = {0, 16383, 32767, 32767 * 20};
  Open();
  const std::vector<std::string> labels = Labels();
  EXPECT_EQ(std::vector<std::string>(labels.begin() + 1, labels.begin() + 4),
            std::vector<std::string>(
                {"Anzahl Zeichen: 100000", "Fehlerquote: 50%", "Durschnittliche Zeit: 20 s/18"}));
}

TEST_F(OverviewTest, NeuStoresTheFieldsWithTempoAndErrorsBroughtIntoRange) {
  Tempo = 80;
  const struct {
    const char *Tempo, *Chars, *Errors;
    bool PlainText;
    TestRecord Stored;
  } cases[] = {
      {"400", "10", "20", false, {300, 10, 16, 10}},
      {"3", "50", "7", true, {5, 50, 32, 7}},
      {"abc", "", "5", false, {80, 150, 16, 5}}, // not numbers: the initial values
      {"60", "0", "99999", true, {60, 1, 32, 1}},
  };
  Open();
  std::vector<TestRecord> expected;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Tempo);
    Retype(TempoAt, c.Tempo);
    Retype(CharsAt, c.Chars);
    Retype(ErrorsAt, c.Errors);
    Click(c.PlainText ? PlainTextAt : GroupsAt);
    Click(NewButton);
    Run();
    expected.push_back(c.Stored);
    EXPECT_EQ(Record(), expected);
    EXPECT_EQ(Lines(), LinesOfRecord());
  }
  EXPECT_EQ(Page->TestListBox->Selected, -1);
}

TEST_F(OverviewTest, ARowPressShowsItsTestAndAendernStoresTheFields) {
  SetTests({{60, 150, 16, 3}, {100, 20, 33, 4}, {45, 70, 7, 1}});
  Open();
  Click(Row(1));
  Run();
  EXPECT_EQ(Page->TestListBox->Selected, 1);
  EXPECT_EQ(Fields(), std::vector<std::string>({"100", "20", "4"}));
  EXPECT_EQ(Radio(), 2); // "Klartext" for kind 33
  Click(Row(0));
  Run();
  EXPECT_EQ(Fields(), std::vector<std::string>({"60", "150", "3"}));
  EXPECT_EQ(Radio(), 1);
  Click(Row(2)); // kind 7: the radio buttons stay as they are
  Run();
  EXPECT_EQ(Fields(), std::vector<std::string>({"45", "70", "1"}));
  EXPECT_EQ(Radio(), 1);

  const uint32_t id = TestList[1].Id;
  Click(Row(1));
  Retype(ErrorsAt, "50"); // more errors than characters
  Click(ChangeButton);
  Run();
  EXPECT_EQ(Record(),
            std::vector<TestRecord>({{60, 150, 16, 3}, {100, 20, 32, 20}, {45, 70, 7, 1}}));
  EXPECT_EQ(Lines(), LinesOfRecord());
  EXPECT_EQ(Page->TestListBox->Selected, 1);
  EXPECT_EQ(Fields(), std::vector<std::string>({"100", "20", "20"}));
  EXPECT_EQ(TestIndexOf(id), 1); // the changed test is still the same test
}

TEST_F(OverviewTest, LoeschenRemovesTheSelectedTestAndNothingElse) {
  const std::vector<TestRecord> tests = {{60, 150, 16, 3}, {100, 20, 33, 4}, {45, 70, 16, 1}};
  SetTests(tests);
  Open();
  // Without a selection "Ändern" and "Löschen" do nothing.
  Retype(TempoAt, "99");
  Click(ChangeButton);
  Click(DeleteButton);
  Run();
  EXPECT_EQ(Record(), tests);
  Click(Row(2));
  Click(DeleteButton);
  Run();
  EXPECT_EQ(Record(), std::vector<TestRecord>(tests.begin(), tests.begin() + 2));
  EXPECT_EQ(Lines(), LinesOfRecord());
  Click(Row(0));
  Click(DeleteButton);
  Run();
  EXPECT_EQ(Record(), std::vector<TestRecord>({tests[1]}));
  EXPECT_EQ(Lines(), LinesOfRecord());
}

// A test deleted in a second statistics window: when the first one shows again, its
// list shows the record (it is painted as it paints itself now), and its rows act on
// the tests they show.
TEST_F(OverviewTest, AListRefilledWhilePaintingShowsOnTheScreen) {
  const std::vector<TestRecord> tests = {{60, 150, 16, 3}, {100, 20, 33, 4}, {45, 70, 16, 1}};
  SetTests(tests);
  Open();
  NStatsWindow *first = Window;
  NStatsOverview *firstPage = Page;
  Open();
  Click(Row(0));
  Click(DeleteButton);
  Run();
  ASSERT_EQ(Record(), std::vector<TestRecord>(tests.begin() + 1, tests.end()));
  Window->State |= sfClosing;
  Run();
  Window = first;
  Page = firstPage;
  EXPECT_EQ(Lines(), LinesOfRecord());

  NView *list = Page->TestListBox;
  HideOverlays();
  const std::vector<uint8_t> shown(Machine.Framebuffer, Machine.Framebuffer + 320 * 200);
  ShowOverlays();
  RedrawView(list);
  HideOverlays();
  int differing = 0;
  for (int y = list->AbsoluteY(); y < list->AbsoluteY() + list->Bounds.Height(); ++y)
    for (int x = list->AbsoluteX(); x < list->AbsoluteX() + list->Bounds.Width(); ++x)
      differing += Machine.Framebuffer[y * 320 + x] != shown[y * 320 + x];
  ShowOverlays();
  EXPECT_EQ(differing, 0) << "pixels of the list not as it paints itself";

  // The row showing the second test deletes that one.
  Click(Row(0));
  Click(DeleteButton);
  Run();
  EXPECT_EQ(Record(), std::vector<TestRecord>({tests[2]}));
}

TEST_F(OverviewTest, NeuOnAFullListDropsTheOldestAndTheSelectionKeepsItsTest) {
  for (int i = 0; i < MaxTests; ++i) SetTests({{60, int16_t(i + 1), 16, 0}});
  Open();
  Click(Row(2)); // the test of 3 characters
  Click(NewButton);
  Run();
  ASSERT_EQ(TestCount, MaxTests);
  EXPECT_EQ(TestList[0].Chars, 2);
  EXPECT_EQ(TestList[MaxTests - 1], (TestRecord{60, 3, 16, 0})); // the fields showed the selection
  EXPECT_EQ(Page->TestListBox->Selected, 1);
  EXPECT_EQ(TestList[1].Chars, 3);
  EXPECT_EQ(Lines(), LinesOfRecord());
}

TEST_F(OverviewTest, TheListFollowsChangesMadeElsewhereAndActsOnlyOnWhatItShows) {
  const std::vector<TestRecord> tests = {{60, 150, 16, 3}, {100, 20, 33, 4}, {45, 70, 16, 1}};
  const struct {
    const char *Change;
    void (*Apply)();
  } changes[] = {
      {"a run adds a test",
       [] {
         SetTests({{120, 90, 16, 9}});
       }},
      {"a solution window discards the oldest", [] { RemoveTest(0); }},
      {"the selected test goes", [] { RemoveTest(1); }},
      {"errors stored in place", [] { TestList[1].Errors = 7, NoteTestChange(); }},
  };
  for (const auto &c : changes) {
    SCOPED_TRACE(c.Change);
    ResetStatistics();
    SetTests(tests);
    Open();
    Click(Row(1));
    Run();
    ASSERT_EQ(Page->TestListBox->Selected, 1);

    // Changed while the page is not repainted: "Löschen" and "Ändern" do nothing,
    // the list shows the record and nothing is selected.
    c.Apply();
    const std::vector<TestRecord> changed = Record();
    Click(DeleteButton);
    Click(ChangeButton);
    Run();
    EXPECT_EQ(Record(), changed);
    EXPECT_EQ(Lines(), LinesOfRecord());
    EXPECT_EQ(Page->TestListBox->Selected, -1);

    // Changed again before a press on a row: the press selects nothing.
    Click(Row(0));
    Run();
    c.Apply();
    Click(Row(1));
    Run();
    EXPECT_EQ(Page->TestListBox->Selected, -1);
    EXPECT_EQ(Lines(), LinesOfRecord());

    // A repaint alone takes the change up too.
    c.Apply();
    Window->State |= sfRedraw;
    Run();
    EXPECT_EQ(Lines(), LinesOfRecord());
    Window->State |= sfClosing;
    Run();
  }
}

} // namespace

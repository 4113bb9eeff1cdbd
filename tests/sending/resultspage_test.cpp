// The sending results over time on the statistics window's page: a run's lines, and
// the page in the window with the extensions on, from the side file's SEND record.
#include "sending/resultspage.h"

#include "app/extras.h"
#include "app/scripted_screen.h"
#include "app/statswindow.h"
#include "gui/notebook.h"
#include "stats/sidefile.h"
#include "support/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

NSendResult Result(uint32_t seconds, NSendExercise exercise, NSendKeying keying, int chars,
                   int errors, uint32_t unit, int ratioMillis) {
  NSendResult r;
  r.Seconds = seconds;
  r.Exercise = exercise;
  r.Keying = keying;
  r.Chars = static_cast<uint16_t>(chars);
  r.Errors = static_cast<uint16_t>(errors);
  r.UnitMicros = unit;
  r.DashDotMillis = static_cast<uint16_t>(ratioMillis);
  return r;
}

// Local time as UTC while it lives.
class NUtc {
public:
  NUtc() {
    if (const char *tz = std::getenv("TZ")) Saved = tz, Had = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~NUtc() {
    if (Had)
      setenv("TZ", Saved.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  NUtc(const NUtc &) = delete;
  NUtc &operator=(const NUtc &) = delete;

private:
  std::string Saved;
  bool Had = false;
};

} // namespace

TEST(SendResultLines, WhenWhatAndHowWell) {
  NUtc utc;
  // 2027-01-02 13:05:40 UTC.
  const uint32_t when = 1798895140;
  const NSendResult groups =
      Result(when, NSendExercise::Groups, NSendKeying::IambicB, 200, 7, 60'000, 3140);
  EXPECT_EQ(RunHeadline(groups, 3), "Lauf 3, 2027-01-02 13:05: Zuf\x84llige Gruppen, Iambic B");
  EXPECT_EQ(RunFiguresLine(groups), "200 Zeichen, 4 % Fehler, 20 WpM, Strich/Punkt 3,1");
  // Nothing measured, and codes a damaged record may hold.
  NSendResult odd =
      Result(when, static_cast<NSendExercise>(9), static_cast<NSendKeying>(200), 0, 0, 0, 0);
  EXPECT_EQ(RunHeadline(odd, 1), "Lauf 1, 2027-01-02 13:05: ?, ?");
  EXPECT_EQ(RunFiguresLine(odd), "0 Zeichen, 0 % Fehler, 0 WpM, Strich/Punkt -");
  EXPECT_EQ(ErrorPercent(groups), 3.5);
  EXPECT_EQ(ResultWpm(groups), 20);
}

TEST(SendResultLines, TimingCurvesInPerCentOfTheIdeal) {
  using K = NElementKind;
  NSendResult r = Result(0, NSendExercise::Free, NSendKeying::Straight, 10, 0, 60'000, 3300);
  r.Deviation[size_t(K::ElementGap)] = -125;
  r.Deviation[size_t(K::CharGap)] = 200;
  r.Deviation[size_t(K::WordGap)] = -1000;
  r.Spread[size_t(K::Dot)] = 80;
  r.Spread[size_t(K::Dash)] = 120;
  const auto near = [](const std::array<double, TimingCurveCount> &got,
                       const std::array<double, TimingCurveCount> &expected) {
    for (size_t c = 0; c < TimingCurveCount; ++c) EXPECT_NEAR(got[c], expected[c], 1e-9) << c;
  };
  near(TimingCurves(r), {10, -12.5, 20, -100, 10});
  // Dashes alone (no ratio): their spread alone.
  r.DashDotMillis = 0;
  r.Spread[size_t(K::Dot)] = 0;
  near(TimingCurves(r), {0, -12.5, 20, -100, 12});
}

class SendResultsPageTest : public ScriptedDesktopTest {
protected:
  void SetUp() override {
    ScriptedDesktopTest::SetUp();
    SideRecords.clear();
    SwitchExtras(true);
  }
  void TearDown() override {
    SwitchExtras(false);
    SideRecords.clear();
    ScriptedDesktopTest::TearDown();
  }
  // Opens the statistics window and shows the sending page.
  NSendResultsPage *Open() {
    auto *window = new NStatsWindow();
    Desk->Insert(window);
    Desk->State |= sfRedraw;
    RunScript();
    NNotebook *notebook = window->Notebook;
    for (NTab *t = notebook->Tabs; t; t = t->NextTab)
      if (t->Title == "Geben") {
        Click({int16_t(notebook->Bounds.X1 + window->Bounds.X1 + t->TabX + t->TabWidth / 2),
               int16_t(notebook->Bounds.Y1 + window->Bounds.Y1 + t->TabY + 5)});
        RunScript();
        return dynamic_cast<NSendResultsPage *>(notebook->PageViews(t));
      }
    ADD_FAILURE() << "no sending page";
    return nullptr;
  }
};

TEST_F(SendResultsPageTest, TheNewestRunsThatFitPickedByAClick) {
  // 200 runs, getting better: errors from 30 % down, speed from 10 wpm up, the dash/dot
  // ratio from 2.4 to 3.4, the word gaps from far too short to right.
  std::string record;
  const NSendExercise exercises[] = {NSendExercise::Characters, NSendExercise::Words,
                                     NSendExercise::Callsigns};
  for (int i = 0; i < 200; ++i) {
    NSendResult r =
        Result(1798895140 + 600 * i, exercises[i % 3],
               i < 100 ? NSendKeying::Straight : NSendKeying::IambicA, 100, 30 - 30 * i / 200,
               static_cast<uint32_t>(120'000 - 300 * i), 2400 + 5 * i);
    r.Deviation[static_cast<size_t>(NElementKind::WordGap)] = static_cast<int16_t>(-400 + 2 * i);
    r.Deviation[static_cast<size_t>(NElementKind::CharGap)] = static_cast<int16_t>((i % 20) * 10);
    r.Deviation[static_cast<size_t>(NElementKind::ElementGap)] = -50;
    r.Spread[static_cast<size_t>(NElementKind::Dot)] = static_cast<int16_t>(300 - i);
    r.Spread[static_cast<size_t>(NElementKind::Dash)] = static_cast<int16_t>(250 - i);
    record = AddSendResult(record, r);
  }
  PutSideRecord(SendResultsTag, record);
  NSendResultsPage *page = Open();
  ASSERT_NE(page, nullptr);
  KeepPicture(Machine, "sending-results");
  // Two pixels a run: the newest 148 of 200, the newest picked.
  ASSERT_EQ(page->Runs, DecodeSendResults(record));
  EXPECT_EQ(page->Charted(), 148);
  EXPECT_EQ(page->First, 52);
  EXPECT_EQ(page->Selected, 199);
  EXPECT_EQ(page->ColumnOf(0), 5);
  EXPECT_EQ(page->ColumnOf(147), page->Bounds.Width() - 6);

  // A click on the charts picks the run under the pointer.
  const int16_t x0 = page->AbsoluteX(), y0 = page->AbsoluteY();
  Click({int16_t(x0 + page->ColumnOf(40)), int16_t(y0 + 60)});
  RunScript();
  EXPECT_EQ(page->Selected, 92);
  KeepPicture(Machine, "sending-results-picked");
  Click({int16_t(x0 + 1), int16_t(y0 + 100)});
  RunScript();
  EXPECT_EQ(page->Selected, 52);

  // From the keyboard after the click: the arrows, Home and End, the charts following
  // a pick beyond their ends; Tab to the notebook's tabs and back to the page.
  struct Step {
    uint16_t Key;
    int Selected, First;
  };
  const Step steps[] = {{kbRight, 53, 52}, {kbLeft, 52, 52}, {kbLeft, 51, 51}, {kbHome, 0, 0},
                        {kbLeft, 0, 0},    {kbRight, 1, 0},  {kbEnd, 199, 52}, {kbRight, 199, 52},
                        {kbTab, 199, 52},  {kbTab, 199, 52}, {kbLeft, 198, 52}};
  for (const Step &s : steps) {
    Key(s.Key);
    RunScript();
    EXPECT_EQ(page->Selected, s.Selected) << s.Key;
    EXPECT_EQ(page->First, s.First) << s.Key;
  }
  Key(kbHome);
  RunScript();
  KeepPicture(Machine, "sending-results-keyboard");
}

TEST_F(SendResultsPageTest, OneRunAndNone) {
  NSendResultsPage *page = Open();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->Runs.empty());
  KeepPicture(Machine, "sending-results-none");
  Desk.reset();
  Desk = std::make_unique<NMainDesktop>();
  PutSideRecord(SendResultsTag, AddSendResult("", Result(1798895140, NSendExercise::TextFile,
                                                         NSendKeying::Bug, 40, 2, 50'000, 3000)));
  page = Open();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Charted(), 1);
  EXPECT_EQ(page->ColumnOf(0), 5 + (page->Bounds.Width() - 11) / 2);
  EXPECT_EQ(page->RunAt(0), 0);
  KeepPicture(Machine, "sending-results-one");
}

// The three charts of the statistics window drawn from small fixed records and
// compared with golden pictures (tests/stats/pictures), the points the pictures
// turn on checked one by one, and records that would overflow the scales or lie
// outside them.
#include "gui/control_fixture.h"
#include "picture.h"

#include "gfx/draw.h"
#include "gui/listbox.h"
#include "stats/chart.h"
#include "stats/letterschart.h"
#include "stats/memorychart.h"
#include "stats/statistics.h"
#include "stats/testschart.h"
#include "support/collection.h"
#include "support/utils.h"

#include <climits>
#include <functional>
#include <set>
#include <utility>

namespace {

// Page geometry: 304 x 154 pixels.
constexpr int16_t PageW = 304, PageH = 154;

struct NPixelCheck {
  int16_t X, Y;
  uint8_t Colour;
};

// Counts the calls of DrawHLine while it lives.
class NLineCounter {
public:
  NLineCounter() : Saved(DrawOps) {
    Active = this;
    DrawOps.DrawHLine = [](int16_t x1, int16_t y, int16_t x2, uint8_t p, uint8_t c) {
      ++Active->Lines;
      Active->Saved.DrawHLine(x1, y, x2, p, c);
    };
  }
  ~NLineCounter() { DrawOps = Saved; }
  NLineCounter(const NLineCounter &) = delete;
  NLineCounter &operator=(const NLineCounter &) = delete;

  long Lines = 0;

private:
  static inline NLineCounter *Active = nullptr;
  NDrawOps Saved;
};

void NoFatalError(const std::string &message, bool) {
  ADD_FAILURE() << "fatal error: " << message;
}

class ChartTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    ResetStatistics();
    SavedHook = FatalErrorHook;
    FatalErrorHook = NoFatalError;
    // Where the statistics window's notebook lies, so that the dotted lines have
    // the phase they have there.
    Root = std::make_unique<NView>(MakeRect(5, 20, 314, 194));
  }
  void TearDown() override {
    Root.reset();
    ResetStatistics();
    FatalErrorHook = SavedHook;
    ControlTest::TearDown();
  }

  // A new chart on the root view, painted.
  template <class Chart> Chart *Show() {
    auto *chart = new Chart();
    Root->Insert(chart);
    RedrawView(chart);
    return chart;
  }
  void Redraw(NView *chart) { RedrawView(chart); }
  NPicture Picture(const NView *chart) {
    const int16_t x = chart->AbsoluteX(), y = chart->AbsoluteY();
    return PictureOf(Screen().data(), MakeRect(x, y, int16_t(x + chart->Bounds.Width() - 1),
                                               int16_t(y + chart->Bounds.Height() - 1)));
  }
  // The picture of the chart against picture `name` of the golden file.
  void ExpectPicture(const NView *chart, const std::string &file, const std::string &name) {
    const NPicture actual = Picture(chart);
    KeepTextPicture(file, name, actual);
    static std::map<std::string, std::map<std::string, NPicture>> golden;
    if (!golden.count(file))
      golden[file] = ReadPictures(std::filesystem::path(ZIRPEL_TEST_PICTURES_DIR) / file);
    ASSERT_TRUE(golden[file].count(name)) << "no picture " << name << " in " << file;
    const std::string difference = PictureDifference(golden[file][name], actual);
    if (!difference.empty())
      ADD_FAILURE() << file << ", picture " << name << " (colours " << ColourLetters
                    << "): " << difference;
  }
  void ExpectPixels(const NView *chart, const std::vector<NPixelCheck> &checks) {
    const NPicture p = Picture(chart);
    for (const NPixelCheck &c : checks)
      EXPECT_EQ(p[c.Y][c.X], ColourLetters[c.Colour]) << "at " << c.X << ", " << c.Y;
  }
  // Pixels of colour c in the chart's rows y1..y2 (all columns).
  int Count(const NView *chart, int y1, int y2, uint8_t c, int x1 = 0, int x2 = PageW - 1) {
    const NPicture p = Picture(chart);
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += p[y][x] == ColourLetters[c];
    return n;
  }

  void SetPoints(const std::vector<ProgressPoint> &points) {
    for (size_t i = 0; i < points.size(); ++i) ProgressHistory[i] = points[i];
    ProgressCount = int16_t(points.size());
  }
  void SetTests(const std::vector<TestRecord> &tests) {
    for (const TestRecord &t : tests) {
      AddTest(t.Tempo, t.Chars, t.Kind);
      TestList[TestCount - 1].Errors = t.Errors;
    }
  }
  static CharStat &Stat(char c) { return *CharStatOf(uint8_t(c)); }

  std::unique_ptr<NView> Root;
  FatalErrorProc SavedHook = nullptr;
};

// --- memory-training chart: plot 119 rows (axis row 121), 294 columns from x = 5 ---

struct NMemoryCase {
  const char *Name;
  std::vector<ProgressPoint> Points;
  std::vector<NPixelCheck> Checks;
};

std::vector<ProgressPoint> ManyPoints() {
  std::vector<ProgressPoint> p;
  for (int i = 0; i < 256; ++i) p.push_back({int16_t(400 - i), int16_t(20 + i % 32)});
  return p;
}

TEST_F(ChartTest, MemoryChartPictures) {
  const std::vector<NMemoryCase> cases = {
      // No point: both maxima 1, no grid line, no curve; the axes and the legend.
      {"none", {}, {{5, 121, 0}, {4, 2, 0}, {299, 121, 0}, {300, 2, 0}, {7, 130, 4}, {7, 142, 1}}},
      // One point: the grids of its scales (3 time lines, 10 per-cent lines), no curve.
      {"one", {{100, 27}}, {{10, 121 - 119 * 9 / 27, 9}, {9, 121 - 119 / 10, 12}}},
      // Two points: single segments from x = 5 to x = 299; the point with the
      // largest error rate lies on the top row.
      {"two",
       {{250, 10}, {50, 36}},
       {{5, 2, 4}, {299, 121 - 50 * 119 / 250, 4}, {5, 121 - 10 * 119 / 36, 1}, {299, 2, 1}}},
      // 256 points: one pixel apart, taking x = 5 to 260.
      {"many", ManyPoints(), {{5, 121 - 20 * 119 / 51, 1}, {260, 121 - 145 * 119 / 400, 4}}},
  };
  for (const NMemoryCase &c : cases) {
    SCOPED_TRACE(c.Name);
    ResetStatistics();
    SetPoints(c.Points);
    auto *chart = Show<NMemoryChart>();
    ExpectPicture(chart, "memorychart.txt", c.Name);
    ExpectPixels(chart, c.Checks);
    // Nothing of the curves lies right of the last point.
    const int lastX =
        5 + (c.Points.size() < 2 ? 0 : 294 / int(c.Points.size() - 1) * int(c.Points.size() - 1));
    EXPECT_EQ(Count(chart, 2, 120, 4, lastX + 1, 298) + Count(chart, 2, 120, 1, lastX + 1, 298), 0);
    delete chart;
  }
}

// --- letters chart: bars stand on row 94; character k has its three one-pixel bars
// in columns 5k + 6, 5k + 7 and 5k + 8 ---

TEST_F(ChartTest, LettersChartPictures) {
  // Nothing answered: every error bar is full, no other bar; "Maximal 1".
  auto *chart = Show<NLettersChart>();
  ExpectPicture(chart, "letterschart.txt", "empty");
  EXPECT_EQ(Count(chart, 0, 93, 4), 54 * 94);
  EXPECT_EQ(Count(chart, 0, 93, 2) + Count(chart, 0, 93, 1), 0);
  delete chart;

  Stat('a') = {10, 50, 50, 50 * 9}; // always right: no error bar
  Stat('b') = {40, 5, 10, 10 * 36}; // the most frequent and the slowest: full bars
  Stat('c') = {20, 0, 0, 0};        // never answered: full error bar, no time bar
  Stat('e') = {0, 15, 20, 20 * 18};
  chart = Show<NLettersChart>();
  EXPECT_EQ(chart->MaxFrequency, 40);
  EXPECT_EQ(chart->MaxAvgTime, 36);
  ExpectPicture(chart, "letterschart.txt", "mixed");
  ExpectPixels(chart, {
                          {6, 94 - 10 * 94 / 40, 2}, // 'a': frequency a quarter
                          {6, 94 - 10 * 94 / 40 - 1, 7},
                          {7, 93, 7},               // 'a': no error bar
                          {8, 94 - 9 * 94 / 36, 1}, // 'a': a quarter of the slowest time
                          {11, 0, 2},               // 'b': full frequency bar
                          {12, 47, 4},              // 'b': half wrong
                          {12, 46, 7},
                          {13, 0, 1},            // 'b': full time bar
                          {17, 0, 4},            // 'c': full error bar
                          {18, 93, 7},           // 'c': no time bar
                          {27, 94 * 15 / 20, 4}, // 'e': a quarter wrong
                          {27, 94 * 15 / 20 - 1, 7},
                          {5, 96, 0},
                          {5, 106, 7}, // 'a' (even index) on row 96
                          {10, 106, 0},
                          {10, 96, 7}, // 'b' (odd index) on row 106
                      });
  // Time lines at the half seconds (every fourth pixel) and whole seconds (every second).
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Count(chart, 94 - 9 * i * 94 / 36, 94 - 9 * i * 94 / 36, 12) > 100, i % 2 == 0);
  }
  delete chart;
}

// --- tests chart: plot 104 rows, tempo 0..300 over x = 5..299 ---

struct NTestsCase {
  const char *Name;
  std::vector<TestRecord> Tests;
  std::string Choice;
  std::vector<NPixelCheck> Checks;
};

TEST_F(ChartTest, TestsChartPictures) {
  const int16_t x60 = 294 * 60 / 300 + 5;
  const std::vector<NTestsCase> cases = {
      // No test: the 1 % line on row 0, the tempo axis, the axes, the legend.
      {"none", {}, "", {{5, 104, 0}, {4, 0, 0}, {34, 102, 8}, {299, 102, 8}}},
      // One test (10 %): no series; both tempo curves are one segment to x60.
      {"one", {{60, 150, 16, 15}}, "", {{5, 104, 0}, {x60, 104 - 15 * 104 * 100 / 150 / 11, 8}}},
      // Two tests at 60 with 10 % and 30 %: scale 31 %, average 20 %, latest 30 %,
      // and the series of both from x = 5 to 299.
      {"two",
       {{60, 100, 16, 10}, {60, 100, 32, 30}},
       "",
       {{x60, 104 - 3000 * 104 / 100 / 31, 0},
        {x60, 104 - 4000 * 104 / 200 / 31, 8},
        {5, 104 - 1000 * 104 / 100 / 31, 4}}},
      // The series of the tests at tempo 60 among others, three points 147 pixels apart.
      {"chosen",
       {{30, 100, 16, 20},
        {60, 100, 16, 5},
        {120, 200, 32, 10},
        {60, 100, 16, 15},
        {30, 50, 16, 0},
        {60, 100, 16, 10}},
       "60",
       {{5, 104 - 500 * 104 / 100 / 21, 4}, {151, 104 - 1500 * 104 / 100 / 21, 4}}},
  };
  for (const NTestsCase &c : cases) {
    SCOPED_TRACE(c.Name);
    ResetStatistics();
    SetTests(c.Tests);
    auto *chart = new NTestsChart();
    chart->TempoChoice = c.Choice;
    Root->Insert(chart);
    Redraw(chart);
    ExpectPicture(chart, "testschart.txt", c.Name);
    ExpectPixels(chart, c.Checks);
    delete chart;
  }
}

TEST_F(ChartTest, TheSelectorChoosesTheSeriesAndTheScaleOnlyGrows) {
  SetTests({{30, 100, 16, 20}, {60, 100, 16, 50}, {60, 100, 16, 10}, {90, 10, 32, 1}});
  auto *chart = Show<NTestsChart>();
  ASSERT_EQ(chart->Tempos->Count(), 3);
  EXPECT_EQ(chart->Tempos->StringAt(0) + chart->Tempos->StringAt(2), "3090");
  struct {
    const char *Choice;
    int16_t SelTempo, SelCount;
  } choices[] = {{"", 0, 4}, {"abc", 0, 4}, {"60", 60, 2}, {" 90", 90, 1}, {"45", 45, 1}};
  for (auto &c : choices) {
    SCOPED_TRACE(c.Choice);
    chart->TempoChoice = c.Choice;
    chart->HandleEvent(evNotify, 1); // what the selector sends after a choice
    EXPECT_EQ(chart->SelTempo, c.SelTempo);
    EXPECT_EQ(chart->SelCount, c.SelCount);
    EXPECT_TRUE(chart->State & sfRedraw);
    Redraw(chart);
    EXPECT_EQ(Count(chart, 0, 103, 4) > 0, c.SelCount >= 2); // the red series
  }
  EXPECT_EQ(chart->MaxRate, 51);
  RemoveTest(1); // the 50 % test
  Redraw(chart);
  EXPECT_EQ(chart->MaxRate, 51);
  EXPECT_EQ(chart->Tempos->Count(), 3);
}

// With 40 tempos the drop-down list lies at the screen's top, cut at row 192: the
// highest tempo is chosen by holding the button on the end of its scroll bar's
// track, then releasing on the last row.
TEST_F(ChartTest, TheSelectorsListReachesEveryTempo) {
  for (int i = 0; i < 40; ++i) SetTests({{int16_t(5 + 5 * i), 100, 16, 1}});
  auto *chart = Show<NTestsChart>();
  ASSERT_EQ(chart->Tempos->Count(), 40);
  const NRect list = chart->Selector->ListBounds();
  ASSERT_EQ(list.Y1, 0);
  ASSERT_EQ(list.Y2, 192);
  const int16_t barX = int16_t(list.X2 - 8), rowX = int16_t(list.X1 + 5);
  const int16_t lastRow = int16_t(list.Y1 + 1 + 10 * 18 + 5); // the 19th, the last whole one
  PointerAt(int16_t(chart->Selector->Button->AbsoluteX() + 5),
            int16_t(chart->Selector->Button->AbsoluteY() + 5), PlatLeftButton);
  const uint64_t t = Machine.Now();
  Machine.ScriptMouse(t + 10000, barX, 100, PlatLeftButton);
  Machine.ScriptMouse(t + 20000, barX, 176, PlatLeftButton);
  Machine.ScriptMouse(t + 30000, rowX, lastRow, PlatLeftButton);
  Machine.ScriptMouse(t + 40000, rowX, lastRow, 0);
  chart->Selector->HandleEvent(evCommand, cmDropDown);
  EXPECT_EQ(chart->TempoChoice, "200");
  EXPECT_EQ(chart->SelTempo, 200);
}

// --- faults of the scales and of damaged records ---

TEST_F(ChartTest, EveryTempoTheListCanHoldIsCovered) {
  for (int i = 0; i < MaxTests; ++i) SetTests({{int16_t(300 - i), 100, 16, int16_t(i % 50)}});
  auto *chart = Show<NTestsChart>();
  ASSERT_EQ(chart->Tempos->Count(), MaxTests);
  EXPECT_EQ(chart->Tempos->StringAt(0), "45");
  EXPECT_EQ(chart->Tempos->StringAt(MaxTests - 1), "300");
  // The curves reach the right end of the tempo axis.
  EXPECT_GT(Count(chart, 0, 103, 0, 298, 299), 0);
}

TEST_F(ChartTest, HugeScalesDrawAtMostOneLinePerRow) {
  struct NCase {
    const char *Name;
    std::function<void()> Fill;
    std::function<NView *()> Make;
    int16_t Top, Bottom; // the rows the lines fill, given the rounding
  } cases[] = {
      {"memory",
       [] {
         ProgressHistory[0] = {32767, 32767}, ProgressCount = 1;
       },
       [] { return new NMemoryChart(); }, 3, 121},
      {"letters",
       [] {
         *CharStatOf('a') = {0, 1, 1, INT32_MAX};
       },
       [] { return new NLettersChart(); }, 1, 94},
      {"tests", [] { AddTest(60, 1, 16), TestList[0].Errors = 32767; },
       [] { return new NTestsChart(); }, 0, 104},
  };
  for (NCase &c : cases) {
    SCOPED_TRACE(c.Name);
    ResetStatistics();
    c.Fill();
    NView *chart = c.Make();
    Root->Insert(chart);
    long lines;
    {
      NLineCounter counter;
      Redraw(chart);
      lines = counter.Lines;
    }
    // Grids, axes and legend frames: a few hundred calls at most.
    EXPECT_LT(lines, 3 * PageH);
    // Every row of the plot above its bottom holds a grid line.
    const NPicture p = Picture(chart);
    for (int y = c.Top; y < c.Bottom; ++y)
      EXPECT_NE(p[y].substr(5, 290), std::string(290, '.')) << y;
    delete chart;
  }
}

TEST_F(ChartTest, ScaleLinesFallOnTheRowsOfEveryUnitLine) {
  // (max, step, height): the rows of lines i = 1 .. max div step, computed one by one.
  const std::vector<std::array<int64_t, 3>> cases = {
      {1, 9, 119},   {27, 9, 119},  {36, 9, 119},  {250, 10, 119}, {1000, 10, 119}, {31, 1, 104},
      {104, 1, 104}, {105, 1, 104}, {523, 1, 104}, {19, 9, 1},     {40, 9, 0},      {8, 9, 50}};
  for (const auto &[max, step, height] : cases) {
    SCOPED_TRACE(std::to_string(max) + " " + std::to_string(step) + " " + std::to_string(height));
    std::map<int64_t, bool> expected; // offset -> an even line falls on it
    for (int64_t i = 1; i <= max / step; ++i) expected[step * i * height / max] |= i % 2 == 0;
    std::map<int64_t, bool> got;
    int64_t previous = -1;
    ForEachScaleLine(max, step, height, [&](int16_t offset, bool even) {
      EXPECT_GT(offset, previous); // once each, lowest first
      previous = offset;
      got[offset] = even;
    });
    EXPECT_EQ(got, expected);
  }
}

TEST_F(ChartTest, DamagedRecordsStayInsideThePlot) {
  // Memory chart: negative and oversized figures; the curves stay in rows 2..121.
  SetPoints({{-50, -20}, {900, 40}, {-32768, 32767}});
  auto *memory = Show<NMemoryChart>();
  EXPECT_EQ(Count(memory, 122, PageH - 27, 4) + Count(memory, 122, PageH - 27, 1), 0);
  EXPECT_EQ(Count(memory, 0, 1, 4) + Count(memory, 0, 1, 1), 0);
  delete memory;

  // Letters chart: more correct answers than answers, negative counts and times.
  ResetStatistics();
  *CharStatOf('a') = {-5, 60, 50, -100};
  *CharStatOf('b') = {7, -3, -4, 500};
  *CharStatOf('c') = {3, 10, 20, INT32_MIN};
  auto *letters = Show<NLettersChart>();
  for (uint8_t c : {1, 2, 4}) EXPECT_EQ(Count(letters, 95, PageH - 38, c), 0) << int(c);
  delete letters;

  // Tests chart: negative errors and characters, tempos beyond both ends of the axis.
  ResetStatistics();
  SetTests({{1000, 100, 16, 40}, {-20, -5, 16, -10}, {60, 100, 16, 32767}, {60, 1, 16, -300}});
  auto *tests = Show<NTestsChart>();
  EXPECT_EQ(Count(tests, 105, PageH - 38, 4), 0);
  for (uint8_t c : {0, 8}) EXPECT_EQ(Count(tests, 8, 103, c, 300, PageW - 1), 0) << int(c);
  delete tests;
}

} // namespace

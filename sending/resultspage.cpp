/*
 * Shows the stored sending runs as two charts under a headline for the picked run. The constructor
 * loads the runs once from the side file; after that the page's state is First, the oldest run
 * charted, and Selected, the picked one, both indices into Runs. Mouse and keys change these and
 * ask for a redraw, and Draw works out scales, rows and columns afresh from the runs in the
 * window. ColumnOf and RunAt count from First instead, so callers add or subtract it.
 */
#include "sending/resultspage.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <span>

#include "engine/wpm.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/keyboard.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "sending/timingreport.h"
#include "stats/chart.h"
#include "stats/sidefile.h"
#include "support/catalogue.h"
#include "support/mouse.h"

// Indexed by the stored NSendExercise value, so the order must follow the enum, as that of the
// keying names must follow NSendKeying. NameOf translates an entry when it is shown.
const char *const SendExerciseNames[6] = {
    TrLater("Frei geben"), TrLater("Zeichen des Kurses"), TrLater("Zufällige Gruppen"),
    TrLater("Wörter"),     TrLater("Rufzeichen"),         TrLater("Textdatei")};
const char *const SendKeyingNames[5] = {TrLater("Handtaste"), TrLater("Iambic A"),
                                        TrLater("Iambic B"), TrLater("Ultimatic"), TrLater("Bug")};

namespace {

// The header holds two text lines, at 1 and 12. The legend holds four rows, the last starting 10
// pixels above the bottom edge; another row needs a larger LegendHeight.
constexpr int16_t Left = 5, LineHeight = 11, HeaderHeight = 24, LegendHeight = 45;
// Two pixels a run at least: the newest runs that fit are charted.
constexpr int16_t RunStep = 2;
// The lower chart reaches this far above and below the ideal, in per cent.
constexpr int DeviationRange = 50;
constexpr uint8_t ErrorColour = 4, SpeedColour = 1, PickColour = 8;
// The lower chart's curves, as TimingCurves gives them.
constexpr uint8_t TimingColours[TimingCurveCount] = {2, 3, 5, 6, 0};

// The index comes from a byte in the record, so one past the table yields "?" instead of reading
// beyond it.
std::string NameOf(const char *const *names, size_t count, size_t k) {
  return k < count ? Tr(names[k]) : "?";
}

std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// The top of a scale: at least one step, rounded up to whole steps.
int ScaleTop(double largest, int step) {
  // A largest value of 12 with a step of 10 gives 20, and 0 gives 10. The result is thus at least
  // one step, and Draw can divide by it.
  return std::max(step, static_cast<int>(std::ceil(largest / step)) * step);
}

} // namespace

std::array<double, TimingCurveCount> TimingCurves(const NSendResult &r) {
  const auto of = [&](const auto &field, NElementKind kind) {
    return field[static_cast<size_t>(kind)] / 10.0;
  };
  // A kind not sent keeps a spread of 0: then the other one's alone.
  const double dots = of(r.Spread, NElementKind::Dot), dashes = of(r.Spread, NElementKind::Dash);
  // The ratio is measured against the ideal of 3: 3300 thousandths give 10 per cent, 2700 give
  // -10. A stored 0 means no ratio and is put on the ideal line instead of at -100.
  return {r.DashDotMillis > 0 ? (r.DashDotMillis / 3000.0 - 1) * 100 : 0,
          of(r.Deviation, NElementKind::ElementGap), of(r.Deviation, NElementKind::CharGap),
          of(r.Deviation, NElementKind::WordGap),
          dots > 0 && dashes > 0 ? (dots + dashes) / 2 : dots + dashes};
}

// This can pass 100, as extra characters count as errors too; the chart's scale grows with it. A
// run without characters gives 0.
double ErrorPercent(const NSendResult &r) {
  return r.Chars > 0 ? 100.0 * r.Errors / r.Chars : 0;
}

double ResultWpm(const NSendResult &r) {
  return r.UnitMicros > 0 ? CharWpm(r.UnitMicros) : 0;
}

// The time is stored in UTC and shown in local time; tm counts years from 1900 and months from 0.
// The number is the run's place in the record, so it shifts down once the oldest entries are
// dropped.
std::string RunHeadline(const NSendResult &r, int number) {
  const std::time_t when = static_cast<std::time_t>(r.Seconds);
  std::tm t{};
  localtime_r(&when, &t);
  const std::string date = std::to_string(t.tm_year + 1900) + "-" + TwoDigits(t.tm_mon + 1) + "-" +
                           TwoDigits(t.tm_mday) + " " + TwoDigits(t.tm_hour) + ":" +
                           TwoDigits(t.tm_min);
  return Tr("Lauf %s, %s: %s, %s", {std::to_string(number), date,
                                    NameOf(SendExerciseNames, 6, static_cast<size_t>(r.Exercise)),
                                    NameOf(SendKeyingNames, 5, static_cast<size_t>(r.Keying))});
}

std::string RunFiguresLine(const NSendResult &r) {
  // Rounded to tenths first and then split, so that a carry reaches the whole part: 2960 gives 30
  // and shows as 3,0. The separator goes through Tr, so a language can have its own.
  const long ratio = std::lround(r.DashDotMillis / 100.0);
  return Tr("%s Zeichen, %s % Fehler, %s WpM, Strich/Punkt %s",
            {std::to_string(r.Chars), std::to_string(std::lround(ErrorPercent(r))),
             std::to_string(std::lround(ResultWpm(r))),
             r.DashDotMillis > 0
                 ? Tr("%s,%s", {std::to_string(ratio / 10), std::to_string(ratio % 10)})
                 : "-"});
}

NSendResultsPage::NSendResultsPage(const NRect &bounds) : NView(bounds) {
  Colour = 7;
  if (const std::string *record = FindSideRecord(SendResultsTag)) Runs = DecodeSendResults(*record);
  const int count = static_cast<int>(Runs.size());
  // With a width of 320 this is 310 / 2 + 1 = 156 runs. With fewer runs First is 0; with none
  // Selected is -1, so each use of it has to rule out empty Runs first.
  Fit = (Bounds.Width() - 2 * Left) / RunStep + 1;
  First = std::max(0, count - Fit);
  Selected = count - 1;
  // Clicked, it takes the keyboard's focus, so that the arrows go on from the run picked.
  if (count > 0) Options |= ofSelectable;
}

int NSendResultsPage::Charted() const {
  return std::min(Fit, static_cast<int>(Runs.size()) - First);
}

// Spreads the charted runs over the full width, i counted from First: at a width of 320 three runs
// stand at 5, 159 and 314, the last on the chart's right end. A single run goes to the middle,
// which also avoids dividing by n - 1 = 0.
int16_t NSendResultsPage::ColumnOf(int i) const {
  const int width = Bounds.Width() - 2 * Left - 1, n = Charted();
  if (n <= 1) return static_cast<int16_t>(Left + width / 2);
  return static_cast<int16_t>(Left + i * width / (n - 1));
}

// The inverse of ColumnOf, rounded to the nearest run: with those three runs a click at 100 gives
// 0.61 and so picks run 1. Clicks in the margins are clamped to the first or last run.
int NSendResultsPage::RunAt(int16_t x) const {
  const int width = Bounds.Width() - 2 * Left - 1, n = Charted();
  if (n <= 1) return 0;
  const int i = static_cast<int>(std::lround(static_cast<double>(x - Left) * (n - 1) / width));
  return std::clamp(i, 0, n - 1);
}

void NSendResultsPage::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMouse && (data & mbLeftDown) && MouseInView() && !Runs.empty()) {
    Selected = First + RunAt(static_cast<int16_t>(MouseX - AbsoluteX()));
    State |= sfRedraw;
    return;
  }
  NView::HandleEvent(kind, data);
}

uint8_t NSendResultsPage::TabStop() const {
  return Runs.empty() ? tsInside : tsStop;
}

bool NSendResultsPage::KeyAction(uint16_t key) {
  const int last = static_cast<int>(Runs.size()) - 1;
  int picked = 0;
  switch (key) {
  case kbLeft: picked = Selected - 1; break;
  case kbRight: picked = Selected + 1; break;
  case kbHome: picked = 0; break;
  case kbEnd: picked = last; break;
  default: return false;
  }
  // Must come before the clamp, whose upper bound would lie below its lower one when there are no
  // runs.
  if (last < 0) return false;
  // The window moves just far enough to hold the pick. With 200 runs and room for 156, First
  // starts at 44; Home brings it to 0, and End back to 199 - 156 + 1 = 44. It does not pass that,
  // so the chart stays full.
  Selected = std::clamp(picked, 0, last);
  // The charts follow a pick beyond either end.
  First = std::clamp(First, std::max(0, Selected - Fit + 1), Selected);
  State |= sfRedraw;
  return true;
}

void NSendResultsPage::DrawFocusMark() {
  DrawDottedFrame(this, 0);
}

void NSendResultsPage::Draw() {
  const uint16_t font = UiFont();
  const int16_t w = Bounds.Width(), h = Bounds.Height(), right = int16_t(w - Left - 1);
  FillRect(0, 0, 16383, 16383, SolidFill, Colour);
  if (Runs.empty()) {
    DrawText(10, 8, Tr("Noch keine Ergebnisse vom Geben"), font, 0);
    return;
  }
  const NSendResult &picked = Runs[static_cast<size_t>(Selected)];
  DrawText(Left, 1, RunHeadline(picked, Selected + 1), font, 0);
  DrawText(Left, 1 + LineHeight, RunFiguresLine(picked), font, 0);

  // The upper chart: errors and speed, each on its own scale.
  const int16_t plots = static_cast<int16_t>(h - HeaderHeight - LegendHeight);
  // At a height of 200 the plots get 131 rows: the upper chart 72, down to its axis at 96, and the
  // lower one rows 100 to 155 with the ideal at 127 and 27 rows to either side.
  const int16_t top1 = HeaderHeight, height1 = static_cast<int16_t>(plots * 55 / 100);
  const int16_t axis1 = static_cast<int16_t>(top1 + height1);
  const int16_t top2 = static_cast<int16_t>(axis1 + 4), bottom2 = int16_t(HeaderHeight + plots);
  const int16_t zero = static_cast<int16_t>((top2 + bottom2) / 2), half = int16_t(zero - top2);
  const auto shown =
      std::span(Runs).subspan(static_cast<size_t>(First), static_cast<size_t>(Charted()));
  double errors = 0, speed = 0;
  for (const NSendResult &r : shown) {
    errors = std::max(errors, ErrorPercent(r));
    speed = std::max(speed, ResultWpm(r));
  }
  // Taken from the charted runs alone, so the scales can change as the window moves. The grid is
  // drawn before the curves, which then lie over it.
  const int errorTop = ScaleTop(errors, 10), speedTop = ScaleTop(speed, 5);
  ForEachScaleLine(speedTop, 5, height1, [&](int16_t offset, bool even) {
    DrawHLine(Left, int16_t(axis1 - offset), right, even ? 10 : 2, 9);
  });
  ForEachScaleLine(errorTop, 10, height1, [&](int16_t offset, bool) {
    DrawHLine(Left, int16_t(axis1 - offset), right, 5, 12);
  });
  DrawHLine(Left, axis1, right, SolidLine, 0);
  DrawVLine(int16_t(Left - 1), top1, axis1, SolidLine, 0);
  DrawVLine(int16_t(right + 1), top1, axis1, SolidLine, 0);

  // The lower chart: deviations from the ideal, the ideal itself in the middle.
  for (int line = 10; line <= DeviationRange; line += 10) {
    const auto offset = static_cast<int16_t>(line * half / DeviationRange);
    DrawHLine(Left, int16_t(zero - offset), right, 2, 8);
    DrawHLine(Left, int16_t(zero + offset), right, 2, 8);
  }
  DrawHLine(Left, zero, right, SolidLine, 8);
  DrawRect(int16_t(Left - 1), int16_t(top2 - 1), int16_t(right + 1), int16_t(bottom2 + 1),
           SolidLine, 0);

  // Selected is an index into Runs, while ColumnOf counts from the first charted run.
  const int16_t pickedX = ColumnOf(Selected - First);
  DrawVLine(pickedX, top1, bottom2, 5, PickColour);

  // An error rate of 12 per cent on a scale up to 20 and 72 rows high gives 43.2, rounded to 43
  // rows above the axis.
  const auto errorRow = [&](const NSendResult &r) {
    return PlotRow(axis1, std::lround(ErrorPercent(r) * height1 / errorTop), height1);
  };
  const auto speedRow = [&](const NSendResult &r) {
    return PlotRow(axis1, std::lround(ResultWpm(r) * height1 / speedTop), height1);
  };
  const auto timingRow = [&](const NSendResult &r, size_t curve) {
    // A deviation beyond 50 per cent runs along the chart's edge instead of leaving it. Rows count
    // downwards, hence the subtraction: 10 per cent with 27 rows to a side lies 5 rows above the
    // ideal.
    const double v = std::clamp<double>(TimingCurves(r)[curve], -DeviationRange, DeviationRange);
    return static_cast<int16_t>(zero - std::lround(v * half / DeviationRange));
  };
  // Each curve's oldest point is marked, so that a single run shows too.
  const auto curve = [&](uint8_t colour, const auto &row) {
    // Here i is an offset into shown, which is what ColumnOf expects. Each later point draws the
    // line back to its predecessor, whose row is worked out again.
    for (size_t i = 0; i < shown.size(); ++i) {
      const int16_t x = ColumnOf(static_cast<int>(i)), y = row(shown[i]);
      if (i == 0)
        FillRect(int16_t(x - 1), int16_t(y - 1), int16_t(x + 1), int16_t(y + 1), SolidFill, colour);
      else
        DrawLine(ColumnOf(static_cast<int>(i - 1)), row(shown[i - 1]), x, y, colour);
    }
  };
  for (size_t c = 0; c < TimingCurveCount; ++c)
    curve(TimingColours[c], [&](const NSendResult &r) { return timingRow(r, c); });
  curve(SpeedColour, speedRow);
  // Drawn last, so the errors stay visible where they cross the speed.
  curve(ErrorColour, errorRow);

  // The legend: the upper chart's curves and scales, two entries a row, then the
  // lower chart's, three a row.
  const int16_t legend = static_cast<int16_t>(h - LegendHeight + 2);
  DrawLegendEntry(legend, ErrorColour, Tr("Fehler (Linien: 10 %)"));
  DrawLegendEntry(legend, SpeedColour, Tr("Tempo (Linien: 5 WpM)"), int16_t(w / 2));
  DrawText(13, int16_t(legend + LineHeight), Tr("unten in % des Solls (Linien: 10 %):"), font, 0);
  // The order must match the values of TimingCurves and TimingColours, since one index c serves
  // all three.
  const std::string names[TimingCurveCount] = {
      Tr("Strich/Punkt"), ElementKindName(NElementKind::ElementGap),
      ElementKindName(NElementKind::CharGap), ElementKindName(NElementKind::WordGap),
      Tr("Streuung")};
  // Entries 0 to 2 fill the third row and 3 and 4 the fourth: entry 4 at a width of 320 starts at
  // 1 * 320 / 3 = 106.
  for (size_t c = 0; c < TimingCurveCount; ++c)
    DrawLegendEntry(static_cast<int16_t>(legend + (2 + c / 3) * LineHeight), TimingColours[c],
                    names[c], static_cast<int16_t>(c % 3 * w / 3));
}

/*
 * Turns a run's elements into figures once, on construction, and keeps the single lengths for the
 * charts. Each drawing lays the view out anew from the translated texts and the current bounds,
 * then paints the rows and strips from that one layout. The bars and the marks over them use the
 * same scale, from nothing to twice the ideal, so they can be compared by eye.
 */
#include "sending/timingreport.h"

#include <algorithm>
#include <cmath>

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/toolkit.h"
#include "support/catalogue.h"

namespace {

constexpr uint8_t TextColour = 0, IdealColour = 0, MeanColour = 4, BarColour = 1;
constexpr uint8_t StripColour = 15, FrameColour = 8;
constexpr int16_t LineHeight = 11, Gap = 5;

std::string Whole(double value) {
  return std::to_string(std::lround(value));
}

// The sign is chosen after rounding, so 0.4 gives "0" and not "+0".
std::string Signed(double value) {
  const long rounded = std::lround(value);
  return (rounded > 0 ? "+" : "") + std::to_string(rounded);
}

// Rounds to tenths before splitting, so 2.96 becomes 30 and shows as "3,0". It takes no negative
// value: the remainder would carry a sign of its own.
std::string Tenths(double value) {
  const long tenths = std::lround(value * 10);
  return Tr("%s,%s", {std::to_string(tenths / 10), std::to_string(tenths % 10)});
}

double IdealMicros(const NTimingFigures &f, size_t k) {
  return f.UnitMicros * IdealUnits[k];
}

} // namespace

std::string TimingSummaryText(const NTimingFigures &f) {
  if (f.UnitMicros <= 0) return Tr("Nichts gesendet");
  return Tr("%s WpM, Einheit %s ms, Strich/Punkt %s",
            {Whole(f.Wpm), Whole(f.UnitMicros / 1000),
             f.DashDotRatio > 0 ? Tenths(f.DashDotRatio) : "-"});
}

// The spread is divided by the ideal, not by the mean, so it shares its base with the deviation.
// Without a unit the ideal would be 0, hence the dashes even for a kind that has elements, such as
// a run of character gaps alone.
std::array<std::string, 4> TimingRowTexts(const NTimingFigures &f, NElementKind kind) {
  const auto k = static_cast<size_t>(kind);
  if (f.Of[k].Count == 0 || f.UnitMicros <= 0) return {"-", "-", "-", "-"};
  const double ideal = IdealMicros(f, k);
  return {Whole(ideal / 1000), Whole(f.Of[k].MeanMicros / 1000),
          Tr("%s %", {Signed(f.Deviation(kind))}),
          Tr("%s %", {Whole(f.Of[k].SpreadMicros / ideal * 100)})};
}

const std::string &ElementKindName(NElementKind kind) {
  static constexpr const char *names[ElementKinds] = {
      TrLater("Punkt"), TrLater("Strich"), TrLater("Elementpause"), TrLater("Zeichenpause"),
      TrLater("Wortpause")};
  return Tr(names[static_cast<size_t>(kind)]);
}

// With an ideal of 100 and 10 columns each column spans 20: a length of 100 falls in column 5, and
// 250 gives 12, held at 9. The clamp comes before the cast, as the index must lie inside the
// vector.
std::vector<int> LengthCounts(const std::vector<int64_t> &lengths, double ideal, int columns) {
  std::vector<int> counts(static_cast<size_t>(std::max(columns, 0)));
  if (ideal <= 0 || counts.empty()) return counts;
  for (int64_t length : lengths) {
    const double column = std::floor(static_cast<double>(length) / (2 * ideal) * columns);
    counts[static_cast<size_t>(std::clamp<double>(column, 0, columns - 1))]++;
  }
  return counts;
}

NTimingReport::NTimingReport(const NRect &bounds, const std::vector<NElement> &elements)
    : NView(bounds), Figures(MeasureTiming(elements)) {
  Colour = 7;
  for (const NElement &e : elements) Lengths[static_cast<size_t>(e.Kind)].push_back(e.Micros);
}

// The row texts are kept in the result, so Draw prints exactly the strings whose widths set the
// columns.
NTimingReport::NReportLayout NTimingReport::Layout() const {
  const uint16_t font = UiFont();
  NReportLayout l;
  // The columns: the kinds' names, then the four figures right-aligned under their
  // headings, each as wide as its widest text; the strips take the rest.
  l.Headings = {Tr("Soll"), Tr("Mittel"), Tr("Abw."), Tr("Streuung")};
  int16_t nameWidth = TextWidth(Tr("Längen in ms"), font);
  std::array<int16_t, 4> widths{};
  for (size_t c = 0; c < 4; ++c) widths[c] = TextWidth(l.Headings[c], font);
  for (size_t k = 0; k < ElementKinds; ++k) {
    const auto kind = static_cast<NElementKind>(k);
    l.Rows[k] = TimingRowTexts(Figures, kind);
    nameWidth = std::max(nameWidth, TextWidth(ElementKindName(kind), font));
    for (size_t c = 0; c < 4; ++c) widths[c] = std::max(widths[c], TextWidth(l.Rows[k][c], font));
  }
  int16_t x = static_cast<int16_t>(2 + nameWidth);
  for (size_t c = 0; c < 4; ++c) {
    x = static_cast<int16_t>(x + Gap + widths[c]);
    l.FigureRights[c] = x;
  }
  l.StripLeft = static_cast<int16_t>(x + Gap + 2);
  l.StripRight = static_cast<int16_t>(Bounds.Width() - 3);
  l.HeadingTop = 1 + LineHeight;
  l.FirstRow = static_cast<int16_t>(l.HeadingTop + LineHeight + 1);
  // The height left under the headings, less one line for the scale, is shared by the five kinds.
  // At a height of 100 the first row is at 24, and (100 - 24 - 11) / 5 gives 13; a row never gets
  // lower than 12, enough for its text.
  l.RowHeight = static_cast<int16_t>(
      std::max(LineHeight + 1, (Bounds.Height() - l.FirstRow - LineHeight) / ElementKinds));
  return l;
}

NRect NTimingReport::StripIn(const NReportLayout &l, NElementKind kind) {
  const auto y = static_cast<int16_t>(l.FirstRow + static_cast<int>(kind) * l.RowHeight);
  return MakeRect(l.StripLeft, y, l.StripRight, static_cast<int16_t>(y + l.RowHeight - 2));
}

NRect NTimingReport::StripOf(NElementKind kind) const {
  return StripIn(Layout(), kind);
}

void NTimingReport::Draw() {
  const uint16_t font = UiFont();
  FillRect(0, 0, 16383, 16383, SolidFill, Colour);
  DrawText(2, 1, TimingSummaryText(Figures), font, TextColour);
  // Without a unit there is no ideal to scale the strips by, so the summary line stands alone.
  if (Figures.UnitMicros <= 0) return;

  const NReportLayout l = Layout();
  // The columns are the pixels between the frame's left and right edges, one for each step of
  // length.
  const int16_t columns = static_cast<int16_t>(l.StripRight - l.StripLeft - 1);
  DrawText(2, l.HeadingTop, Tr("Längen in ms"), font, TextColour);
  // The heading of the mean takes the colour of the mean's marks and so serves as their legend.
  for (size_t c = 0; c < 4; ++c)
    DrawText(int16_t(l.FigureRights[c] - TextWidth(l.Headings[c], font)), l.HeadingTop,
             l.Headings[c], font, c == 1 ? MeanColour : TextColour);
  for (size_t k = 0; k < ElementKinds; ++k) {
    const auto kind = static_cast<NElementKind>(k);
    const NRect strip = StripIn(l, kind);
    const int16_t textY = static_cast<int16_t>(strip.Y1 + (l.RowHeight - LineHeight) / 2 + 1);
    DrawText(2, textY, ElementKindName(kind), font, TextColour);
    for (size_t c = 0; c < 4; ++c)
      DrawText(int16_t(l.FigureRights[c] - TextWidth(l.Rows[k][c], font)), textY, l.Rows[k][c],
               font, TextColour);

    // The strip: a white box, one column of bars a step of lengths.
    FillRect(strip.X1, strip.Y1, strip.X2, strip.Y2, SolidFill, StripColour);
    DrawRect(strip.X1, strip.Y1, strip.X2, strip.Y2, SolidLine, FrameColour);
    // The two rows between the bars and the frame are kept for the marks of the mean and the
    // spread.
    const int16_t base = static_cast<int16_t>(strip.Y2 - 3);
    const int16_t room = static_cast<int16_t>(base - strip.Y1 - 1);
    // This also ensures that counts has an element, which max_element below needs before its
    // result is dereferenced.
    if (columns <= 0 || room <= 0) continue;
    const double ideal = IdealMicros(Figures, k);
    const std::vector<int> counts = LengthCounts(Lengths[k], ideal, columns);
    // At least 1, so that a kind without lengths does not divide by zero.
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    // The bars are scaled to the strip's own fullest column, so heights do not compare between
    // kinds. With room for 7 pixels and a maximum of 20, a single length would come to 0; it is
    // raised to 1 to stay visible.
    for (int16_t c = 0; c < columns; ++c)
      if (counts[c] > 0)
        DrawVLine(int16_t(strip.X1 + 1 + c),
                  static_cast<int16_t>(base - std::max(1, counts[c] * room / most) + 1), base,
                  SolidLine, BarColour);
    // The same steps and clamping as in LengthCounts, so a mark stands on the column that counts
    // its length. A mean less spread below zero stops at the left end.
    const auto columnOf = [&](double micros) {
      const double at = std::clamp(std::floor(micros / (2 * ideal) * columns), 0.0, columns - 1.0);
      return static_cast<int16_t>(strip.X1 + 1 + at);
    };
    // Drawn after the bars, which would otherwise cover it.
    DrawVLine(columnOf(ideal), int16_t(strip.Y1 + 1), int16_t(strip.Y2 - 1), SolidLine,
              IdealColour);
    // A kind not sent keeps its empty strip and ideal mark, but has no mean to show.
    if (Figures.Of[k].Count == 0) continue;
    const double mean = Figures.Of[k].MeanMicros, spread = Figures.Of[k].SpreadMicros;
    DrawHLine(columnOf(mean - spread), int16_t(base + 2), columnOf(mean + spread), SolidLine,
              MeanColour);
    DrawVLine(columnOf(mean), int16_t(base + 1), int16_t(strip.Y2 - 1), SolidLine, MeanColour);
    DrawVLine(columnOf(mean), int16_t(strip.Y1 + 1), int16_t(strip.Y1 + 2), SolidLine, MeanColour);
  }

  // Under the strips their scale: nothing, the ideal, twice the ideal.
  const int16_t scaleY = static_cast<int16_t>(l.FirstRow + ElementKinds * l.RowHeight);
  const std::string ideal = Tr("Soll"), twice = Tr("x2");
  DrawText(l.StripLeft, scaleY, "0", font, TextColour);
  // Centred under the strip, where the ideal falls on a scale that ends at twice its length.
  DrawText(int16_t(l.StripLeft + (l.StripRight - l.StripLeft - TextWidth(ideal, font)) / 2), scaleY,
           ideal, font, IdealColour);
  DrawText(int16_t(l.StripRight - TextWidth(twice, font)), scaleY, twice, font, TextColour);
}

// The timing of a run as the sending window shows it after the run: the speed, the
// unit and the dash/dot ratio on a line, then a row for each kind of element (dots,
// dashes, the gaps within characters, between characters and between words) with its
// ideal length at the measured speed, its mean, the mean's deviation and the spread in
// per cent of the ideal, and a strip charting its lengths: how many fell on each
// length from nothing to twice the ideal (longer ones at the right end), the ideal
// marked in the middle, the mean and the mean plus and minus the spread in red.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/view.h"
#include "sending/timing.h"

class NTimingReport : public NView {
public:
  // elements: the run's classified marks and spaces, as the decoder gave them. The
  // view fills bounds; it wants about 290 x 100 pixels, and rows taller than that
  // leaves go to the strips.
  NTimingReport(const NRect &bounds, const std::vector<NElement> &elements);
  void Draw() override;

  // Where the strip of kind lies in the view (its frame included).
  NRect StripOf(NElementKind kind) const;

  NTimingFigures Figures;
  // The lengths of each kind, in NElementKind order.
  std::array<std::vector<int64_t>, ElementKinds> Lengths;

private:
  struct NReportLayout {
    std::array<std::string, 4> Headings;
    std::array<std::array<std::string, 4>, ElementKinds> Rows; // each kind's figures
    std::array<int16_t, 4> FigureRights{};                     // each figure column's right end
    int16_t StripLeft = 0, StripRight = 0, HeadingTop = 0, FirstRow = 0, RowHeight = 0;
  };
  NReportLayout Layout() const;
  static NRect StripIn(const NReportLayout &l, NElementKind kind);
};

// The texts of the report: its first line, and a kind's ideal and mean (ms), deviation
// ("+12 %") and spread ("8 %") in its row ("-" for a kind not sent).
std::string TimingSummaryText(const NTimingFigures &figures);
std::array<std::string, 4> TimingRowTexts(const NTimingFigures &figures, NElementKind kind);
// How many of lengths fall on each of columns equal steps from 0 to twice ideal (a
// length on a step's border counts to the step above it; longer ones to the last);
// all zero without an ideal.
std::vector<int> LengthCounts(const std::vector<int64_t> &lengths, double ideal, int columns);
// The name of a kind as its row shows it.
const std::string &ElementKindName(NElementKind kind);

// The timing figures of a run of sending: the speed measured from the marks and the
// gaps within characters, and for each kind of element its mean length and spread
// against the ideal length at that speed.
#pragma once

#include <array>
#include <vector>

#include "sending/decoder.h"

// The ideal length of each kind in units: dot 1, dash 3, gaps 1, 3 and 7.
constexpr std::array<int, ElementKinds> IdealUnits = {1, 3, 1, 3, 7};

struct NLengths {
  int Count = 0;
  double MeanMicros = 0;
  double SpreadMicros = 0; // standard deviation
};

struct NTimingFigures {
  // The unit that fits the dots, dashes and element gaps together (0 without any).
  double UnitMicros = 0;
  double Wpm = 0;
  std::array<NLengths, ElementKinds> Of;
  double DashDotRatio = 0; // 0 without both dots and dashes
  // The mean of kind against its ideal length at the measured speed, in per cent
  // (+10: a tenth too long); 0 without elements of the kind.
  double Deviation(NElementKind kind) const;
};

NTimingFigures MeasureTiming(const std::vector<NElement> &elements);

/*
 * Gathers each kind's count, sum and sum of squares in one pass over the elements, then turns them
 * into means and spreads. Dots, dashes and element gaps alone set the unit; the gaps between
 * characters and words are only judged against it. Deviation relies on the unit and means computed
 * here.
 */
#include "sending/timing.h"

#include <cmath>

#include "engine/wpm.h"

double NTimingFigures::Deviation(NElementKind kind) const {
  auto k = static_cast<size_t>(kind);
  if (Of[k].Count == 0 || UnitMicros <= 0) return 0;
  return 100 * (Of[k].MeanMicros / (UnitMicros * IdealUnits[k]) - 1);
}

NTimingFigures MeasureTiming(const std::vector<NElement> &elements) {
  NTimingFigures f;
  std::array<double, ElementKinds> sum{}, squares{};
  for (const NElement &e : elements) {
    auto k = static_cast<size_t>(e.Kind);
    auto len = static_cast<double>(e.Micros);
    ++f.Of[k].Count;
    sum[k] += len;
    squares[k] += len * len;
  }
  for (size_t k = 0; k < ElementKinds; ++k) {
    NLengths &l = f.Of[k];
    if (l.Count == 0) continue;
    l.MeanMicros = sum[k] / l.Count;
    double variance = squares[k] / l.Count - l.MeanMicros * l.MeanMicros;
    // Rounding can leave the variance of equal lengths just below zero, and its root would then be
    // NaN.
    l.SpreadMicros = std::sqrt(std::max(variance, 0.0));
  }
  // The speed: the total of dots, dashes and element gaps over the units they stand for.
  constexpr NElementKind fitted[] = {NElementKind::Dot, NElementKind::Dash,
                                     NElementKind::ElementGap};
  double micros = 0, units = 0;
  for (NElementKind kind : fitted) {
    auto k = static_cast<size_t>(kind);
    micros += sum[k];
    units += static_cast<double>(f.Of[k].Count) * IdealUnits[k];
  }
  if (units > 0) {
    // A dot of 100 ms, a dash of 320 and a gap of 80 make 500 ms over 5 units: 100 ms.
    f.UnitMicros = micros / units;
    f.Wpm = CharWpm(static_cast<uint32_t>(std::lround(f.UnitMicros)));
  }
  const NLengths &dots = f.Of[static_cast<size_t>(NElementKind::Dot)];
  const NLengths &dashes = f.Of[static_cast<size_t>(NElementKind::Dash)];
  if (dots.Count > 0 && dashes.Count > 0) f.DashDotRatio = dashes.MeanMicros / dots.MeanMicros;
  return f;
}

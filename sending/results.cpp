/*
 * Packs a run's figures into entries of fixed size and keeps the list of them as one byte string.
 * MakeSendResult scales and clamps the figures into the entry's integer fields; AddSendResult
 * decodes the record, appends the new entry and writes the newest ones back. Write and
 * DecodeSendResults therefore have to agree field by field.
 */
#include "sending/results.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/utils.h"

namespace {

// Clamps before the cast, so that 70000 becomes 65535 in a uint16_t instead of wrapping round; NaN
// and infinity become 0.
template <typename T> T Kept(double value) {
  if (!std::isfinite(value)) return 0;
  double low = static_cast<double>(std::numeric_limits<T>::min());
  double high = static_cast<double>(std::numeric_limits<T>::max());
  return static_cast<T>(std::lround(std::clamp(value, low, high)));
}

void Write(NByteWriter &out, const NSendResult &r) {
  out.WriteLong(static_cast<int32_t>(r.Seconds));
  out.WriteByte(static_cast<uint8_t>(r.Exercise));
  out.WriteByte(static_cast<uint8_t>(r.Keying));
  out.WriteWord(static_cast<int16_t>(r.Chars));
  out.WriteWord(static_cast<int16_t>(r.Errors));
  out.WriteLong(static_cast<int32_t>(r.UnitMicros));
  out.WriteWord(static_cast<int16_t>(r.DashDotMillis));
  for (int16_t d : r.Deviation) out.WriteWord(d);
  for (int16_t s : r.Spread) out.WriteWord(s);
}

} // namespace

NSendResult MakeSendResult(uint32_t seconds, NSendExercise exercise, NSendKeying keying, int chars,
                           int errors, const NTimingFigures &figures) {
  NSendResult r;
  r.Seconds = seconds;
  r.Exercise = exercise;
  r.Keying = keying;
  r.Chars = Kept<uint16_t>(chars);
  r.Errors = Kept<uint16_t>(errors);
  r.UnitMicros = Kept<uint32_t>(figures.UnitMicros);
  r.DashDotMillis = Kept<uint16_t>(figures.DashDotRatio * 1000);
  for (size_t k = 0; k < ElementKinds; ++k) {
    r.Deviation[k] = Kept<int16_t>(figures.Deviation(static_cast<NElementKind>(k)) * 10);
    // The spread is stored in tenths of a per cent: 6000 against an ideal of 60000 gives 100.
    // Without a unit the ideal is 0 and the field keeps its 0, which avoids the division.
    double ideal = figures.UnitMicros * IdealUnits[k];
    if (ideal > 0) r.Spread[k] = Kept<int16_t>(figures.Of[k].SpreadMicros / ideal * 1000);
  }
  return r;
}

std::vector<NSendResult> DecodeSendResults(std::string_view record) {
  std::vector<NSendResult> results;
  size_t entries = record.size() / SendResultBytes;
  NByteReader in(record.substr(0, entries * SendResultBytes));
  for (; entries > 0; --entries) {
    NSendResult r;
    r.Seconds = static_cast<uint32_t>(in.ReadLong());
    // A value outside the enum is kept as read; the results page shows it as "?".
    r.Exercise = static_cast<NSendExercise>(in.ReadByte());
    r.Keying = static_cast<NSendKeying>(in.ReadByte());
    r.Chars = static_cast<uint16_t>(in.ReadWord());
    r.Errors = static_cast<uint16_t>(in.ReadWord());
    r.UnitMicros = static_cast<uint32_t>(in.ReadLong());
    r.DashDotMillis = static_cast<uint16_t>(in.ReadWord());
    for (int16_t &d : r.Deviation) d = in.ReadWord();
    for (int16_t &s : r.Spread) s = in.ReadWord();
    results.push_back(r);
  }
  return results;
}

std::string AddSendResult(std::string_view record, const NSendResult &result) {
  std::vector<NSendResult> results = DecodeSendResults(record);
  results.push_back(result);
  // With 1001 entries one is dropped from the front. Decoding has already shed a cut last entry,
  // so the new one starts on an entry boundary.
  size_t drop = results.size() > MaxSendResults ? results.size() - MaxSendResults : 0;
  std::string bytes;
  NByteWriter out(bytes);
  for (size_t i = drop; i < results.size(); ++i) Write(out, results[i]);
  return bytes;
}

/*
 * Renders keyed tones through NToneRenderer under chosen band conditions and measures the samples
 * against computed edges, levels and spectra. Render turns an NWanted into scheduled tones and
 * collects the output as doubles. To see one source alone, a test renders twice with the same
 * conditions and seed, once with the wanted signal silent, and subtracts with Minus. HalfCrossings
 * then finds key edges by comparing a keyed signal with a steady one, while MeanSquare, Envelope
 * and BandPower give the powers. The last test goes through NToneOutput instead.
 */
#include "platform/audio.h"
#include "platform/bands.h"
#include "tests/platform/paris_marks.h"
#include "tests/platform/power_density.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 48000;

// What the wanted signal does during a render.
struct NWanted {
  // Steady sounds from sample 0 to the end; Paris sounds briefly at the start, stops, and then
  // keys the marks.
  enum { Silent, Steady, Paris } Kind = Silent;
  // Length of a unit in microseconds. Zero will do where no marks are keyed; the ramp then has no
  // unit to be limited by.
  uint32_t Unit = 0;
  uint16_t Hz = 600;
};

// Sample 9600. The short tone at the start of a Paris render ends at 0.05 s, so silence separates
// it from the first mark.
constexpr double TextStart = 0.2 * Rate;

// Gives two entries per mark, start then end, so even indexes switch the tone on and odd ones off.
// Positions stay fractional: with a unit of 10526 us, one unit is 505.248 samples, and a mark over
// unit 0 runs from 9600 to 10105.248.
std::vector<double> ParisEdgeSamples(uint32_t unit) {
  std::vector<double> edges;
  for (auto [start, len] : ParisMarks()) {
    edges.push_back(TextStart + double(start) * unit * Rate / 1e6);
    edges.push_back(TextStart + double(start + len) * unit * Rate / 1e6);
  }
  return edges;
}

std::vector<double> Render(const NBandConditions &c, const NWanted &w, size_t total,
                           size_t chunk = 441) {
  NToneRenderer r(Rate);
  // Must precede RampSamples, whose result depends on the shape and edge length in the conditions.
  r.SetConditions(c);
  double ramp = r.RampSamples(w.Unit);
  if (w.Kind != NWanted::Silent) r.ScheduleTone(0, w.Hz, ramp); // starts the oscillator
  if (w.Kind == NWanted::Paris) {
    r.ScheduleTone(0.05 * Rate, 0, ramp);
    std::vector<double> edges = ParisEdgeSamples(w.Unit);
    for (size_t i = 0; i < edges.size(); ++i) r.ScheduleTone(edges[i], i % 2 ? 0 : w.Hz, ramp);
  }
  std::vector<int16_t> out(total);
  // The last piece is cut to what is left: 1000 samples are rendered as 441, 441 and 118.
  for (size_t pos = 0; pos < total; pos += chunk)
    r.Render(out.data() + pos, std::min(chunk, total - pos));
  return {out.begin(), out.end()};
}

// Both renders must have the same length; only the size of a is looked at.
std::vector<double> Minus(const std::vector<double> &a, const std::vector<double> &b) {
  std::vector<double> d(a.size());
  for (size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
  return d;
}

// The range is half open and must not be empty, since its length is the divisor.
double MeanSquare(const std::vector<double> &x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
  return sum / double(to - from);
}

// Half-amplitude crossings of keyed against the same signal left sounding,
// taken where the steady signal is near its peak of the moment (it fades).
std::vector<double> HalfCrossings(const std::vector<double> &keyed,
                                  const std::vector<double> &steady, size_t from) {
  // At 450 Hz, the lowest pitch measured here, half a period is about 53 samples, so a full block
  // still contains a peak.
  constexpr size_t Block = 100;
  std::vector<double> blockPeak(steady.size() / Block + 1);
  for (size_t n = 0; n < steady.size(); ++n)
    blockPeak[n / Block] = std::max(blockPeak[n / Block], std::abs(steady[n]));
  std::vector<double> crossings;
  bool have = false;
  double lastN = 0, lastE = 0;
  for (size_t n = from; n < keyed.size(); ++n) {
    size_t b = n / Block;
    // The neighbouring blocks count too, so the limit does not jump at a block's border or drop in
    // the short last block.
    double peak = std::max({blockPeak[b], b > 0 ? blockPeak[b - 1] : 0.0,
                            b + 1 < blockPeak.size() ? blockPeak[b + 1] : 0.0});
    // Near a zero crossing of the steady signal the quotient below would be meaningless or a
    // division by zero.
    if (std::abs(steady[n]) < peak / 2) continue;
    // Pitch and fading are in both signals and cancel out, leaving the keying alone: about 0 with
    // the key up and 1 with it down.
    double e = keyed[n] / steady[n];
    // A straight line between the two usable samples gives the fraction: 0.4 at sample 100 and 0.6
    // at 104 cross at 102. The first usable sample only sets the state, so a signal already
    // sounding there yields no crossing.
    if (have && (lastE >= 0.5) != (e >= 0.5))
      crossings.push_back(lastN + (0.5 - lastE) / (e - lastE) * (double(n) - lastN));
    have = true;
    lastN = double(n);
    lastE = e;
  }
  return crossings;
}

NBandConditions Everything(NToneShape shape) {
  NBandConditions c;
  c.Shape = shape;
  c.Noise = c.Qsb = c.Qrm = c.Qrn = true;
  c.SnrDb = 3;
  c.QsbSeconds = 3;
  c.QsbDepthDb = 15;
  c.QrnPerMinute = 60;
  c.QrmKeying.Units = 24;
  // Marks of 1, 1, 3, 3 and 1 units, then silence from unit 15 to the end of the 24.
  for (size_t u : {0, 2, 4, 5, 6, 10, 11, 12, 14}) c.QrmKeying.Set(u);
  // A fixed seed makes the noise and crashes repeat from render to render, which the subtraction
  // relies on.
  c.Seed = 77;
  return c;
}

TEST(BandMixer, ConditionsOffRenderTodaysSoundSampleForSample) {
  const NWanted paris{NWanted::Paris, 10526, 700};
  // A tenth of a second after the last edge leaves room for its ramp to finish.
  size_t total = size_t(ParisEdgeSamples(paris.Unit).back()) + Rate / 10;
  // This renderer gets no conditions at all and renders in one call, while Render sets them and
  // works in pieces. Exact equality therefore also shows that the piece size does not change the
  // sound.
  NToneRenderer plain(Rate);
  double ramp = plain.RampSamples(paris.Unit);
  plain.ScheduleTone(0, paris.Hz, ramp);
  plain.ScheduleTone(0.05 * Rate, 0, ramp);
  std::vector<double> edges = ParisEdgeSamples(paris.Unit);
  for (size_t i = 0; i < edges.size(); ++i)
    plain.ScheduleTone(edges[i], i % 2 ? 0 : paris.Hz, ramp);
  std::vector<int16_t> today(total);
  plain.Render(today.data(), total);
  NBandConditions off;
  off.Qrm = true; // a second station with nothing to send sounds nothing either
  for (const NBandConditions &c : {NBandConditions{}, off})
    EXPECT_EQ(Render(c, paris, total), std::vector<double>(today.begin(), today.end()));
}

TEST(BandMixer, EdgesOfTheWantedSignalStayWithinOneSampleWithEveryConditionOn) {
  // The wanted signal is what the output holds beyond the same render with the
  // wanted signal silent: the other sources are the same for a seed.
  for (NToneShape shape : {NToneShape::Square, NToneShape::Sine})
    for (uint32_t unit : {10526u, 48000u, 105263u}) {
      NBandConditions c = Everything(shape);
      std::vector<double> ideal = ParisEdgeSamples(unit);
      size_t total = size_t(ideal.back()) + Rate / 10;
      std::vector<double> rest = Render(c, {NWanted::Silent, unit}, total);
      std::vector<double> keyed = Minus(Render(c, {NWanted::Paris, unit}, total), rest);
      std::vector<double> steady = Minus(Render(c, {NWanted::Steady, unit}, total), rest);
      // Starting at sample 4800 skips the short opening tone, which ends at 2400 and would add a
      // crossing of its own.
      std::vector<double> got = HalfCrossings(keyed, steady, size_t(0.1 * Rate));
      std::string what = "shape " + std::to_string(int(shape)) + ", unit " + std::to_string(unit);
      // Has to stop the test on a mismatch, because the loop indexes got by the size of ideal.
      ASSERT_EQ(got.size(), ideal.size()) << what;
      for (size_t i = 0; i < ideal.size(); ++i) EXPECT_NEAR(got[i], ideal[i], 1.0) << what;
      // And the other sources are really there.
      EXPECT_GT(MeanSquare(rest, 0, rest.size()), 1e4) << what;
    }
}

TEST(BandMixer, NoiseInTheStatedBandIsTheSetRatioBelowTheSignal) {
  struct {
    double Snr;
    uint16_t Hz;
    NToneShape Shape;
  } cases[] = {{-6, 600, NToneShape::Square},
               {0, 450, NToneShape::Sine},
               {10, 800, NToneShape::Square},
               {20, 600, NToneShape::Sine},
               {30, 1200, NToneShape::Square}};
  for (auto t : cases) {
    NBandConditions c;
    c.Noise = true;
    c.SnrDb = t.Snr;
    c.WantedHz = t.Hz;
    c.Shape = t.Shape;
    c.Seed = 5;
    size_t total = 3 * Rate;
    std::vector<double> noise = Render(c, {NWanted::Silent, 0, t.Hz}, total);
    std::vector<double> wanted = Minus(Render(c, {NWanted::Steady, 0, t.Hz}, total), noise);
    // The first tenth of a second is left out, here and for the noise, so that the tone's start
    // does not lower the mean.
    double signal = MeanSquare(wanted, Rate / 10, total);
    std::vector<double> tail(noise.begin() + Rate / 10, noise.end());
    // Only noise inside a band of NoiseBandHz centred on the pitch counts; a signal with 100 times
    // that power is at 20 dB.
    double inBand =
        BandPower(PowerSpectrum(tail), Rate, t.Hz - NoiseBandHz / 2, t.Hz + NoiseBandHz / 2);
    EXPECT_NEAR(10 * std::log10(signal / inBand), t.Snr, 0.5) << "SNR " << t.Snr << " at " << t.Hz;
    // Loud noise makes room: hardly a peak of it is clipped.
    auto clipped =
        std::count_if(noise.begin(), noise.end(), [](double s) { return std::abs(s) >= 32767; });
    // Of 144000 samples at most 14 may be clipped. Clipping would also spoil the subtraction
    // above, as the sum would no longer be signal plus noise.
    EXPECT_LT(double(clipped) / double(total), 1e-4) << "SNR " << t.Snr;
  }
}

// RMS of x over windows of `window` samples.
std::vector<double> Envelope(const std::vector<double> &x, size_t window) {
  std::vector<double> e;
  // An incomplete window at the end is dropped: 1000 samples in windows of 480 give two values.
  for (size_t i = 0; i + window <= x.size(); i += window)
    e.push_back(std::sqrt(MeanSquare(x, i, i + window)));
  return e;
}

TEST(BandMixer, FadingHasTheSetDepthAndPeriod) {
  struct {
    double Seconds, Depth;
  } cases[] = {{2, 6}, {5, 20}, {11, 10}};
  for (auto t : cases) {
    NBandConditions c;
    c.Qsb = true;
    c.QsbSeconds = t.Seconds;
    c.QsbDepthDb = t.Depth;
    // At 2.2 periods each half of the render is 1.1 periods long, so each half contains a deepest
    // point.
    size_t total = size_t(2.2 * t.Seconds * Rate);
    const size_t window = Rate / 100; // 10 ms, six periods of 600 Hz
    std::vector<double> env = Envelope(Render(c, {NWanted::Steady}, total), window);
    env.erase(env.begin()); // the oscillator's start
    auto [lo, hi] = std::minmax_element(env.begin(), env.end());
    // The envelope holds amplitudes, hence the factor 20: a loudest window ten times the faintest
    // means 20 dB.
    EXPECT_NEAR(20 * std::log10(*hi / *lo), t.Depth, 0.05 * t.Depth) << t.Seconds;
    // Period: from the first fade's deepest point to the second's.
    size_t half = env.size() / 2;
    size_t first = size_t(std::min_element(env.begin(), env.begin() + half) - env.begin());
    size_t second = size_t(std::min_element(env.begin() + half, env.end()) - env.begin());
    // From windows to seconds: 200 windows of 480 samples at 48000 are 2 s.
    double period = double(second - first) * window / Rate;
    EXPECT_NEAR(period, t.Seconds, 0.05 * t.Seconds) << t.Seconds;
  }
}

TEST(BandMixer, SecondStationSoundsAtItsPitchSpeedAndLevel) {
  struct {
    uint16_t Hz;
    uint32_t Unit;
    double Level;
  } cases[] = {{900, 60000, -6}, {450, 25000, 3}, {1500, 120000, -20}};
  for (auto t : cases) {
    NBandConditions c;
    c.Qrm = true;
    c.QrmHz = t.Hz;
    c.QrmUnitMicros = t.Unit;
    c.QrmLevelDb = t.Level;
    // "paris " in units; the same station keyed down all the time as reference.
    NBandConditions steady = c;
    // A pattern of one keyed unit repeats without a gap, so the station sounds throughout.
    steady.QrmKeying.Units = 1;
    steady.QrmKeying.Set(0);
    int units = 0;
    for (auto [start, len] : ParisMarks()) {
      for (int u = start; u < start + len; ++u) c.QrmKeying.Set(size_t(u));
      units = start + len;
    }
    // Seven silent units follow the last mark before the pattern starts over.
    c.QrmKeying.Units = uint16_t(units + 7);
    // Ends half a unit into the repeat, so exactly one edge of the second round is heard.
    size_t total = size_t(double(units + 7.5) * t.Unit * Rate / 1e6);
    std::vector<double> keyed = Render(c, {}, total), on = Render(steady, {}, total);
    // Speed: the edges lie on its units.
    std::vector<double> ideal;
    for (auto [start, len] : ParisMarks())
      for (int u : {start, start + len}) ideal.push_back(double(u) * t.Unit * Rate / 1e6);
    // HalfCrossings cannot report that edge, having no earlier sample to compare with.
    ideal.erase(ideal.begin()); // the first mark starts with the stream
    ideal.push_back(double(units + 7) * t.Unit * Rate / 1e6); // sent again
    std::vector<double> got = HalfCrossings(keyed, on, 0);
    ASSERT_EQ(got.size(), ideal.size()) << t.Hz;
    for (size_t i = 0; i < ideal.size(); ++i) EXPECT_NEAR(got[i], ideal[i], 1.0) << t.Hz;
    // Pitch: the strongest bin of the steady station.
    std::vector<double> p = PowerSpectrum(on, true);
    // The bins run from 0 to half the sample rate inclusive, so there is one step fewer than bins.
    double binHz = Rate / 2.0 / double(p.size() - 1);
    double peakHz = double(std::max_element(p.begin(), p.end()) - p.begin()) * binHz;
    EXPECT_NEAR(peakHz, t.Hz, binHz) << t.Hz;
    // Level against a wanted signal of the same shape.
    NBandConditions sine;
    sine.Shape = NToneShape::Sine;
    std::vector<double> wanted = Render(sine, {NWanted::Steady}, total);
    // Uses the station keyed down throughout, as gaps in the keying would lower its mean power.
    double level =
        10 * std::log10(MeanSquare(on, Rate / 10, total) / MeanSquare(wanted, Rate / 10, total));
    EXPECT_NEAR(level, t.Level, 0.1) << t.Hz;
  }
}

TEST(BandMixer, StaticCrashesComeAtTheSetRateAndFadeAway) {
  NBandConditions c;
  c.Qrn = true;
  c.QrnPerMinute = 12;
  c.Seed = 3;
  const size_t minutes = 10, total = minutes * 60 * Rate;
  std::vector<double> out = Render(c, {}, total, 4096);
  // A crash: windows of 5 ms above a floor, after at least 150 ms below it.
  std::vector<double> env = Envelope(out, Rate / 200);
  double peak = *std::max_element(env.begin(), env.end());
  // Starting at 30 lets a crash in the very first window count.
  int crashes = 0, quiet = 30;
  for (double e : env) {
    if (e > peak / 50) {
      // Thirty windows of 5 ms make the 150 ms. A crash that flickers around the floor counts
      // once, and so do two that come closer together than that.
      if (quiet >= 30) ++crashes;
      quiet = 0;
    } else
      ++quiet;
  }
  // 120 expected; a Poisson count stays within four standard deviations.
  EXPECT_GT(crashes, 120 - 44);
  EXPECT_LT(crashes, 120 + 44);
  // Most of the time the band is quiet between them.
  size_t silent = size_t(std::count_if(env.begin(), env.end(), [](double e) { return e < 1; }));
  EXPECT_GT(silent, env.size() / 2);
}

TEST(ToneShape, EdgeWidthIsTheChosenLengthNeverMoreThanAFifthOfAUnit) {
  struct {
    NToneShape Shape;
    uint32_t Edge, Unit;
    // The expected width is a fifth of the unit if that is shorter: 10526 / 5 = 2105.2. Square
    // uses 1000 us whatever Edge says, Sine keeps Edge within 1000 to 10000, and a unit of 0 sets
    // no limit.
    double Micros;
  } cases[] = {
      {NToneShape::Square, 8000, 105263, 1000}, {NToneShape::Square, 8000, 2000, 400},
      {NToneShape::Sine, 5000, 105263, 5000},   {NToneShape::Sine, 5000, 10526, 2105.2},
      {NToneShape::Sine, 500, 105263, 1000},    {NToneShape::Sine, 20000, 200000, 10000},
      {NToneShape::Sine, 7000, 0, 7000},
  };
  for (auto t : cases) {
    NToneRenderer r(Rate);
    NBandConditions c;
    c.Shape = t.Shape;
    c.EdgeMicros = t.Edge;
    r.SetConditions(c);
    EXPECT_NEAR(r.RampSamples(t.Unit), t.Micros * Rate / 1e6, 0.01)
        << int(t.Shape) << " " << t.Edge << " " << t.Unit;
  }
}

TEST(ToneShape, SineIsOneCleanToneAtThePitch) {
  NBandConditions c;
  c.Shape = NToneShape::Sine;
  std::vector<double> p = PowerSpectrum(Render(c, {NWanted::Steady, 0, 750}, Rate * 2), true);
  double all = BandPower(p, Rate, 0, Rate / 2.0);
  EXPECT_GT(BandPower(p, Rate, 740, 760) / all, 0.9999);
  // The square wave has its odd harmonics.
  p = PowerSpectrum(Render({}, {NWanted::Steady, 0, 750}, Rate * 2), true);
  // The third harmonic of 750 Hz lies at 2250 Hz with a third of the amplitude, thus a ninth of
  // the power.
  EXPECT_NEAR(BandPower(p, Rate, 2240, 2260) / BandPower(p, Rate, 740, 760), 1 / 9.0, 0.02);
}

TEST(BandMixer, ToneOutputTakesConditionsUpAtTheNextRequest) {
  NToneOutput output(Rate, 30000);
  NBandConditions c;
  c.Noise = true;
  std::vector<int16_t> buffer(480);
  // With no conditions set and nothing keyed the output is pure zeros, so the samples found later
  // come from the noise.
  output.Fill(buffer.data(), buffer.size(), 0);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](int16_t s) { return s == 0; }));
  ASSERT_TRUE(output.SetConditions(c));
  output.Fill(buffer.data(), buffer.size(), 10000);
  EXPECT_FALSE(std::all_of(buffer.begin(), buffer.end(), [](int16_t s) { return s == 0; }));
  // Noise alone keeps no device open: nothing is keyed.
  EXPECT_TRUE(output.Quiet());
}

} // namespace

#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/platform/paris_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr uint16_t Pitch = 600; // 80 samples per period at 48 kHz

// Ideal edge times in microseconds after the start of the text.
std::vector<double> ParisEdges(uint32_t unitMicros) {
  std::vector<double> edges;
  for (auto [start, len] : ParisMarks()) {
    edges.push_back(double(start) * unitMicros);
    edges.push_back(double(start + len) * unitMicros);
  }
  return edges;
}

// Positions where the keyed stream's envelope passes half amplitude. The
// envelope is the keyed signal divided by the same oscillator left sounding
// (steady), taken where the steady signal is well away from its zero crossings.
std::vector<double> HalfAmplitudeCrossings(const std::vector<int16_t> &keyed,
                                           const std::vector<int16_t> &steady) {
  int peak = 0;
  for (int16_t s : steady) peak = std::max(peak, std::abs(int(s)));
  std::vector<double> crossings;
  bool have = false;
  double lastN = 0, lastE = 0;
  for (size_t n = 0; n < keyed.size() && n < steady.size(); ++n) {
    if (std::abs(int(steady[n])) < peak / 2) continue;
    double e = double(keyed[n]) / steady[n];
    if (have && (lastE >= 0.5) != (e >= 0.5))
      crossings.push_back(lastN + (0.5 - lastE) / (e - lastE) * (double(n) - lastN));
    have = true;
    lastN = double(n);
    lastE = e;
  }
  return crossings;
}

void ExpectWithinOneSample(const std::vector<double> &got, const std::vector<double> &ideal,
                           const std::string &what) {
  ASSERT_EQ(got.size(), ideal.size()) << what;
  for (size_t i = 0; i < ideal.size(); ++i)
    EXPECT_NEAR(got[i], ideal[i], 1.0) << what << ", edge " << i;
}

std::vector<int16_t> RenderInChunks(NToneRenderer &r, size_t total, size_t chunk) {
  std::vector<int16_t> out(total);
  for (size_t pos = 0; pos < total; pos += chunk)
    r.Render(out.data() + pos, std::min(chunk, total - pos));
  return out;
}

const size_t BufferSizes[] = {1, 17, 64, 256, 441, 1000, 4096};
const uint32_t Units[] = {10526, 105263};

// A preamble mark at position 0 starts the oscillator in both the keyed and the
// steady stream at the same sample, so that their carriers are the same.
constexpr double TextStart = 0.2 * Rate;

TEST(ToneRenderer, ParisEdgesLieAtTheirIdealPositionsForEveryBufferSize) {
  for (uint32_t unit : Units) {
    std::vector<double> ideal;
    for (double t : ParisEdges(unit)) ideal.push_back(TextStart + t * Rate / 1e6);
    size_t total = size_t(ideal.back()) + Rate / 10;
    std::vector<int16_t> reference;
    for (size_t chunk : BufferSizes) {
      NToneRenderer keyed(Rate), steady(Rate);
      double ramp = keyed.RampSamples(unit);
      keyed.ScheduleTone(0, Pitch, ramp);
      keyed.ScheduleTone(0.05 * Rate, 0, ramp);
      for (size_t i = 0; i < ideal.size(); ++i)
        keyed.ScheduleTone(ideal[i], i % 2 ? 0 : Pitch, ramp);
      steady.ScheduleTone(0, Pitch, ramp);
      std::vector<int16_t> out = RenderInChunks(keyed, total, chunk);
      std::vector<int16_t> on = RenderInChunks(steady, total, chunk);
      std::vector<double> crossings = HalfAmplitudeCrossings(out, on);
      crossings.erase(crossings.begin()); // the preamble's end
      ExpectWithinOneSample(crossings, ideal,
                            "unit " + std::to_string(unit) + ", buffer " + std::to_string(chunk));
      // The stream does not depend on how it is cut into buffers.
      if (reference.empty()) reference = out;
      EXPECT_EQ(out, reference) << "buffer " << chunk;
    }
  }
}

// Feeds an NToneOutput like a device that asks for `buffer` samples at a time,
// with the program stamping each change at its ideal time and handing it over
// before the device asks for the samples after that time.
struct NDeviceRun {
  size_t Buffer;
  double DeviceRateFactor = 1.0; // device clock against the monotonic clock
  double JitterMicros = 0;
  uint64_t StallAt = 0, StallMicros = 0; // the device stops asking for a while
  uint32_t Corrections = 0;              // of the last run
  double RatePpm = 0; // fitted in the last run; the next run starts with StartPpm
  double StartPpm = 0;
  uint32_t HeardAfter = 0;
  bool KeepsSpacing = true;

  struct NChangeAt {
    uint64_t Stamp;
    uint16_t Hz;
  };
  std::vector<int16_t> Run(const std::vector<NChangeAt> &changes, uint32_t unit, size_t total,
                           uint32_t latency, std::vector<uint64_t> *callbackTimes = nullptr) {
    NToneOutput out(Rate, latency, 0, StartPpm, KeepsSpacing);
    std::vector<int16_t> samples(total);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-JitterMicros, JitterMicros);
    size_t next = 0;
    const uint64_t start = 1000000;
    for (size_t pos = 0; pos < total; pos += Buffer) {
      double t = start + pos * 1e6 / (Rate * DeviceRateFactor) + jitter(random);
      if (StallMicros && t >= StallAt) t += StallMicros;
      auto now = uint64_t(std::max(0.0, t));
      while (next < changes.size() && changes[next].Stamp <= now) {
        out.Change(changes[next].Stamp, changes[next].Hz, unit);
        ++next;
      }
      if (callbackTimes) callbackTimes->push_back(now);
      out.Fill(samples.data() + pos, std::min(Buffer, total - pos), now);
    }
    Corrections = out.Corrections();
    RatePpm = out.RatePpm();
    HeardAfter = out.HeardAfter();
    return samples;
  }
};

// Latency of the last edge: heard at the device's clock against its stamp.
double heardLatencyAtEnd(const std::vector<double> &crossings, const std::vector<double> &edges,
                         uint64_t textStart, double factor) {
  return 1e6 + crossings.back() * 1e6 / (Rate * factor) - double(textStart) - edges.back();
}

std::vector<NDeviceRun::NChangeAt> ParisChanges(uint64_t textStart, uint32_t unit) {
  std::vector<NDeviceRun::NChangeAt> changes = {{1100000, Pitch}, {1150000, 0}};
  std::vector<double> edges = ParisEdges(unit);
  for (size_t i = 0; i < edges.size(); ++i)
    changes.push_back({textStart + uint64_t(edges[i]), uint16_t(i % 2 ? 0 : Pitch)});
  return changes;
}

TEST(ToneOutput, ChangesAreRenderedAtTheirStampPlusTheLatencyForEveryBufferSize) {
  const uint64_t textStart = 1200000;
  for (uint32_t unit : Units) {
    auto changes = ParisChanges(textStart, unit);
    std::vector<double> idealMicros = ParisEdges(unit);
    for (size_t buffer : BufferSizes) {
      NDeviceRun device{buffer};
      const uint32_t latency = ToneLeadMicros(Rate, int(buffer));
      size_t total =
          size_t((textStart - 1000000 + idealMicros.back() + latency) * Rate / 1e6) + Rate / 10;
      auto keyed = device.Run(changes, unit, total, latency);
      auto steady = device.Run({changes[0]}, unit, total, latency);
      // The first request (at 1 s, stream position 0) anchors the stream.
      std::vector<double> ideal;
      for (const auto &c : std::vector(changes.begin() + 2, changes.end()))
        ideal.push_back((double(c.Stamp) - 1000000 + latency) * Rate / 1e6);
      auto crossings = HalfAmplitudeCrossings(keyed, steady);
      crossings.erase(crossings.begin());
      ExpectWithinOneSample(crossings, ideal,
                            "unit " + std::to_string(unit) + ", buffer " + std::to_string(buffer));
    }
  }
}

TEST(ToneOutput, MarksKeepTheirLengthWithJitteryRequestsAndADriftingDeviceClock) {
  const uint64_t textStart = 1200000;
  struct {
    double Factor, Jitter;
  } cases[] = {{1.0, 2000}, {1.0, 6000}, {1.0001, 0}, {0.9999, 1500}};
  for (uint32_t unit : Units) {
    auto changes = ParisChanges(textStart, unit);
    std::vector<double> edges = ParisEdges(unit);
    for (auto c : cases) {
      NDeviceRun device{256, c.Factor, c.Jitter};
      const uint32_t latency = ToneLeadMicros(Rate, 256);
      size_t total = size_t((edges.back() + 400000) * Rate / 1e6);
      auto keyed = device.Run(changes, unit, total, latency);
      auto steady = device.Run({changes[0]}, unit, total, latency);
      auto crossings = HalfAmplitudeCrossings(keyed, steady);
      ASSERT_EQ(crossings.size(), edges.size() + 1);
      // Each element lasts its ideal number of samples at the nominal rate (before
      // the device's rate is fitted) or at the device's (after), to a sample.
      for (size_t i = 2; i < crossings.size(); ++i) {
        const double length = crossings[i] - crossings[i - 1],
                     nominal = (edges[i - 1] - edges[i - 2]) * Rate / 1e6;
        EXPECT_GE(length, std::min(nominal, nominal * c.Factor) - 1.0)
            << "unit " << unit << ", factor " << c.Factor << ", jitter " << c.Jitter << ", edge "
            << i;
        EXPECT_LE(length, std::max(nominal, nominal * c.Factor) + 1.0)
            << "unit " << unit << ", factor " << c.Factor << ", jitter " << c.Jitter << ", edge "
            << i;
      }
    }
  }
}

// Two minutes of "paris" words at 120 characters per minute on a device that
// asks like a sound server (jittery, by up to 3 ms), its clock on the system's
// or off by 100 ppm (a sink at 48,005 Hz) or 1000 ppm. The device's rate is
// fitted and the timeline mapped to its samples at that rate: the latency stays
// put (no step of milliseconds), and every mark and space lasts its ideal time
// at the device's clock to 50 us (on the system's clock: to the sample), from
// the first second where the nominal rate is that close, else once fitted.
TEST(ToneOutput, ADriftingDeviceClockIsFollowedContinuously) {
  const uint32_t unit = 26316;
  const uint64_t textStart = 1200000;
  const int words = 90;
  std::vector<NDeviceRun::NChangeAt> changes = {{1100000, Pitch}, {1150000, 0}};
  std::vector<double> edges; // ideal, microseconds after textStart
  for (int w = 0; w < words; ++w)
    for (double e : ParisEdges(unit)) edges.push_back(e + 50.0 * w * unit);
  for (size_t i = 0; i < edges.size(); ++i)
    changes.push_back({textStart + uint64_t(edges[i]), uint16_t(i % 2 ? 0 : Pitch)});
  // The last case: the device opened again, its rate known from before.
  struct {
    double Factor, StartPpm;
  } cases[] = {{1.0, 0}, {1.0001, 0}, {0.999, 0}, {1.0001, 100}};
  for (auto [factor, startPpm] : cases) {
    const std::string what =
        "factor " + std::to_string(factor) + " from " + std::to_string(startPpm) + " ppm";
    NDeviceRun device{441, factor, 3000};
    device.StartPpm = startPpm;
    const uint32_t lead = ToneLeadMicros(Rate, 441);
    size_t total = size_t((textStart - 1000000 + edges.back() + 500000) * Rate * factor / 1e6);
    auto keyed = device.Run(changes, unit, total, lead);
    EXPECT_NEAR(device.RatePpm, (factor - 1) * 1e6, 5) << what;
    auto steady = device.Run({changes[0]}, unit, total, lead);
    auto crossings = HalfAmplitudeCrossings(keyed, steady);
    crossings.erase(crossings.begin());
    ASSERT_EQ(crossings.size(), edges.size()) << what;
    // Before the rate is fitted the nominal one holds, close enough for 100 ppm.
    const double exactFrom = factor == 0.999 ? 21e6 : 0;
    double firstLatency = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
      // Heard at the device's clock, against the change's stamp.
      double heard = 1e6 + crossings[i] * 1e6 / (Rate * factor);
      double latency = heard - double(textStart) - edges[i];
      if (i == 0) firstLatency = latency;
      EXPECT_NEAR(latency, firstLatency,
                  factor == 0.999 ? 21000
                  : startPpm != 0 ? 500
                                  : 2500)
          << what << ", edge " << i;
      if (i == 0 || edges[i] < exactFrom) continue;
      const double length = (crossings[i] - crossings[i - 1]) * 1e6 / (Rate * factor);
      EXPECT_NEAR(length, edges[i] - edges[i - 1], factor == 1.0 || startPpm != 0 ? 1e6 / Rate : 50)
          << what << ", edge " << i;
    }
    // Once fitted, the latency goes back to where it began, at most 20 ppm
    // faster (from the 20 ms a clock 1000 ppm off drifted: 2 ms in two minutes).
    EXPECT_NEAR(heardLatencyAtEnd(crossings, edges, textStart, factor), firstLatency,
                factor == 0.999 ? 19000 : 2000)
        << what;
  }
}

// A pause in the device's requests during a silence: the next character has
// its latency back (the mapping is taken afresh at the first request after it).
TEST(ToneOutput, AfterTheDeviceStalledInASilenceChangesGetTheirLatencyBack) {
  NDeviceRun device{256};
  device.StallAt = 1500000;
  device.StallMicros = 300000;
  const uint32_t latency = ToneLeadMicros(Rate, 256);
  std::vector<NDeviceRun::NChangeAt> changes = {{1000000, Pitch}, {1100000, 0}, {2000000, Pitch}};
  std::vector<uint64_t> times;
  size_t total = Rate * 2;
  auto keyed = device.Run(changes, 105263, total, latency, &times);
  auto steady = device.Run({changes[0]}, 105263, total, latency);
  auto crossings = HalfAmplitudeCrossings(keyed, steady);
  ASSERT_EQ(crossings.size(), 2u);
  size_t k = std::find_if(times.begin(), times.end(), [](uint64_t t) { return t >= 1800000; }) -
             times.begin();
  double expected = k * 256.0 + (2000000.0 + latency - double(times[k])) * Rate / 1e6;
  EXPECT_NEAR(crossings[1], expected, 1.0);
}

// A device that plays its stream from its first request on (and, after its
// requests paused, from the first one after the pause). The latency the stream
// reports is the one a listener gets, when the first tone comes in time, when
// it opened the device (made before its first request), and when it and its
// end were made while the device's requests paused: the mark sounds late, with
// its whole length, never as nothing.
TEST(ToneOutput, TheReportedLatencyIsHeardAndLateMarksKeepTheirLength) {
  const uint64_t unit = 105263;
  struct {
    const char *Name;
    uint64_t On, StallAt, StallMicros;
  } cases[] = {{"in time", 1200000, 0, 0},
               {"opened by the tone", 960000, 0, 0},
               {"made during a pause of the requests", 1520000, 1500000, 400000},
               {"made before a pause", 1300000, 1400000, 200000}};
  for (auto c : cases) {
    SCOPED_TRACE(c.Name);
    NDeviceRun device{512};
    device.StallAt = c.StallAt;
    device.StallMicros = c.StallMicros;
    const uint32_t lead = ToneLeadMicros(Rate, 512);
    // A dot, a unit's space and a dash (the steady tone starts with the dot).
    std::vector<NDeviceRun::NChangeAt> changes = {
        {c.On, Pitch}, {c.On + unit, 0}, {c.On + 2 * unit, Pitch}, {c.On + 5 * unit, 0}};
    const size_t total = Rate * 3;
    auto keyed = device.Run(changes, unit, total, lead);
    auto steady = device.Run({{changes[0]}}, unit, total, lead);
    auto crossings = HalfAmplitudeCrossings(keyed, steady);
    ASSERT_EQ(crossings.size(), 3u);
    EXPECT_NEAR(crossings[1] - crossings[0], double(unit) * Rate / 1e6, 1.0);
    EXPECT_NEAR(crossings[2] - crossings[1], 3.0 * unit * Rate / 1e6, 1.0);
    // Played from the first request at 1 s, later by the pause after it.
    double played = 1e6 + crossings[0] * 1e6 / Rate;
    if (c.StallMicros && played > double(c.StallAt)) played += double(c.StallMicros);
    EXPECT_NEAR(played - double(c.On + unit), device.HeardAfter, 1e6 / Rate + 1);
    EXPECT_GE(device.HeardAfter, lead);
  }
}

TEST(ToneOutput, AChangeThatComesTooLateSoundsAtOnceButAFirstOneMovesTheMapping) {
  NToneOutput out(Rate, ToneLeadMicros(Rate, 256));
  std::vector<int16_t> buf(256);
  uint64_t now = 1000000;
  auto fill = [&](int times) {
    int peak = 0;
    for (int i = 0; i < times; ++i, now += 5333) {
      out.Fill(buf.data(), buf.size(), now);
      for (int16_t v : buf) peak = std::max(peak, std::abs(int(v)));
    }
    return peak;
  };
  // The device opened late for the first change: after the first requests
  // were measured (50 ms) it sounds a lead later, and so does the one made a
  // unit after it.
  out.Change(now - 100000, Pitch, 10526);
  out.Change(now - 100000 + 10526, 0, 10526);
  EXPECT_EQ(fill(12), 0);
  EXPECT_GT(fill(10), 1000);
  EXPECT_EQ(fill(40), 0) << "the second change is not lost";
  // Later, a change whose time has long been rendered sounds at once.
  out.Change(now - 300000, Pitch, 105263);
  EXPECT_GT(fill(1), 1000);
}

// A sidetone's stream keeps no spacing: a key pressed before the device's first
// request, or while its requests paused, sounds at the first request after it,
// and its release a lead after it was made, so that the latency never grows.
// (A stream that keeps the spacing sounds both later by the delay.)
TEST(ToneOutput, AStreamWithoutSpacingSoundsEveryChangeAsSoonAsItCan) {
  const uint64_t unit = 60000;
  const size_t buffer = 128;
  const uint32_t lead = ToneLeadMicros(Rate, int(buffer), 2000);
  struct {
    const char *Name;
    uint64_t Down, StallAt, StallMicros;
  } cases[] = {{"in time", 1200000, 0, 0},
               {"before the first request", 940000, 0, 0},
               {"during the learning of the first requests", 1010000, 0, 0},
               {"while the requests paused", 1520000, 1500000, 300000}};
  for (auto c : cases) {
    SCOPED_TRACE(c.Name);
    NDeviceRun device{buffer};
    device.KeepsSpacing = false;
    device.StallAt = c.StallAt;
    device.StallMicros = c.StallMicros;
    const uint64_t up = std::max<uint64_t>(c.Down, c.StallAt + c.StallMicros) + unit;
    std::vector<uint64_t> times;
    const size_t total = Rate * 2;
    auto keyed = device.Run({{c.Down, Pitch}, {up, 0}}, unit, total, lead, &times);
    auto steady = device.Run({{c.Down, Pitch}}, unit, total, lead);
    auto crossings = HalfAmplitudeCrossings(keyed, steady);
    ASSERT_EQ(crossings.size(), 1u) << "the release";
    // Sample n plays at the request that asked for it.
    auto playedAt = [&](double n) {
      const size_t k = size_t(n) / buffer;
      return double(times[k]) + (n - double(k * buffer)) * 1e6 / Rate;
    };
    // The press's edge begins half its ramp before the stamp plus the lead, or
    // with the first request after it.
    const size_t sounds = size_t(
        std::find_if(keyed.begin(), keyed.end(), [](int16_t v) { return v != 0; }) - keyed.begin());
    ASSERT_LT(sounds, total);
    const double firstRequest =
        double(*std::find_if(times.begin(), times.end(), [&](uint64_t t) { return t >= c.Down; }));
    const double halfRamp = 500, sample = 1e6 / Rate;
    EXPECT_NEAR(playedAt(double(sounds)), std::max(double(c.Down + lead) - halfRamp, firstRequest),
                10 * sample);
    EXPECT_NEAR(playedAt(crossings[0]) - double(up), lead, 2 * sample);
  }
}

TEST(ToneOutput, IsQuietOnlyWhenNothingSoundsOrWaits) {
  NToneOutput out(Rate, ToneLeadMicros(Rate, 480));
  std::vector<int16_t> buf(480);
  uint64_t now = 1000000;
  auto fill = [&](int times) {
    for (int i = 0; i < times; ++i, now += 10000) out.Fill(buf.data(), buf.size(), now);
  };
  fill(10);
  EXPECT_TRUE(out.Quiet());
  out.Change(now, Pitch, 0);
  EXPECT_FALSE(out.Quiet()) << "a change waits";
  fill(1);
  EXPECT_FALSE(out.Quiet()) << "a change waits for its time";
  fill(10);
  EXPECT_FALSE(out.Quiet()) << "the tone sounds";
  out.Change(now, 0, 0);
  fill(10);
  EXPECT_TRUE(out.Quiet());
}

// Power of frequency hz in the samples (Goertzel, Blackman-Harris window), in dB.
double LevelDb(const std::vector<int16_t> &s, double hz) {
  const double pi = std::numbers::pi;
  double w = 2 * pi * hz / Rate, re = 0, im = 0;
  size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    double x = 2 * pi * double(i) / double(n - 1);
    double win =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    re += s[i] * win * std::cos(w * double(i));
    im += s[i] * win * std::sin(w * double(i));
  }
  return 10 * std::log10(re * re + im * im + 1e-30);
}

TEST(ToneRenderer, SquareWaveIsBandLimitedWithoutAliases) {
  // At 2900 Hz a naive square wave folds its 9th to 17th harmonics back below
  // 22 kHz; a band-limited one has nothing there.
  NToneRenderer r(Rate);
  r.ScheduleTone(0, 2900, r.RampSamples(10526));
  std::vector<int16_t> settle(Rate / 10), s(16384);
  r.Render(settle.data(), settle.size());
  r.Render(s.data(), s.size());
  double fundamental = LevelDb(s, 2900);
  EXPECT_GT(LevelDb(s, 3 * 2900), fundamental - 20) << "a square wave has odd harmonics";
  for (double alias : {1300.0, 4500.0, 10300.0, 16100.0, 21900.0})
    EXPECT_LT(LevelDb(s, alias), fundamental - 80) << alias << " Hz";
}

TEST(ToneRenderer, LevelIsModerateAndPitchesBelow19HzAreSilent) {
  NToneRenderer r(Rate);
  r.ScheduleTone(0, Pitch, 0);
  std::vector<int16_t> s(Rate / 2);
  r.Render(s.data(), s.size());
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 0.2 * 32767);
  EXPECT_LT(peak, 0.5 * 32767);

  NToneRenderer low(Rate);
  low.ScheduleTone(0, 18, 0);
  low.Render(s.data(), s.size());
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; }));
}

TEST(ToneRenderer, EdgesTakeAMillisecondButNeverMoreThanAFifthOfAUnit) {
  NToneRenderer probe(Rate);
  EXPECT_DOUBLE_EQ(probe.RampSamples(105263), 0.001 * Rate);
  EXPECT_DOUBLE_EQ(probe.RampSamples(10526), 0.001 * Rate);
  EXPECT_DOUBLE_EQ(probe.RampSamples(2000), 0.0004 * Rate);
  EXPECT_DOUBLE_EQ(probe.RampSamples(0), 0.001 * Rate);

  // A 2 ms unit: the mark's envelope is 0 before and 1 after its 0.4 ms edges.
  for (uint32_t unit : {2000u, 105263u}) {
    NToneRenderer keyed(Rate), steady(Rate);
    double ramp = keyed.RampSamples(unit), on = 1000, off = on + unit * Rate / 1e6;
    keyed.ScheduleTone(0, Pitch, ramp);
    keyed.ScheduleTone(500, 0, ramp);
    keyed.ScheduleTone(on, Pitch, ramp);
    keyed.ScheduleTone(off, 0, ramp);
    steady.ScheduleTone(0, Pitch, ramp);
    auto a = RenderInChunks(keyed, 8000, 8000), b = RenderInChunks(steady, 8000, 8000);
    for (int n = 700; n < 8000; ++n) {
      if (std::abs(int(b[n])) < 3000) continue;
      double e = double(a[n]) / b[n];
      if (n < on - ramp / 2 || n > off + ramp / 2) {
        EXPECT_EQ(a[n], 0) << n;
      } else if (n > on + ramp / 2 && n < off - ramp / 2) {
        EXPECT_NEAR(e, 1.0, 0.001) << n;
      }
    }
  }
}

TEST(ToneRenderer, ClickIsASharpOneMillisecondPulseThatCutsTheTone) {
  const double clickLen = ClickMicros * Rate / 1e6, ramp = ClickRampMicros * Rate / 1e6;
  const int level = int(ToneLevel * 32767), at = 4800;
  for (bool toneBefore : {false, true}) {
    NToneRenderer r(Rate);
    if (toneBefore) r.ScheduleTone(0, Pitch, r.RampSamples(105263));
    r.ScheduleClick(at);
    std::vector<int16_t> s(Rate / 2);
    r.Render(s.data(), s.size());
    // Flat top at full level between the edges.
    for (int n = int(at + ramp); n < int(at + clickLen - ramp); ++n)
      EXPECT_NEAR(s[n], level, level * 0.02) << n;
    // Silence afterwards: a tone that sounded before is cut.
    for (size_t n = size_t(at + clickLen + ramp) + 1; n < s.size(); ++n) ASSERT_EQ(s[n], 0) << n;
    if (toneBefore) continue;
    // Sharp edges: nothing before the short ramp, full level after it.
    for (int n = 0; n < int(at - ramp / 2); ++n) ASSERT_EQ(s[n], 0) << n;
    EXPECT_NEAR(s[int(at + ramp / 2) + 1], level, level * 0.02);
    EXPECT_NEAR(s[int(at + clickLen - ramp / 2) - 1], level, level * 0.02);
  }
}

} // namespace

// Counts the allocations of each thread, to show that feeding the device takes none.
namespace {
thread_local size_t Allocations = 0;
}
// The replacement pair hands memory from malloc to free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(size_t size) {
  ++Allocations;
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
  std::free(p);
}
void operator delete(void *p, size_t) noexcept {
  std::free(p);
}

namespace {
TEST(ToneOutput, NeitherSendingNorRenderingAllocates) {
  NToneOutput out(Rate, ToneLeadMicros(Rate, 256));
  std::vector<int16_t> buf(256);
  uint64_t now = 1000000;
  out.Fill(buf.data(), buf.size(), now);
  const size_t before = Allocations;
  // Changes of pitch (down to the lowest, with the most harmonics), clicks,
  // and more changes at once than the queue holds.
  const uint16_t pitches[] = {600, 19, 3000, 0, 440};
  for (int round = 0; round < 200; ++round) {
    for (uint16_t hz : pitches) out.Change(now, hz, 10526);
    if (round % 7 == 0) out.Click(now);
    now += 5333;
    out.Fill(buf.data(), buf.size(), now);
  }
  for (int i = 0; i < 2000; ++i) out.Change(now, i % 2 ? 600 : 0, 10526);
  for (int i = 0; i < 100; ++i, now += 5333) out.Fill(buf.data(), buf.size(), now);
  EXPECT_EQ(Allocations, before);
}
} // namespace

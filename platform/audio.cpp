#include "platform/audio.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Highest harmonic rendered: within hearing and clear of the Nyquist frequency,
// so that no pitch aliases.
constexpr double MaxHarmonicHz = 20000;
constexpr double MaxHarmonicOfRate = 0.45;

double RaisedCosine(double x) { // 0 at x <= 0, 1 at x >= 1
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}
} // namespace

NToneRenderer::NToneRenderer(int sampleRate) : Rate(sampleRate) {}

double NToneRenderer::RampSamples(uint32_t unitMicros) const {
  double micros =
      unitMicros == 0 ? ToneRampMicros : std::min<double>(ToneRampMicros, unitMicros / 5.0);
  return micros * Rate / 1e6;
}

void NToneRenderer::ScheduleTone(double at, uint16_t hz, double rampSamples) {
  rampSamples = std::max(0.0, rampSamples);
  NChange c{std::max(at - rampSamples / 2, static_cast<double>(Pos)), rampSamples, hz};
  auto pos = std::upper_bound(Changes.begin(), Changes.end(), c.Start,
                              [](double start, const NChange &e) { return start < e.Start; });
  Changes.insert(pos, c);
}

void NToneRenderer::ScheduleClick(double at) {
  double ramp = ClickRampMicros * Rate / 1e6;
  at = std::max(at, Pos + ramp / 2);
  ScheduleTone(at, 0, ramp);
  Pulses.push_back({at, ClickMicros * Rate / 1e6, ramp});
}

double NToneRenderer::EnvelopeAt(double t) const {
  if (RampLen <= 0) return t >= RampStart ? To : From;
  return From + (To - From) * RaisedCosine((t - RampStart) / RampLen);
}

void NToneRenderer::SetPitch(uint16_t hz) {
  if (hz == Pitch) return;
  Pitch = hz;
  PhaseOrigin = PhaseAt(Pos);
  PhaseIndex = Pos;
  PhaseStep = static_cast<double>(hz) / Rate;
  // Odd harmonics of the square wave up to the limit, with Lanczos factors that
  // keep the truncated series from ringing.
  double limit = std::min(MaxHarmonicHz, MaxHarmonicOfRate * Rate);
  int highest = 0;
  for (int k = 1; k * static_cast<double>(hz) <= limit; k += 2) highest = k;
  Weights.clear();
  double m = highest + 2;
  for (int k = 1; k <= highest; k += 2) {
    double x = std::numbers::pi * k / m;
    Weights.push_back(4 / (std::numbers::pi * k) * std::sin(x) / x);
  }
}

double NToneRenderer::PhaseAt(uint64_t n) const {
  double cycles = PhaseOrigin + static_cast<double>(n - PhaseIndex) * PhaseStep;
  return cycles - std::floor(cycles);
}

double NToneRenderer::Square(double phase) const {
  if (Weights.empty()) return 0;
  // sin((k + 2) x) = 2 cos(2x) sin(k x) - sin((k - 2) x)
  double x = 2 * std::numbers::pi * phase;
  double cur = std::sin(x), prev = -cur, c2 = 2 * std::cos(2 * x);
  double sum = Weights[0] * cur;
  for (size_t i = 1; i < Weights.size(); ++i) {
    double next = c2 * cur - prev;
    prev = cur;
    cur = next;
    sum += Weights[i] * cur;
  }
  return sum;
}

void NToneRenderer::Render(int16_t *out, size_t count) {
  size_t i = 0;
  while (i < count) {
    double n = static_cast<double>(Pos);
    while (!Changes.empty() && Changes.front().Start <= n) {
      const NChange &c = Changes.front();
      From = EnvelopeAt(c.Start);
      RampStart = c.Start;
      RampLen = c.Ramp;
      To = c.Hz >= MinToneHz ? 1 : 0;
      if (c.Hz >= MinToneHz) SetPitch(c.Hz);
      Changes.erase(Changes.begin());
    }
    if (To == 0 && n >= RampStart + RampLen && Pulses.empty()) {
      // Silent up to the next change: nothing to compute.
      size_t silent = count - i;
      if (!Changes.empty())
        silent = std::min(silent, static_cast<size_t>(std::ceil(Changes.front().Start) - n));
      silent = std::max<size_t>(silent, 1);
      std::fill(out + i, out + i + silent, 0);
      i += silent;
      Pos += silent;
      continue;
    }
    double env = EnvelopeAt(n);
    double v = env > 0 ? env * Square(PhaseAt(Pos)) : 0;
    for (const NPulse &p : Pulses)
      v += RaisedCosine((n - p.Start + p.Ramp / 2) / p.Ramp) -
           RaisedCosine((n - p.Start - p.Length + p.Ramp / 2) / p.Ramp);
    std::erase_if(Pulses, [n](const NPulse &p) { return n > p.Start + p.Length + p.Ramp; });
    double s = std::round(v * ToneLevel * 32767);
    out[i++] = static_cast<int16_t>(std::clamp(s, -32768.0, 32767.0));
    ++Pos;
  }
}

// --- the device's stream ----------------------------------------------------

namespace {
// The mapping follows the request times with this time constant, and is taken
// afresh when they are further off than the gap.
constexpr double TrackingSeconds = 20;
constexpr double ResyncSeconds = 0.05;
} // namespace

uint32_t OutputLatencyMicros(int sampleRate, int bufferSamples) {
  constexpr uint32_t MinLatency = 20000, Margin = 15000;
  auto buffer = static_cast<uint32_t>(uint64_t(bufferSamples) * 1000000 / sampleRate);
  return std::max(MinLatency, buffer + Margin);
}

NToneOutput::NToneOutput(int sampleRate, uint32_t latencyMicros, bool followDevice)
    : Renderer(sampleRate), LatencyMicros(latencyMicros), Follow(followDevice) {}

void NToneOutput::Change(uint64_t stamp, uint16_t hz, uint32_t unitMicros) {
  std::lock_guard guard(Lock);
  Pending.push_back({stamp, hz, unitMicros, false});
}

void NToneOutput::Click(uint64_t stamp) {
  std::lock_guard guard(Lock);
  Pending.push_back({stamp, 0, 0, true});
}

double NToneOutput::PositionOf(uint64_t stamp) const {
  return (static_cast<double>(stamp) + LatencyMicros) * Renderer.SampleRate() / 1e6 + Offset;
}

void NToneOutput::Fill(int16_t *out, size_t count, uint64_t now) {
  double rate = Renderer.SampleRate();
  double measured =
      static_cast<double>(Renderer.Position()) - static_cast<double>(now) * rate / 1e6;
  if (!Anchored || (Follow && std::abs(measured - Offset) > ResyncSeconds * rate)) {
    Offset = measured;
    Anchored = true;
  } else if (Follow) {
    Offset += (measured - Offset) * std::min(1.0, count / (TrackingSeconds * rate));
  }
  {
    std::lock_guard guard(Lock);
    Drained.swap(Pending);
  }
  for (const NPending &p : Drained) {
    if (p.Click)
      Renderer.ScheduleClick(PositionOf(p.Stamp));
    else
      Renderer.ScheduleTone(PositionOf(p.Stamp), p.Hz, Renderer.RampSamples(p.Unit));
  }
  Drained.clear();
  Renderer.Render(out, count);
}

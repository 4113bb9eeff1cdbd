#include "platform/bands.h"

#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {
constexpr double Pi = std::numbers::pi;
// The receiver's audio passband the noise and the crashes sound through.
constexpr double PassLowHz = 250, PassHighHz = 3000;
// Edges of the second station's keying, never more than a fifth of its unit.
constexpr double QrmEdgeMicros = 4000;
// Full scale is this many peaks of the wanted signal; the mix keeps its sum
// of the wanted peak, the second station's and four standard deviations of the
// noise (and a crash's level) within it.
constexpr double FullScale = 0.95 / ToneLevel;
constexpr double NoisePeaks = 4;
// Static crashes: onset, decay between these, level up to this many wanted peaks.
constexpr double CrashOnsetMicros = 1000;
constexpr double MinDecayMicros = 10000, MaxDecayMicros = 60000;
constexpr double MaxCrashLevel = 1.5;

double RaisedCosine(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return 0.5 - 0.5 * std::cos(Pi * x);
}

// Power gain of the passband integrated over [fromHz, toHz], per Hz of white
// noise's one-sided density: the share of the noise's power that falls there.
double PassedShare(const NBiquad &high, const NBiquad &low, double fromHz, double toHz,
                   double rate) {
  constexpr int Steps = 400;
  fromHz = std::max(fromHz, 0.0);
  toHz = std::min(toHz, rate / 2);
  if (toHz <= fromHz) return 0;
  double step = (toHz - fromHz) / Steps, sum = 0;
  for (int i = 0; i < Steps; ++i) {
    double f = fromHz + (i + 0.5) * step;
    sum += high.PowerGain(f, rate) * low.PowerGain(f, rate) * step;
  }
  return sum / (rate / 2);
}
} // namespace

double NBiquad::PowerGain(double hz, double rate) const {
  std::complex<double> z1 = std::polar(1.0, -2 * Pi * hz / rate), z2 = z1 * z1;
  return std::norm((B0 + B1 * z1 + B2 * z2) / (1.0 + A1 * z1 + A2 * z2));
}

// Butterworth sections by the bilinear transform.
NBiquad NBiquad::LowPass(double hz, double rate) {
  double w = 2 * Pi * hz / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
  double a0 = 1 + alpha;
  NBiquad f;
  f.B0 = f.B2 = (1 - c) / 2 / a0;
  f.B1 = (1 - c) / a0;
  f.A1 = -2 * c / a0;
  f.A2 = (1 - alpha) / a0;
  return f;
}

NBiquad NBiquad::HighPass(double hz, double rate) {
  double w = 2 * Pi * hz / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
  double a0 = 1 + alpha;
  NBiquad f;
  f.B0 = f.B2 = (1 + c) / 2 / a0;
  f.B1 = -(1 + c) / a0;
  f.A1 = -2 * c / a0;
  f.A2 = (1 - alpha) / a0;
  return f;
}

double NBandMixer::NoiseSigma(const NBandConditions &c, double wantedPower, int rate) {
  NBiquad high = NBiquad::HighPass(PassLowHz, rate), low = NBiquad::LowPass(PassHighHz, rate);
  double share =
      PassedShare(high, low, c.WantedHz - NoiseBandHz / 2, c.WantedHz + NoiseBandHz / 2, rate);
  if (share <= 0) return 0;
  return std::sqrt(wantedPower / std::pow(10.0, c.SnrDb / 10) / share);
}

NBandMixer::NBandMixer(int rate, const NBandConditions &conditions)
    : Rate(rate), C(conditions), High(NBiquad::HighPass(PassLowHz, rate)),
      Low(NBiquad::LowPass(PassHighHz, rate)), State(conditions.Seed * 2 + 1) {
  // The passband's share of white noise, for the level of what comes out of it.
  const double passed = std::sqrt(PassedShare(High, Low, 0, rate / 2.0, rate));
  double sum = 1;
  if (C.Noise) {
    Sigma = NoiseSigma(C, WantedPower(C.Shape, C.WantedHz, rate), rate);
    sum += NoisePeaks * Sigma * passed;
  }
  if (C.Qrm && C.QrmKeying.Units > 0 && C.QrmUnitMicros > 0) {
    QrmAmplitude = std::pow(10.0, C.QrmLevelDb / 20);
    QrmUnit = C.QrmUnitMicros / 1e6 * rate;
    QrmRamp = std::min(QrmEdgeMicros, C.QrmUnitMicros / 5.0) * rate / 1e6;
    sum += QrmAmplitude;
  }
  if (C.Qrn) {
    sum += MaxCrashLevel;
    CrashLevel = 0;
    CrashDecay = 1;
    NextCrash(0);
  }
  Room = std::min(1.0, FullScale / sum);
  // Crash levels are of the passband's output: the white noise behind it is louder.
  CrashScale = passed > 0 ? 1 / passed : 0;
}

double NBandMixer::Uniform() { // in (0, 1), xorshift64*
  State ^= State >> 12;
  State ^= State << 25;
  State ^= State >> 27;
  return (static_cast<double>((State * 2685821657736338717ULL) >> 11) + 0.5) * 0x1p-53;
}

double NBandMixer::Gaussian() { // Box-Muller, both values used
  if (HaveSpare) {
    HaveSpare = false;
    return Spare;
  }
  double r = std::sqrt(-2 * std::log(Uniform())), a = 2 * Pi * Uniform();
  Spare = r * std::sin(a);
  HaveSpare = true;
  return r * std::cos(a);
}

void NBandMixer::NextCrash(uint64_t from) {
  double mean = C.QrnPerMinute > 0 ? 60.0 * Rate / C.QrnPerMinute : 1e18;
  CrashAt = static_cast<double>(from) - std::log(Uniform()) * mean;
  CrashDecay = (MinDecayMicros + (MaxDecayMicros - MinDecayMicros) * Uniform()) * Rate / 1e6;
  CrashLevel = MaxCrashLevel * (0.3 + 0.7 * Uniform());
}

double NBandMixer::WantedGain(uint64_t n) const {
  if (!C.Qsb || C.QsbSeconds <= 0) return Room;
  double x = 0.5 - 0.5 * std::cos(2 * Pi * static_cast<double>(n) / (C.QsbSeconds * Rate));
  return Room * std::pow(10.0, -C.QsbDepthDb * x / 20);
}

double NBandMixer::Keyed(uint64_t n) const {
  const double t = static_cast<double>(n);
  const uint64_t unit = static_cast<uint64_t>(t / QrmUnit);
  const size_t units = C.QrmKeying.Units;
  auto on = [&](uint64_t u) { return C.QrmKeying.At(u % units) ? 1.0 : 0.0; };
  const double into = t - unit * QrmUnit, cur = on(unit);
  // Raised-cosine edges centred on the unit boundaries.
  if (into < QrmRamp / 2 && unit > 0) {
    double prev = on(unit - 1);
    return prev + (cur - prev) * RaisedCosine((into + QrmRamp / 2) / QrmRamp);
  }
  if (into > QrmUnit - QrmRamp / 2) {
    double next = on(unit + 1);
    return cur + (next - cur) * RaisedCosine((into - QrmUnit + QrmRamp / 2) / QrmRamp);
  }
  return cur;
}

double NBandMixer::Next(uint64_t n) {
  double white = 0;
  if (Sigma > 0) white = Sigma * Gaussian();
  if (C.Qrn) {
    const double t = static_cast<double>(n);
    if (t > CrashAt + 8 * CrashDecay) NextCrash(n);
    if (t >= CrashAt) {
      double env = RaisedCosine((t - CrashAt) / (CrashOnsetMicros * Rate / 1e6)) *
                   std::exp(-(t - CrashAt) / CrashDecay);
      white += CrashScale * CrashLevel * env * Gaussian();
    }
  }
  double v = (Sigma > 0 || C.Qrn) ? Low.Step(High.Step(white)) : 0;
  if (QrmAmplitude > 0) {
    double k = Keyed(n);
    if (k > 0) {
      const uint64_t r = static_cast<uint64_t>(Rate);
      double phase = static_cast<double>((n % r) * C.QrmHz % r) / Rate;
      v += QrmAmplitude * k * std::sin(2 * Pi * phase);
    }
  }
  return Room * v;
}

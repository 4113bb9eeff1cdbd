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
// Odd harmonics of the square wave up to the limit, with Lanczos factors that
// keep the truncated series from ringing.
void SquareWeights(uint16_t hz, int rate, std::vector<double> &weights) {
  double limit = std::min(MaxHarmonicHz, MaxHarmonicOfRate * rate);
  int highest = 0;
  for (int k = 1; k * static_cast<double>(hz) <= limit; k += 2) highest = k;
  weights.clear();
  double m = highest + 2;
  for (int k = 1; k <= highest; k += 2) {
    double x = std::numbers::pi * k / m;
    weights.push_back(4 / (std::numbers::pi * k) * std::sin(x) / x);
  }
}
} // namespace

double WantedPower(NToneShape shape, uint16_t hz, int rate) {
  if (shape == NToneShape::Sine) return 0.5;
  std::vector<double> weights;
  SquareWeights(hz, rate, weights);
  double power = 0;
  for (double w : weights) power += w * w / 2;
  return power;
}

NToneRenderer::NToneRenderer(int sampleRate) : Rate(sampleRate) {
  Changes.reserve(MaxScheduled);
  Pulses.reserve(MaxScheduled);
  // Odd harmonics of the lowest pitch that sounds, up to the limit.
  Weights.reserve(static_cast<size_t>(MaxHarmonicHz / MinToneHz) / 2 + 2);
}

bool NToneRenderer::Idle() const {
  return To == 0 && Changes.empty() && Pulses.empty() && static_cast<double>(Pos) >= QuietFrom();
}

double NToneRenderer::RampSamples(uint32_t unitMicros) const {
  const double edge = Shape == NToneShape::Sine ? EdgeMicros : ToneRampMicros;
  double micros = unitMicros == 0 ? edge : std::min<double>(edge, unitMicros / 5.0);
  return micros * Rate / 1e6;
}

void NToneRenderer::SetConditions(const NBandConditions &c) {
  Shape = c.Shape;
  EdgeMicros = std::clamp(c.EdgeMicros, MinEdgeMicros, MaxEdgeMicros);
  if (c.Mixed() || c.Qsb)
    Mixer.emplace(Rate, c);
  else
    Mixer.reset();
}

bool NToneRenderer::ScheduleTone(double at, uint16_t hz, double rampSamples) {
  if (Changes.size() == MaxScheduled) return false;
  rampSamples = std::max(0.0, rampSamples);
  NChange c{std::max(at - rampSamples / 2, static_cast<double>(Pos)), rampSamples, hz};
  auto pos = std::upper_bound(Changes.begin(), Changes.end(), c.Start,
                              [](double start, const NChange &e) { return start < e.Start; });
  Changes.insert(pos, c);
  return true;
}

bool NToneRenderer::ScheduleClick(double at) {
  if (Pulses.size() == MaxScheduled) return false;
  double ramp = ClickRampMicros * Rate / 1e6;
  at = std::max(at, Pos + ramp / 2);
  if (!ScheduleTone(at, 0, ramp)) return false;
  Pulses.push_back({at, ClickMicros * Rate / 1e6, ramp});
  return true;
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
  SquareWeights(hz, Rate, Weights);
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
    if (To == 0 && n >= RampStart + RampLen && Pulses.empty() && !(Mixer && Mixer->Mixes())) {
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
    double v = 0;
    if (env > 0)
      v = env * (Shape == NToneShape::Sine ? std::sin(2 * std::numbers::pi * PhaseAt(Pos))
                                           : Square(PhaseAt(Pos)));
    for (const NPulse &p : Pulses)
      v += RaisedCosine((n - p.Start + p.Ramp / 2) / p.Ramp) -
           RaisedCosine((n - p.Start - p.Length + p.Ramp / 2) / p.Ramp);
    if (Mixer) v = v * Mixer->WantedGain(Pos) + Mixer->Next(Pos);
    std::erase_if(Pulses, [n](const NPulse &p) { return n > p.Start + p.Length + p.Ramp; });
    double s = std::round(v * ToneLevel * 32767);
    out[i++] = static_cast<int16_t>(std::clamp(s, -32768.0, 32767.0));
    ++Pos;
  }
}

// --- the device's stream ----------------------------------------------------

namespace {
// Changes wait this long after the first request of a stream (or until the
// first is due) while the earliest request is measured.
constexpr uint64_t LearnMicros = 50000;
// A request this far off the mapping is a gap: the mapping is taken afresh,
// or, when a character sounds and the pause was shorter than MaxKeptGap,
// moved by the pause.
constexpr double GapSeconds = 0.05;
constexpr double MaxKeptGap = 1.0;
// The device's rate is fitted to the earliest request of each quarter second
// (the one its scheduling delayed least: a sound server's requests lag their
// samples by a few milliseconds that jitter, the earliest of a quarter second
// by some tens of microseconds), from a second after the stream began (a sound
// server's buffer settles in its first one); the fit is used once it spans 2 s
// and its standard error is below 20 ppm (at a null sink: from about 3.5 s).
constexpr uint64_t WindowMicros = 250000;
constexpr uint64_t SettleMicros = 1000000;
constexpr double FitFromSeconds = 2;
constexpr double FitErrorPpm = 20;
// What the mapping drifted from the fitted line before (a clock far off) is
// taken up over this long, never faster than MaxPullPpm (a 500 ms pause: 10 us).
constexpr double PullSeconds = 60;
constexpr double MaxPullPpm = 20;
} // namespace

uint32_t ToneLeadMicros(int sampleRate, int bufferSamples) {
  return ToneLeadMicros(sampleRate, bufferSamples, LateLoopMicros);
}

uint32_t ToneLeadMicros(int sampleRate, int bufferSamples, uint32_t lateMicros) {
  return static_cast<uint32_t>(uint64_t(bufferSamples) * 1000000 / sampleRate) + lateMicros;
}

NToneOutput::NToneOutput(int sampleRate, uint32_t leadMicros, uint32_t heldMicros, double ratePpm,
                         bool keepsSpacing)
    : Renderer(sampleRate), LeadMicros(leadMicros), HeldMicros(heldMicros),
      KeepsSpacing(keepsSpacing), Slope(ratePpm * sampleRate / 1e6) {
  RatePpmValue.store(ratePpm);
}

bool NToneOutput::Change(uint64_t stamp, uint16_t hz, uint32_t unitMicros) {
  return Queue.Push({stamp, hz, unitMicros, false});
}

bool NToneOutput::Click(uint64_t stamp) {
  return Queue.Push({stamp, 0, 0, true});
}

bool NToneOutput::SetConditions(const NBandConditions &conditions) {
  return ConditionQueue.Push(conditions);
}

double NToneOutput::PositionOf(uint64_t stamp) const {
  const double t = static_cast<double>(stamp);
  return (t + LeadMicros) * Renderer.SampleRate() / 1e6 + Ahead + Delay + Moved +
         Slope * (t - SlopeFrom) / 1e6;
}

void NToneOutput::Anchor(double ahead, uint64_t now) {
  if (Anchored) RestartCount.fetch_add(1);
  // The stream's rate, once fitted, carries over a gap: only the offset is new.
  Moved = 0;
  SlopeFrom = static_cast<double>(now);
  Anchored = true;
  Ahead = ahead;
  Delay = 0;
  LearnUntil = now + LearnMicros;
  Learned = false;
  Fit = {};
  FitStart = LearnUntil + SettleMicros;
  WindowEnd = FitStart + WindowMicros;
  WindowAny = false;
}

void NToneOutput::Follow(double ahead, uint64_t now) {
  // How far ahead the device asks, against the mapping's start: a straight line
  // through the earliest request of each window, whose slope is the device's
  // rate less the nominal one.
  if (now < FitStart) return;
  const bool ended = now >= WindowEnd;
  if (ended) {
    WindowEnd = now + WindowMicros - (now - WindowEnd) % WindowMicros;
    if (WindowAny) {
      Fit.N += 1;
      Fit.X += WindowAt;
      Fit.Y += WindowAhead;
      Fit.XX += WindowAt * WindowAt;
      Fit.XY += WindowAt * WindowAhead;
      Fit.YY += WindowAhead * WindowAhead;
    }
  }
  // Kept against Ahead as it is now, which a pause in the requests moves.
  const double y = ahead - Ahead;
  if (ended || !WindowAny || y > WindowAhead) {
    WindowAt = (static_cast<double>(now) - static_cast<double>(FitStart)) / 1e6;
    WindowAhead = y;
    WindowAny = true;
  }
  if (!ended) return;
  const double x = (static_cast<double>(now) - static_cast<double>(FitStart)) / 1e6;
  const double n = Fit.N, sxx = Fit.XX - Fit.X * Fit.X / n, sxy = Fit.XY - Fit.X * Fit.Y / n,
               syy = Fit.YY - Fit.Y * Fit.Y / n;
  if (n < 3 || sxx <= 0 || x < FitFromSeconds) return;
  const double rate = Renderer.SampleRate();
  const double slope = sxy / sxx; // samples per second
  const double residual = std::max(0.0, (syy - slope * sxy) / (n - 2));
  if (std::sqrt(residual / sxx) > FitErrorPpm * rate / 1e6) return;
  // The mapping continues from where it is now, at the fitted rate plus what
  // pulls it onto the fitted line.
  const double t = static_cast<double>(now);
  Moved += Slope * (t - SlopeFrom) / 1e6;
  SlopeFrom = t;
  const double behind = slope * x - Moved;
  const double pull =
      std::clamp(behind / PullSeconds, -MaxPullPpm * rate / 1e6, MaxPullPpm * rate / 1e6);
  Slope = slope + pull;
  RatePpmValue.store(slope / rate * 1e6);
  CorrectionCount.fetch_add(1);
}

void NToneOutput::Fill(int16_t *out, size_t count, uint64_t now) {
  const double rate = Renderer.SampleRate();
  const double ahead =
      static_cast<double>(Renderer.Position()) - static_cast<double>(now) * rate / 1e6;
  const double mapped = Ahead + Moved + Slope * (static_cast<double>(now) - SlopeFrom) / 1e6;
  const double behind = mapped - ahead; // how long the device's requests paused
  const bool keyed = !Renderer.Idle() || WaitingCount > 0 || !Queue.Empty();
  if (KeepsSpacing && Anchored && Learned && keyed && behind > GapSeconds * rate &&
      behind < MaxKeptGap * rate) {
    // A pause in the requests while a character sounds or waits: the stream
    // goes on where it stopped, every change as far after the one before as it
    // was made, all later by the pause.
    RestartCount.fetch_add(1);
    Ahead -= behind;
    Delay += behind;
    HeardAfterMicros.store(HeardAfterMicros.load() + static_cast<uint32_t>(behind * 1e6 / rate));
  } else if (!Anchored || std::abs(behind) > GapSeconds * rate) {
    Anchor(ahead, now);
  } else if (now < LearnUntil)
    Ahead = std::max(Ahead, ahead);
  else
    Follow(ahead, now);

  NBandConditions conditions;
  bool changed = false;
  while (ConditionQueue.Pop(conditions)) changed = true;
  if (changed) Renderer.SetConditions(conditions);

  NPending p;
  while (WaitingCount < Waiting.size() && Queue.Pop(p)) Waiting[WaitingCount++] = p;
  // A change is due when its edge's ramp begins within this buffer.
  auto rampStart = [this](const NPending &c) {
    return PositionOf(c.Stamp) - (c.Click ? 0.0 : Renderer.RampSamples(c.Unit) / 2);
  };
  if (now >= LearnUntil || !KeepsSpacing) {
    if (KeepsSpacing && !Learned && WaitingCount > 0 && Renderer.Idle()) {
      // The stream started (or, after a long gap in the device's requests, went
      // on) too late for the first waiting change: the mapping moves as if the
      // change had been made now, so that it and the ones after it keep their
      // spacing: the character sounds late, never wrong.
      double age = static_cast<double>(now) - static_cast<double>(Waiting[0].Stamp);
      if (rampStart(Waiting[0]) < static_cast<double>(Renderer.Position()) && age > 0 && age < 1e6)
        Delay = age * rate / 1e6;
    }
    if (!Learned && now >= LearnUntil) {
      // A change is heard the lead after its stamp, plus what the device
      // holds, plus the delay of a stream that started too late for it.
      Learned = true;
      HeardAfterMicros.store(static_cast<uint32_t>(LeadMicros + HeldMicros + Delay * 1e6 / rate));
    }
    const double end = static_cast<double>(Renderer.Position() + count);
    size_t due = 0;
    while (due < WaitingCount && rampStart(Waiting[due]) < end) ++due;
    for (size_t i = 0; i < due; ++i) {
      const NPending &c = Waiting[i];
      if (c.Click)
        Renderer.ScheduleClick(PositionOf(c.Stamp));
      else
        Renderer.ScheduleTone(PositionOf(c.Stamp), c.Hz, Renderer.RampSamples(c.Unit));
    }
    std::copy(Waiting.begin() + static_cast<ptrdiff_t>(due),
              Waiting.begin() + static_cast<ptrdiff_t>(WaitingCount), Waiting.begin());
    WaitingCount -= due;
  }
  Renderer.Render(out, count);
  Silent.store(Renderer.Idle() && WaitingCount == 0);
}

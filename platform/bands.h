// Band conditions mixed into the tone stream by the renderer, and the tone's
// shape: what a learner copying real stations hears around the wanted signal.
// Everything here is off by default; NBandConditions{} renders today's sound
// sample for sample.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class NToneShape : uint8_t {
  Square, // the band-limited square wave with edges of about 1 ms
  Sine,   // a sine with raised-cosine edges of EdgeMicros
};

constexpr uint32_t MinEdgeMicros = 1000, MaxEdgeMicros = 10000;
// The bandwidth the signal-to-noise ratio is stated over: that of a CW filter.
constexpr double NoiseBandHz = 500;

// The second station's keying, one bit per unit (1: key down), sent over and
// over.
struct NQrmKeying {
  static constexpr size_t MaxUnits = 4096;
  std::array<uint8_t, MaxUnits / 8> Bits{};
  uint16_t Units = 0;
  bool At(size_t unit) const { return (Bits[unit / 8] >> (unit % 8)) & 1; }
  void Set(size_t unit) { Bits[unit / 8] = static_cast<uint8_t>(Bits[unit / 8] | 1 << (unit % 8)); }
};

struct NBandConditions {
  NToneShape Shape = NToneShape::Square;
  uint32_t EdgeMicros = 5000; // of the sine's edges, never more than a fifth of a unit
  // Pitch of the wanted signal: the noise band is centred on it.
  uint16_t WantedHz = 600;
  // Noise: the wanted signal's power during its marks over the noise's power
  // within NoiseBandHz around WantedHz. The noise sounds through a receiver's
  // audio passband (about 250 to 3000 Hz).
  bool Noise = false;
  double SnrDb = 10;
  // Fading of the wanted signal: its level falls by DepthDb and back once per
  // period (the level in dB follows a raised cosine).
  bool Qsb = false;
  double QsbSeconds = 8, QsbDepthDb = 12;
  // A second station: a sine at its own pitch, unit and level (dB against the
  // wanted signal), with 4 ms edges, keyed by its own text.
  bool Qrm = false;
  uint16_t QrmHz = 900;
  uint32_t QrmUnitMicros = 60000;
  double QrmLevelDb = -6;
  NQrmKeying QrmKeying;
  // Static crashes: bursts of noise with a sharp onset and a decay of tens of
  // milliseconds, PerMinute of them on average at random times.
  bool Qrn = false;
  double QrnPerMinute = 10;
  uint64_t Seed = 1;

  bool Mixed() const { return Noise || Qrm || Qrn; }
};

// A second-order filter section (direct form I).
struct NBiquad {
  double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
  double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
  double Step(double x) {
    double y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
    X2 = X1;
    X1 = x;
    Y2 = Y1;
    Y1 = y;
    return y;
  }
  // Power gain at hz for a stream of rate samples per second.
  double PowerGain(double hz, double rate) const;
  static NBiquad LowPass(double hz, double rate);
  static NBiquad HighPass(double hz, double rate);
};

// The sources beside the wanted signal, rendered sample by sample at stream
// positions: noise, static crashes and the second station, and the fading of
// the wanted signal. Deterministic for a seed, whatever the buffers.
class NBandMixer {
public:
  NBandMixer(int rate, const NBandConditions &conditions);
  // Gain of the wanted signal at stream position n: the fading, and the room
  // made for the other sources so that the sum stays within full scale.
  double WantedGain(uint64_t n) const;
  // The other sources at stream position n (in units of the wanted signal's
  // peak); called once for each sample, in order.
  double Next(uint64_t n);
  // Standard deviation of the noise before the receiver's passband, in units
  // of the wanted signal's peak, for a wanted signal of the given power.
  // Something sounds besides the wanted signal (the fading alone does not).
  bool Mixes() const { return C.Mixed(); }
  static double NoiseSigma(const NBandConditions &c, double wantedPower, int rate);

private:
  double Gaussian();
  double Uniform();
  double Keyed(uint64_t n) const;
  void NextCrash(uint64_t from);

  int Rate;
  NBandConditions C;
  double Room = 1;  // the mix's gain
  double Sigma = 0; // of the white noise
  double QrmAmplitude = 0, QrmUnit = 0, QrmRamp = 0;
  NBiquad High, Low;
  uint64_t State;
  double Spare = 0;
  bool HaveSpare = false;
  // The crash sounding or next due: its onset, decay and level.
  double CrashAt = 0, CrashDecay = 0, CrashLevel = 0, CrashScale = 0;
};

// Mean power of the wanted signal during a steady mark, in units of its peak
// squared: that of the rendered waveform (the square wave's harmonics count).
double WantedPower(NToneShape shape, uint16_t hz, int rate);

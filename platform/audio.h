// The speaker's sound, rendered sample by sample: a band-limited square wave at
// the tone's pitch whose key edges are short raised-cosine ramps centred on the
// ideal transition, so that marks keep their exact length at half amplitude and
// no key clicks are heard. Independent of any audio API: the SDL backend feeds
// its device from NToneOutput, tests feed schedules directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Receives exactly the mono 16-bit samples handed to the audio device, in order,
// from the audio thread (so the receiver must be thread-safe and quick).
using NAudioCapture = std::function<void(const int16_t *samples, size_t count)>;

// Peak level of the tone relative to full scale: moderate.
constexpr double ToneLevel = 0.3;
// Longest key-edge ramp, and the ramp of the hard-edged wrong-key click.
constexpr uint32_t ToneRampMicros = 1000;
constexpr uint32_t ClickRampMicros = 100;

// Renders the tone stream at positions counted in samples since the stream began.
class NToneRenderer {
public:
  explicit NToneRenderer(int sampleRate);
  int SampleRate() const { return Rate; }
  // Samples rendered so far: the position of the next sample.
  uint64_t Position() const { return Pos; }

  // The tone changes to hz at stream position `at` (fractional samples); below
  // MinToneHz it stops. The edge is a raised-cosine ramp of rampSamples centred
  // on `at`. A change whose ramp would begin before the next sample to render
  // is moved there.
  void ScheduleTone(double at, uint16_t hz, double rampSamples);
  // The wrong-key click at `at`: a hard-edged pulse of ClickMicros that also
  // stops the tone.
  void ScheduleClick(double at);
  // The next count samples of the stream.
  void Render(int16_t *out, size_t count);

  // Width of a key edge for units of unitMicros: about 1 ms, never more than a
  // fifth of a unit (0: no unit is running, the full width).
  double RampSamples(uint32_t unitMicros) const;

private:
  struct NChange {
    double Start; // where the ramp begins
    double Ramp;
    uint16_t Hz;
  };
  struct NPulse {
    double Start, Length, Ramp;
  };
  double EnvelopeAt(double t) const;
  void SetPitch(uint16_t hz);
  double PhaseAt(uint64_t n) const;
  double Square(double phase) const;

  int Rate;
  uint64_t Pos = 0;
  std::vector<NChange> Changes; // sorted by Start
  std::vector<NPulse> Pulses;
  // Envelope: raised-cosine ramp from From to To over [RampStart, RampStart + RampLen].
  double From = 0, To = 0, RampStart = 0, RampLen = 0;
  // Oscillator: free-running, its phase (in cycles) a function of the sample
  // index since the last change of pitch, so that skipping silent stretches
  // and cutting the stream into buffers of any size give the same samples.
  uint16_t Pitch = 0;
  uint64_t PhaseIndex = 0;
  double PhaseOrigin = 0, PhaseStep = 0;
  std::vector<double> Weights; // of the odd harmonics 1, 3, 5, ...
};

// Latency that leaves room for one device buffer of bufferSamples and a late loop
// pass: at least 20 ms.
uint32_t OutputLatencyMicros(int sampleRate, int bufferSamples);

// The tone stream of the audio device, fed with tone changes stamped with
// monotonic microseconds: each change is rendered at its exact sample position
// `latency` after its stamp. The mapping of microseconds to stream positions is
// taken from the times of the device's requests for samples and follows the
// device clock slowly, so that request jitter does not move single edges; after a
// gap (an underrun, a suspended device) it is taken afresh.
// A device without a clock of its own (one that only writes or drops samples)
// is not followed: the stream keeps the nominal rate from its first request, so
// that it holds the program's timeline exactly; such a device must not ask for
// samples faster than they would play, or changes come too late.
// Change and Click are called by the program's thread, Fill by the audio thread.
class NToneOutput {
public:
  NToneOutput(int sampleRate, uint32_t latencyMicros, bool followDevice = true);
  int SampleRate() const { return Renderer.SampleRate(); }
  uint32_t Latency() const { return LatencyMicros; }

  // The tone changes to hz (0: off) at `stamp`; unitMicros sets the edge width.
  void Change(uint64_t stamp, uint16_t hz, uint32_t unitMicros);
  void Click(uint64_t stamp);
  // The device asks at `now` for the next count samples.
  void Fill(int16_t *out, size_t count, uint64_t now);

  // Stream position at which a change stamped `stamp` is rendered (audio thread).
  double PositionOf(uint64_t stamp) const;

private:
  struct NPending {
    uint64_t Stamp;
    uint16_t Hz;
    uint32_t Unit;
    bool Click;
  };
  NToneRenderer Renderer;
  uint32_t LatencyMicros;
  std::mutex Lock;
  std::vector<NPending> Pending; // guarded by Lock
  std::vector<NPending> Drained; // audio thread: reuses its capacity, no allocation
  bool Follow;
  bool Anchored = false;
  double Offset = 0; // stream position of stamp 0, before the latency
};

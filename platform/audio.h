// The speaker's sound, rendered sample by sample: a band-limited square wave at
// the tone's pitch whose key edges are short raised-cosine ramps centred on the
// ideal transition, so that marks keep their exact length at half amplitude and
// no key clicks are heard. Independent of any audio API: the SDL backend feeds
// its device from NToneOutput, tests feed schedules directly.
#pragma once

#include "platform/bands.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Receives exactly the mono 16-bit samples handed to the audio device, in order,
// from the audio thread (so the receiver must be thread-safe and quick).
using NAudioCapture = std::function<void(const int16_t *samples, size_t count)>;

// The sound output a platform hands out (NPlatform::Audio): what tests,
// benchmarks and the program may ask of the device behind the tone changes.
// It stands for the keyer's stream, the one output today. A second stream (a
// quick sidetone for sending practice) would be a second object of this kind
// with a device of its own; sounds mixed into the keyed tone (band noise, a
// second station, another tone shape) belong to the renderer, as further
// sources summed in NToneRenderer::Render; neither changes this interface.
class NAudioOutput {
public:
  virtual ~NAudioOutput() = default;
  // Sample rate of the stream, 0 when there never was a device.
  virtual int SampleRate() const = 0;
  // Microseconds after which a tone change made now is heard, as the open
  // stream measured it: the lead over the device's requests plus what the
  // device holds, and, for a stream that a tone opened, the delay that opening
  // it took (so ask once the change was made).
  virtual uint32_t Latency() const = 0;
  // The device is open: it is closed after a silence and opened by a tone.
  virtual bool DeviceOpen() const = 0;
  // Receives the samples handed to the device (an empty function removes it).
  virtual void SetCapture(NAudioCapture capture) = 0;
  // Times the mapping of the streams so far took up a fitted device rate, and
  // was taken afresh after a gap in the device's requests; the last fitted
  // rate against the nominal one.
  struct NMappingMoves {
    uint32_t Corrections = 0, Restarts = 0;
    double RatePpm = 0;
  };
  virtual NMappingMoves MappingMoves() const = 0;
};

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
  // is moved there. Room is kept for MaxScheduled changes and clicks not yet
  // rendered (so that scheduling allocates nothing); beyond that they are
  // dropped and the call returns false.
  bool ScheduleTone(double at, uint16_t hz, double rampSamples);
  // The wrong-key click at `at`: a hard-edged pulse of ClickMicros that also
  // stops the tone.
  bool ScheduleClick(double at);
  static constexpr size_t MaxScheduled = 256;
  // Nothing sounds and nothing is scheduled; silent from stream position QuietFrom.
  bool Idle() const;
  double QuietFrom() const { return RampStart + RampLen; }
  // The next count samples of the stream.
  void Render(int16_t *out, size_t count);

  // Width of a key edge for units of unitMicros: about 1 ms for the square
  // wave, the chosen edge for the sine, never more than a fifth of a unit (0:
  // no unit is running, the full width).
  double RampSamples(uint32_t unitMicros) const;
  // The tone's shape and the sources mixed in from the next sample on; the
  // noise and the fading count their time from the stream's start.
  void SetConditions(const NBandConditions &conditions);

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
  NToneShape Shape = NToneShape::Square;
  uint32_t EdgeMicros = ToneRampMicros;
  std::optional<NBandMixer> Mixer; // while any condition is on
};

// An audio device that has sounded nothing for this long (while no unit
// interval runs) is closed, so that a sound server carries nothing; the next
// tone opens it again.
constexpr uint64_t IdleCloseMicros = 1500000;

// A queue of fixed capacity between one producing and one consuming thread:
// neither side locks or allocates. Push fails when the queue is full.
template <typename T, size_t Capacity> class NSpscQueue {
public:
  bool Push(const T &item) {
    size_t tail = Tail.load(std::memory_order_relaxed);
    if (tail - Head.load(std::memory_order_acquire) == Capacity) return false;
    Items[tail % Capacity] = item;
    Tail.store(tail + 1, std::memory_order_release);
    return true;
  }
  bool Pop(T &item) {
    size_t head = Head.load(std::memory_order_relaxed);
    if (head == Tail.load(std::memory_order_acquire)) return false;
    item = Items[head % Capacity];
    Head.store(head + 1, std::memory_order_release);
    return true;
  }
  bool Empty() const {
    return Head.load(std::memory_order_acquire) == Tail.load(std::memory_order_acquire);
  }

private:
  std::array<T, Capacity> Items{};
  std::atomic<size_t> Head{0}, Tail{0};
};

// Lead of the stream over the device's requests for a device that asks for
// bufferSamples at a time: one buffer (all of which the device takes at once)
// plus the time the program's loop may be late with a tone change (lateMicros;
// without it, LateLoopMicros).
uint32_t ToneLeadMicros(int sampleRate, int bufferSamples);
uint32_t ToneLeadMicros(int sampleRate, int bufferSamples, uint32_t lateMicros);

// The tone stream of an audio device, fed with tone changes stamped with
// monotonic microseconds: each change is rendered at the stream position of its
// stamp plus a fixed lead, on a mapping of microseconds to stream positions
// taken from the times of the device's requests for samples.
//
// The device asks for samples ahead of playing them, and how far ahead jitters
// with its scheduling (by several milliseconds on a sound server; a new stream
// starts with a burst of requests that fills the server's buffer). The mapping
// puts the stream `lead` ahead of the earliest request the device made in its
// first 50 ms (changes wait until then), so that a change made up to `lead`
// late is still rendered in time. From then on it follows the device's clock
// continuously: the device's rate is fitted to its requests (a straight line
// through how far ahead its earliest requests ask) and the timeline is mapped
// to its samples at that rate, so that a clock 100 ppm off changes an element
// by 100 ppm of its length, never by a step. Until the fit is sure (3 s of
// requests or more, an error below 20 ppm) the rate the stream was given is
// used (the nominal one, exact for a device on the system's clock). After a gap in the requests (a
// stalled server, a suspended machine) while a character sounds or waits, the stream goes on where
// it stopped, all later by the gap, so that its marks and spaces keep their lengths; in a silence,
// or after a gap of a second or more, the mapping is taken afresh.
//
// Change and Click are called by the program's thread, Fill by the audio
// thread; they share only a lock-free queue and atomics, and Fill allocates
// nothing.
class NToneOutput {
public:
  // heldMicros: how long the device holds a buffer it asked for before it
  // plays it; ratePpm: the device's rate against the nominal one as far as
  // known (a device opened again: what its last stream fitted). A stream that
  // keeps no spacing (a sidetone) sounds every change as soon as it can
  // instead: changes are taken up from the stream's first request on, one too
  // late for its place sounds at the next sample, and after a gap in the
  // device's requests the mapping is taken afresh, so that its latency never
  // grows.
  NToneOutput(int sampleRate, uint32_t leadMicros, uint32_t heldMicros = 0, double ratePpm = 0,
              bool keepsSpacing = true);
  int SampleRate() const { return Renderer.SampleRate(); }
  uint32_t Lead() const { return LeadMicros; }

  // The tone changes to hz (0: off) at `stamp`; unitMicros sets the edge width.
  // False when the queue is full (the change is lost).
  bool Change(uint64_t stamp, uint16_t hz, uint32_t unitMicros);
  bool Click(uint64_t stamp);
  // The tone's shape and the band conditions from the device's next request on
  // (false when too many wait to be taken up).
  bool SetConditions(const NBandConditions &conditions);
  // The device asks at `now` for the next count samples.
  void Fill(int16_t *out, size_t count, uint64_t now);

  // Nothing sounds and no change waits to be rendered (any thread).
  bool Quiet() const { return Silent.load() && Queue.Empty(); }
  // Microseconds from a change's stamp to when the device plays it, once the
  // stream's first requests were measured (0 before): the lead, what the
  // device holds, the delay of a stream that opened too late for its first
  // change and the pauses of the device's requests it kept the spacing over.
  uint32_t HeardAfter() const { return HeardAfterMicros.load(); }
  // Times the fitted rate was taken up, times the mapping was taken afresh
  // after a gap, and the device's rate against the nominal one (ppm).
  uint32_t Corrections() const { return CorrectionCount.load(); }
  uint32_t Restarts() const { return RestartCount.load(); }
  double RatePpm() const { return RatePpmValue.load(); }

private:
  struct NPending {
    uint64_t Stamp;
    uint16_t Hz;
    uint32_t Unit;
    bool Click;
  };
  double PositionOf(uint64_t stamp) const;
  void Anchor(double ahead, uint64_t now);
  void Follow(double ahead, uint64_t now);

  NToneRenderer Renderer;
  uint32_t LeadMicros, HeldMicros;
  bool KeepsSpacing;
  NSpscQueue<NPending, 1024> Queue;
  NSpscQueue<NBandConditions, 4> ConditionQueue;
  // Audio thread only: changes taken from the queue that are not yet due.
  std::array<NPending, 1024> Waiting{};
  size_t WaitingCount = 0;
  bool Anchored = false;
  uint64_t LearnUntil = 0; // changes wait while the first requests are measured
  bool Learned = false;    // the first requests have been measured
  double Ahead = 0;        // ... and the earliest one: the mapping's start
  double Delay = 0;        // samples the stream was moved by for a first change too late
  // The mapping's drift from the nominal rate: Moved samples at SlopeFrom
  // (microseconds), Slope samples per second from then on.
  double Moved = 0, SlopeFrom = 0, Slope = 0;
  // Sums of the least-squares line through how far ahead the device asks
  // (samples, against Ahead) over seconds since FitStart, at the earliest
  // request of each window; the window's one so far.
  struct NFitSums {
    double N = 0, X = 0, Y = 0, XX = 0, XY = 0, YY = 0;
  } Fit;
  uint64_t FitStart = 0, WindowEnd = 0;
  double WindowAt = 0, WindowAhead = 0;
  bool WindowAny = false;
  std::atomic<bool> Silent{true};
  std::atomic<uint32_t> HeardAfterMicros{0};
  std::atomic<uint32_t> CorrectionCount{0}, RestartCount{0};
  std::atomic<double> RatePpmValue{0};
};

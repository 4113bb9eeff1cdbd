// A mono 16-bit stream on PipeWire's own interface. Played, it is a sound that
// must follow the learner's key: it asks the graph for a small quantum, and its
// buffers are filled in PipeWire's processing thread itself, with no hop
// through a client thread. Recorded (a sink's monitor), each buffer comes with
// the graph's own account of when its samples played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct NPipeWireRequest {
  int Rate;
  int Quantum; // samples a cycle asked of the graph
  std::string App, Name;
  std::string Monitored; // recorded: the sink whose monitor is recorded; else played
};

class NPipeWireStream {
public:
  // Called in the processing thread for the cycle's count samples: to fill
  // them, or recorded. playedNanos: by the graph's account, when the first of
  // them plays (played) or played (recorded) at the sink, in nanoseconds of
  // the monotonic clock; 0 before the graph told.
  using NSamples = std::function<void(int16_t *samples, size_t count, int64_t playedNanos)>;

  // Opens a stream and waits until it runs. Null where no PipeWire server with
  // an audio sink is reachable (a PulseAudio desktop, or PipeWire running for
  // video only) or the stream does not start.
  static std::unique_ptr<NPipeWireStream> Open(const NPipeWireRequest &request, NSamples samples);
  ~NPipeWireStream();
  NPipeWireStream(const NPipeWireStream &) = delete;
  NPipeWireStream &operator=(const NPipeWireStream &) = delete;

  // The server went away or the stream failed.
  bool Failed() const;
  // Samples the graph asked for at its last cycle (its quantum).
  uint32_t CycleSamples() const;
  // How long the graph said a sample written at its last cycle waits before
  // the sink plays it (microseconds; 0 before the first cycle).
  uint32_t DelayMicros() const;
  // Cycles that came late (the graph went on without the stream meanwhile).
  uint32_t Stalls() const;

  struct NImpl;

private:
  explicit NPipeWireStream(std::unique_ptr<NImpl> impl);
  std::unique_ptr<NImpl> Impl;
};

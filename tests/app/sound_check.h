// Measuring the keying as a listener gets it: a private PulseAudio server with a
// null sink whose monitor is recorded, the envelope of the recorded tone timed
// at half amplitude, and the speed page's "Test" ("vvv" with the default pause)
// compared with its ideal marks and spaces. Used by the sound test and by the
// sound benchmark.
#pragma once

#include "platform/pipewire_stream.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class NMainDesktop;

struct NEdges {
  std::vector<double> Rise, Fall; // seconds into the recording, at half amplitude
};

// Envelope of the tone at hz: quadrature demodulation low-passed by three moving
// averages over whole periods of the tone. The filter is linear and symmetric, so
// a key edge shaped symmetrically about its ideal time crosses half of the full
// amplitude exactly there.
NEdges FindEdges(const std::vector<int16_t> &samples, int rate, int hz);

struct NKeying {
  bool Ok = false;                                  // as many marks as the text has
  size_t Marks = 0;                                 // found
  std::string Decoded;                              // the marks and spaces read as Morse code
  double WorstMarkMicros = 0, WorstSpaceMicros = 0; // against the ideal lengths
  double ScalePpm = 0; // fitted time scale of the edges against the ideal, minus 1
  double Worst() const {
    return WorstMarkMicros > WorstSpaceMicros ? WorstMarkMicros : WorstSpaceMicros;
  }
};

// The edges of "vvv" with the default pause of 10 (11 silent units between the
// characters) against their ideal lengths at units of unitMicros.
NKeying MeasureVvv(const NEdges &edges, uint32_t unitMicros);

// Runs the speed page's "Test" at tempo on the desktop, to its end (or for units unit
// ticks: three characters of "vvv" at the default pause by default) and then
// holdTicks clock ticks more with the window open; whether the sound device was
// open at the end.
bool SoundSpeedTest(NMainDesktop &desktop, int16_t tempo, uint32_t units = 1 + 60 + 8,
                    uint32_t holdTicks = 0);

class NPulseServer;
// When the sink played sample n of the recording, on one line through the
// whole recording at the sink's own rate, below which no sample reached it:
// steadier than NPulseServer::PlayedAt, whose estimate of each second alone
// jumps by up to 20 ms where the recording reaches the monitor late for a while
// (as through PipeWire's PulseAudio layer).
struct NPlayedLine {
  double Origin = 0, Period = 0; // steady microseconds of sample 0; per sample
  double At(double n) const { return Origin + n * Period; }
};
// The line from the samples recorded from sample `from` on.
NPlayedLine PlayedLine(const NPulseServer &server, size_t from);

// Microseconds of the monotonic clock (std::chrono::steady_clock), as PlayedAt
// gives them.
double SteadyMicros();

// The sound server a test runs against: PulseAudio, or PipeWire with its
// session manager and its PulseAudio layer (on a session bus of its own).
enum class NServerKind { PulseAudio, PipeWire };

// A sound server of its own in a fresh directory, speaking the PulseAudio
// protocol, with a null sink that runs on the system clock; it ends with the
// object.
class NPulseServer {
public:
  // Asked of the sink by the monitor's recorder: the null sink's longest block.
  static constexpr int RecorderLatencyMillis = 10;
  NPulseServer() = default;
  ~NPulseServer();
  NPulseServer(const NPulseServer &) = delete;
  NPulseServer &operator=(const NPulseServer &) = delete;

  // Starts the server and the recording of the sink's monitor (mono, 48 kHz),
  // which also keeps the sink's latency low; false with the reason when the
  // server cannot start.
  bool Start(std::string &why, NServerKind kind = NServerKind::PulseAudio);
  // The server's address, for PULSE_SERVER.
  std::string Address() const;
  // Its runtime directory (for PIPEWIRE_RUNTIME_DIR with PipeWire).
  const std::string &RuntimeDir() const { return Dir; }
  // Samples recorded so far, and those recorded from sample `from` on.
  size_t Recorded() const;
  std::vector<int16_t> RecordedSince(size_t from) const;
  // When the sink played recorded sample n (fractional: between samples), in
  // microseconds of the monotonic clock (std::chrono::steady_clock), by the
  // server's own account of its sink, from when the samples around it reached
  // the recording (watched every 250 us), with PipeWire by the graph's account
  // of the buffer that held it; 0 before anything was recorded.
  double PlayedAt(double n) const;
  // The null sink's block: as long as the least latency asked of it (by the
  // recorder, or a stream asking less), as the server tells it when asked (so
  // ask with the streams measured still open; asked again after a second).
  double SinkBlockMicros() const;
  // How much faster than the monotonic clock the sink plays, in ppm, from the
  // arrivals of the whole recording so far (a long one: tens of seconds).
  double SinkRatePpm() const;
  // Ends the recording: with nothing playing the server then idles.
  void StopRecording();
  // Ends the server (as if it crashed or was shut down).
  void StopServer();
  // Underruns of playback streams the server logged so far (not counting the
  // end of a stream that was closed), with PipeWire also its graph's xruns.
  size_t Underruns() const;
  // PipeWire: cycles the monitor's recording came late (0 elsewhere).
  uint32_t RecorderStalls() const { return Monitor ? Monitor->Stalls() : 0; }
  // CPU seconds the server's processes used so far.
  double CpuSeconds() const;

private:
  bool StartPipeWire(std::string &why);
  bool WaitForSocket(const std::string &path, const char *program, std::string &why);

  NServerKind Kind = NServerKind::PulseAudio;
  std::string Dir;
  // The watch of the recording's growth, for PlayedAt.
  void Watch();
  std::thread Watcher;
  std::atomic<bool> Watching{false};
  struct NArrival {
    double Micros;        // when the recording had grown ...
    size_t Before, After; // ... from Before to After samples
  };
  mutable double Block = 0, BlockAsked = -1e18; // SinkBlockMicros, and when it was asked
  mutable std::mutex ArrivalLock;
  std::vector<NArrival> Arrivals;
  // PipeWire: the monitor recorded on its own interface, each buffer placed by
  // the graph's account of when it played (in place of the recorder's arrivals).
  std::unique_ptr<NPipeWireStream> Monitor;
  mutable std::mutex MonitorLock;
  std::vector<int16_t> MonitorSamples;
  pid_t Server = 0, Recorder = 0;
  std::vector<pid_t> Helpers; // PipeWire: session bus, daemon, session manager
};

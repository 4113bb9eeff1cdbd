// The SDL2 backend's audio device: the default output, fed with the tone stream
// (NToneOutput) from SDL's audio thread. The device is open only while it is
// needed: after a silence of IdleCloseMicros (with no unit interval started) it
// is closed, so that a sound server carries nothing, and the next tone opens it
// again. A device that is missing or fails leaves the program running silently.
#pragma once

#include "platform/audio.h"
#include "platform/pipewire_stream.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

// What a stream asks of its device, and how it is opened.
struct NStreamRequest {
  int BufferSamples;        // samples the device asks for at a time
  int PulseLatencyMillis;   // held ahead of playing by a PulseAudio server (or PipeWire's
                            // pulse layer); 0: what the program as a whole asks (Open)
  int PulseHeldPercent;     // of that, what the server holds as measured at a sink,
  uint32_t PulseHeldMicros; // and what it holds beyond that share
  uint32_t LateMicros;      // how late the program's loop may be with a change
  bool OpenedBySilence;     // an off change opens a closed device too (a warm-up)
  bool KeepsSpacing;        // late changes keep their spacing (NToneOutput)
  bool WaitsForRate;        // stays open until a stream of the run fitted the device's rate
  int PipeWireQuantum;      // samples a cycle asked of a PipeWire server on its own
                            // interface; 0: SDL's device on any server
};
// The keyer's stream: exact timing, with room for a busy loop.
extern const NStreamRequest KeyerStream;
// The sidetone of the learner's key: as quick as the device plays without
// running dry. Its first change opens it (Open is not needed).
extern const NStreamRequest SidetoneStream;

class NSdlAudio final : public NAudioOutput {
public:
  // Stamps and the device's request times are microseconds since `start`.
  explicit NSdlAudio(std::chrono::steady_clock::time_point start,
                     const NStreamRequest &request = KeyerStream)
      : Start(start), Request(request) {}
  ~NSdlAudio() override;
  NSdlAudio(const NSdlAudio &) = delete;
  NSdlAudio &operator=(const NSdlAudio &) = delete;

  // Names the stream for the mixer and opens the default device, so that a
  // missing one is known at start.
  void Open();
  // Closes the device (before SDL shuts down).
  void Close();
  // The tone changes to hz (0: off) at `stamp`; unitMicros sets the edge width.
  // A tone or click opens a closed device (an off change too, where the stream's
  // request says so).
  void Change(uint64_t stamp, uint16_t hz, uint32_t unitMicros);
  void Click(uint64_t stamp);
  // The tone's shape and the band conditions, for this stream and the next.
  void SetConditions(const NBandConditions &conditions);
  // Called by the program's loop: notices a failed device and closes an idle
  // one (not while keying: while unit intervals run).
  void Poll(bool keying);
  // No sound output: no device could be opened, or the open one failed.
  bool Missing() const { return NoOutput; }

  int SampleRate() const override { return Rate; }
  uint32_t Latency() const override;
  bool DeviceOpen() const override { return Device != 0 || Native; }
  void SetCapture(NAudioCapture capture) override;
  NMappingMoves MappingMoves() const override;

private:
  static void SDLCALL Callback(void *self, Uint8 *stream, int len);
  uint64_t Micros() const;
  bool Reopen();
  bool OpenDevice();
  bool OpenPipeWire();
  // The tone stream for a device that asks bufferSamples at a time and holds
  // heldMicros before it plays what it asked for.
  void StartOutput(int rate, int bufferSamples, uint32_t heldMicros);
  uint32_t Beyond() const;

  std::chrono::steady_clock::time_point Start;
  NStreamRequest Request;
  SDL_AudioDeviceID Device = 0;
  std::unique_ptr<NPipeWireStream> Native; // in place of Device on a PipeWire desktop
  std::unique_ptr<NToneOutput> Output;
  NBandConditions Conditions;
  NAudioCapture Capture;  // changed with the device locked
  bool Clockless = false; // a driver without a device clock, paced by the callback
  uint64_t PaceStart = 0, Delivered = 0;
  int Rate = 0;
  uint32_t LatencyMicros = 0; // expected of a stream not yet measured
  uint32_t LastHeard = 0;     // measured by the last stream closed
  bool NoOutput = false;
  uint64_t LastChange = 0; // program time of the last tone change sent
  uint64_t OpenedAt = 0;   // program time the device was opened
  uint64_t RetryAt = 0;    // a failed device is tried again from then on
  NMappingMoves Closed;    // of the streams closed
};

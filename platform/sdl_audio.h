// The SDL2 backend's audio device: opens the default output and feeds it the
// tone stream (NToneOutput) from SDL's audio thread.
#pragma once

#include "platform/audio.h"

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class NSdlAudio {
public:
  // Stamps and the device's request times are microseconds since `start`.
  explicit NSdlAudio(std::chrono::steady_clock::time_point start) : Start(start) {}
  ~NSdlAudio() { Close(); }
  NSdlAudio(const NSdlAudio &) = delete;
  NSdlAudio &operator=(const NSdlAudio &) = delete;

  // Opens the default device; without one the tone stays silent.
  void Open();
  // Closes the device (before SDL shuts down); the tone is silent afterwards.
  void Close();
  // The tone changes to hz (0: off) at `stamp`; unitMicros sets the edge width.
  void Change(uint64_t stamp, uint16_t hz, uint32_t unitMicros);
  void Click(uint64_t stamp);
  void SetCapture(NAudioCapture capture);
  // Sample rate of the stream, 0 when silent, and the latency after which a
  // tone change is heard.
  int SampleRate() const { return Output ? Output->SampleRate() : 0; }
  uint32_t Latency() const { return Output ? Output->Latency() : 0; }

private:
  static void SDLCALL Callback(void *self, Uint8 *stream, int len);
  uint64_t Micros() const;

  std::chrono::steady_clock::time_point Start;
  SDL_AudioDeviceID Device = 0;
  std::unique_ptr<NToneOutput> Output;
  NAudioCapture Capture;  // changed with the device locked
  bool Clockless = false; // a driver without a device clock, paced by the callback
  uint64_t PaceStart = 0, Delivered = 0;
};

#include "platform/sdl_audio.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace {
// Asked of the device: about 5 ms (SDL's default buffer is far too long).
constexpr int WantedRate = 48000;
constexpr int WantedBufferSamples = 256;
} // namespace

void NSdlAudio::Close() {
  if (Device) SDL_CloseAudioDevice(Device);
  Device = 0;
  Output.reset();
}

void NSdlAudio::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want = {}, have = {};
  want.freq = WantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = WantedBufferSamples;
  want.callback = Callback;
  want.userdata = this;
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (!Device) return;
  // SDL's dummy and disk drivers play nothing and ask for samples a little
  // faster than they would play: the callback paces them to the monotonic
  // clock, and the stream keeps the nominal rate.
  const char *driver = SDL_GetCurrentAudioDriver();
  Clockless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
  Output = std::make_unique<NToneOutput>(have.freq, OutputLatencyMicros(have.freq, have.samples),
                                         !Clockless);
  SDL_PauseAudioDevice(Device, 0);
}

uint64_t NSdlAudio::Micros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               Start)
      .count();
}

void SDLCALL NSdlAudio::Callback(void *self, Uint8 *stream, int len) {
  auto *a = static_cast<NSdlAudio *>(self);
  auto *samples = reinterpret_cast<int16_t *>(stream);
  size_t count = static_cast<size_t>(len) / sizeof(int16_t);
  uint64_t now = a->Micros();
  if (a->Clockless) {
    if (a->Delivered == 0) a->PaceStart = now;
    uint64_t due = a->PaceStart + a->Delivered * 1000000 / a->Output->SampleRate();
    if (due > now) std::this_thread::sleep_for(std::chrono::microseconds(due - now));
    now = std::max(now, due);
    a->Delivered += count;
  }
  a->Output->Fill(samples, count, now);
  if (a->Capture) a->Capture(samples, count);
}

void NSdlAudio::Change(uint64_t stamp, uint16_t hz, uint32_t unitMicros) {
  if (Output) Output->Change(stamp, hz, unitMicros);
}

void NSdlAudio::Click(uint64_t stamp) {
  if (Output) Output->Click(stamp);
}

void NSdlAudio::SetCapture(NAudioCapture capture) {
  if (Device) SDL_LockAudioDevice(Device);
  Capture = std::move(capture);
  if (Device) SDL_UnlockAudioDevice(Device);
}

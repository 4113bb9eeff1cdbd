#include "platform/sdl_audio.h"

#include "platform/pipewire_stream.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

// The keyer asks for buffers of about 11 ms. A PulseAudio server (or PipeWire's
// pulse layer) is asked to hold 40 ms ahead of playing, which it holds without
// running dry on a busy machine (5 ms and even 21 ms run dry there now and then).
// Asked to hold T it plays a buffer three quarters of T and about 5 ms after
// asking for it: 34.6 ms for the 40 ms asked, a stream open from the start and
// one a tone opened alike, every stream within 0.3 ms of it (measured at a null
// sink against the server's own account of when its sink plays); T of 20 to
// 80 ms within 3.5 ms of the rule.
const NStreamRequest KeyerStream = {512, 0, 75, 5000, LateLoopMicros, false, true, true, 0};
// The sidetone: buffers of under 3 ms, 20 ms asked of a PulseAudio server (with
// 15 ms it ran dry 7 times in 10 minutes of keying on a busy machine, with 20 ms
// once), which holds what the keyer's rule gives: a change was heard 18.2 to
// 24.9 ms after it at a null sink (lead included), one stream to the next, and
// 24.7 ms is reported. On a PipeWire desktop a graph cycle of the same 128
// samples, heard 7.3 ms after the change as reported. A key's change is taken up
// at the device's next request for samples.
const NStreamRequest SidetoneStream = {128, 20, 75, 5000, 2000, true, false, false, 128};

namespace {
constexpr int WantedRate = 48000;
constexpr const char *PulseLatencyMillis = "40";
// A device that failed or could not be opened is tried again after this long,
// at the next tone.
constexpr uint64_t RetryMicros = 5000000;
// A stream that waits for the device's rate is closed after a silence only this
// long after it opened (its fit is then within some ppm of the device's rate).
constexpr uint64_t RateWaitMicros = 8000000;
} // namespace

void NSdlAudio::Open() {
  // What the mixer shows for the stream (instead of "SDL Application").
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zirpel");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, PlatformTexts.SoundStream.c_str());
  // Read by the PulseAudio client library when SDL connects (a user's own
  // setting is kept).
  setenv("PULSE_LATENCY_MSEC", PulseLatencyMillis, 0);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !OpenDevice()) {
    NoOutput = true;
    RetryAt = Micros() + RetryMicros;
  }
}

NSdlAudio::~NSdlAudio() {
  Close();
}

bool NSdlAudio::OpenDevice() {
  Close();
  if (OpenPipeWire()) return true;
  SDL_AudioSpec want = {}, have = {};
  want.freq = WantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = static_cast<Uint16>(Request.BufferSamples);
  want.callback = Callback;
  want.userdata = this;
  // The PulseAudio client library reads PULSE_LATENCY_MSEC as the stream
  // connects, within the open: a stream that asks its own sets it for its open
  // only.
  const char *common = getenv("PULSE_LATENCY_MSEC");
  const std::string kept = common ? common : "";
  const std::string millis =
      Request.PulseLatencyMillis ? std::to_string(Request.PulseLatencyMillis) : kept;
  if (Request.PulseLatencyMillis) setenv("PULSE_LATENCY_MSEC", millis.c_str(), 1);
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (Request.PulseLatencyMillis) {
    if (common)
      setenv("PULSE_LATENCY_MSEC", kept.c_str(), 1);
    else
      unsetenv("PULSE_LATENCY_MSEC");
  }
  if (!Device) return false;
  // SDL's dummy and disk drivers play nothing and ask for samples a little
  // faster than they would play: the callback paces them to the monotonic
  // clock.
  const char *driver = SDL_GetCurrentAudioDriver();
  Clockless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0);
  // Before it plays a buffer it asked for the device holds one buffer; a
  // PulseAudio server (or PipeWire's pulse layer) the share of what it was
  // asked to hold and the time beyond it that were measured.
  uint32_t held = static_cast<uint32_t>(uint64_t(have.samples) * 1000000 / have.freq);
  if (driver && std::strcmp(driver, "pulseaudio") == 0)
    held = std::max<uint32_t>(held, 10 * Request.PulseHeldPercent * std::atoi(millis.c_str()) +
                                        Request.PulseHeldMicros);
  StartOutput(have.freq, have.samples, held);
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

void NSdlAudio::StartOutput(int rate, int bufferSamples, uint32_t heldMicros) {
  Rate = rate;
  Delivered = 0;
  // A device opened again starts at the rate its last stream fitted, so that
  // its first seconds follow its clock too.
  Output =
      std::make_unique<NToneOutput>(Rate, ToneLeadMicros(Rate, bufferSamples, Request.LateMicros),
                                    heldMicros, Closed.RatePpm, Request.KeepsSpacing);
  Output->SetConditions(Conditions);
  LatencyMicros = Output->Lead() + heldMicros;
  NoOutput = false;
  OpenedAt = Micros();
}

// On a PipeWire desktop the stream plays on PipeWire's own interface where the
// request asks it, its buffers filled in the graph's own thread: through the
// PulseAudio layer it is heard about 35 ms later, and SDL's PipeWire driver
// broke a sidetone's marks now and then (38 of 2,156 in ten minutes). Only where
// SDL reached a desktop sound server (not a dummy or disk driver a test chose),
// and not where the user sent the sound to a PulseAudio server of their choice.
bool NSdlAudio::OpenPipeWire() {
  const char *driver = SDL_GetCurrentAudioDriver();
  if (!Request.PipeWireQuantum || !driver) return false;
  const bool pulse = std::strcmp(driver, "pulseaudio") == 0;
  if (!(pulse && !getenv("PULSE_SERVER")) && std::strcmp(driver, "pipewire") != 0) return false;
  Clockless = false;
  // The stream's first cycle may come before the open returns. The graph plays
  // a cycle's samples over the next cycle.
  StartOutput(WantedRate, Request.PipeWireQuantum,
              static_cast<uint32_t>(uint64_t(Request.PipeWireQuantum) * 1000000 / WantedRate));
  Native = NPipeWireStream::Open(
      {Rate, Request.PipeWireQuantum, "Zirpel", PlatformTexts.SoundStream, ""},
      [this](int16_t *samples, size_t count, int64_t) {
        Callback(this, reinterpret_cast<Uint8 *>(samples), int(count * sizeof(int16_t)));
      });
  if (!Native) Output.reset();
  return Native != nullptr;
}

void NSdlAudio::Close() {
  if (Device) SDL_CloseAudioDevice(Device);
  Device = 0;
  if (Output) {
    Closed.Corrections += Output->Corrections();
    Closed.Restarts += Output->Restarts();
    Closed.RatePpm = Output->RatePpm();
    if (Output->HeardAfter() != 0) LastHeard = Output->HeardAfter() + Beyond();
  }
  Native.reset();
  Output.reset();
}

NAudioOutput::NMappingMoves NSdlAudio::MappingMoves() const {
  NMappingMoves m = Closed;
  if (Output) {
    m.Corrections += Output->Corrections();
    m.Restarts += Output->Restarts();
    m.RatePpm = Output->RatePpm();
  }
  return m;
}

// What PipeWire says its sink holds beyond the graph's cycle: a device's own
// buffer (none at a null sink).
uint32_t NSdlAudio::Beyond() const {
  return Native ? Native->DelayMicros() : 0;
}

// What the open stream measured; before it has, or with the device closed, what
// the last stream measured, else what the device was asked to hold.
uint32_t NSdlAudio::Latency() const {
  if (Output && Output->HeardAfter() != 0) return Output->HeardAfter() + Beyond();
  return LastHeard != 0 ? LastHeard : LatencyMicros;
}

bool NSdlAudio::Reopen() {
  if (Device || Native) return true;
  if (NoOutput && Micros() < RetryAt) return false;
  if (OpenDevice()) return true;
  NoOutput = true;
  RetryAt = Micros() + RetryMicros;
  return false;
}

void NSdlAudio::Poll(bool keying) {
  if (!Device && !Native) return;
  if (Native ? Native->Failed() : SDL_GetAudioDeviceStatus(Device) == SDL_AUDIO_STOPPED) {
    // The device failed (a server that went away, a device unplugged).
    Close();
    NoOutput = true;
    RetryAt = Micros() + RetryMicros;
    return;
  }
  // Until a stream of the run has fitted the device's rate, the keyer's stays
  // open through a silence for RateWaitMicros, so that the streams opened later
  // begin at the device's rate instead of the nominal one.
  const bool fitting =
      Request.WaitsForRate && Closed.Corrections == 0 && Micros() - OpenedAt < RateWaitMicros;
  if (!keying && !fitting && Micros() - LastChange >= IdleCloseMicros && Output->Quiet()) Close();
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
  LastChange = Micros();
  // Silence needs no device, unless it readies one.
  if (hz == 0 && !Device && !Request.OpenedBySilence) return;
  if (Reopen()) Output->Change(stamp, hz, unitMicros);
}

void NSdlAudio::Click(uint64_t stamp) {
  LastChange = Micros();
  if (Reopen()) Output->Click(stamp);
}

void NSdlAudio::SetCapture(NAudioCapture capture) {
  // PipeWire's thread cannot be held: its stream is closed and opened again with
  // the capture in place.
  if (Native) Close();
  if (Device) SDL_LockAudioDevice(Device);
  Capture = std::move(capture);
  if (Device) SDL_UnlockAudioDevice(Device);
}

void NSdlAudio::SetConditions(const NBandConditions &conditions) {
  Conditions = conditions;
  if (Output) Output->SetConditions(conditions);
}

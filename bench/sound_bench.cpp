// The keying through a real sound server: a private PulseAudio daemon (or
// PipeWire, see main) with a null sink, its monitor recorded, the speed page's "Test" ("vvv",
// default pause) at 30, 120 and 300 characters per minute over several runs, on an otherwise idle
// machine and with every core kept busy. Prints per speed the worst deviation of any mark or space
// from its ideal length (at time scale 1), the fitted time scale of the edges, runs that did not
// decode and the server's underruns; then the CPU use of the program and of the server while the
// program idles, with the device kept open and after it closed.
//
// Video: the X display when DISPLAY is set (an idle program in a real window),
// SDL's dummy driver otherwise.
#include "app/desktop.h"
#include "app/startup.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "platform/sdl_platform.h"
#include "tests/app/sound_check.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int Runs = 4;

double ProgramCpuSeconds() {
  rusage u = {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Every core busy: one spinning thread per core at normal priority.
class NLoad {
public:
  explicit NLoad(bool on) {
    if (!on) return;
    for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i)
      Threads.emplace_back([this] {
        unsigned long n = 0;
        while (!Stop.load(std::memory_order_relaxed)) n = n * 3 + 1;
        Sink.fetch_add(n);
      });
  }
  ~NLoad() {
    Stop = true;
    for (std::thread &t : Threads) t.join();
  }

private:
  std::atomic<bool> Stop{false};
  std::atomic<unsigned long> Sink{0};
  std::vector<std::thread> Threads;
};

// Idle passes of a modal loop for `seconds`; CPU of the program and the server
// in percent of one core.
void MeasureIdle(NPlatform &p, NPulseServer &server, double seconds, double &program,
                 double &sound) {
  double cpu = ProgramCpuSeconds(), serverCpu = server.CpuSeconds();
  uint64_t start = p.NowMicros();
  while (p.NowMicros() - start < uint64_t(seconds * 1e6)) {
    int16_t x, y;
    uint8_t b;
    p.MouseState(x, y, b);
    if (p.PollKey() == 0) p.IdleWait();
  }
  program = (ProgramCpuSeconds() - cpu) / seconds * 100;
  sound = (server.CpuSeconds() - serverCpu) / seconds * 100;
}

} // namespace

// Argument: "pulseaudio" (the default), "pipewire-pulse" (PipeWire through its
// PulseAudio layer, SDL's pulseaudio driver) or "pipewire" (PipeWire through
// SDL's own PipeWire driver).
int main(int argc, char **argv) {
  std::string choice = argc > 1 ? argv[1] : "pulseaudio";
  if (choice != "pulseaudio" && choice != "pipewire-pulse" && choice != "pipewire") {
    std::printf("usage: sound_bench [pulseaudio|pipewire-pulse|pipewire]\n");
    return 2;
  }
  bool pipewire = choice != "pulseaudio";
  NPulseServer server;
  std::string why;
  if (!server.Start(why, pipewire ? NServerKind::PipeWire : NServerKind::PulseAudio)) {
    std::printf("sound_bench: no %s server: %s\n", pipewire ? "PipeWire" : "PulseAudio",
                why.c_str());
    return 1;
  }
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  if (pipewire) setenv("XDG_RUNTIME_DIR", server.RuntimeDir().c_str(), 1); // as on a desktop
  setenv("SDL_AUDIODRIVER", choice == "pipewire" ? "pipewire" : "pulseaudio", 1);
  if (!getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  std::unique_ptr<NPlatform> platform = CreateSdlPlatform();
  if (!platform || platform->NoSoundOutput()) {
    std::printf("sound_bench: no SDL platform with sound\n");
    return 1;
  }
  Platform = platform.get();
  StartModules();
  StartGraphics();
  StartMouse();
  auto desktop = std::make_unique<NMainDesktop>();
  PaintTree(desktop.get());
  platform->Present();
  // What the program hands to the device, measured beside what the sink plays.
  std::mutex lock;
  std::vector<int16_t> handed;
  platform->Audio()->SetCapture([&](const int16_t *samples, size_t count) {
    std::lock_guard guard(lock);
    handed.insert(handed.end(), samples, samples + count);
  });

  const char *through = choice == "pulseaudio"       ? "PulseAudio"
                        : choice == "pipewire-pulse" ? "PipeWire's PulseAudio layer"
                                                     : "SDL's PipeWire driver";
  std::printf("\"Test\" (scale \"%s\", pause %d) through %s (null sink, monitor "
              "recorded), %d runs per speed;\noutput latency %.1f ms\n",
              TestText.c_str(), CharPause, through, Runs, platform->Audio()->Latency() / 1000.0);
  for (bool busy : {false, true}) {
    NLoad load(busy);
    std::printf("%s:\n", busy ? "every core busy" : "machine otherwise idle");
    for (int16_t tempo : {30, 120, 300}) {
      double worst = 0, worstHanded = 0, scaleMin = 1e9, scaleMax = -1e9;
      int failed = 0;
      size_t underruns = 0;
      const NAudioOutput::NMappingMoves movesBefore = platform->Audio()->MappingMoves();
      for (int run = 0; run < Runs; ++run) {
        size_t from = server.Recorded(), before = server.Underruns();
        {
          std::lock_guard guard(lock);
          handed.clear();
        }
        SoundSpeedTest(*desktop, tempo);
        std::this_thread::sleep_for(
            std::chrono::microseconds(platform->Audio()->Latency() + 200000));
        underruns += server.Underruns() - before;
        NKeying k = MeasureVvv(FindEdges(server.RecordedSince(from), 48000, TonePitch), UnitMicros);
        if (!k.Ok || k.Decoded != "vvv") {
          std::printf("    run %d: read as \"%s\"\n", run + 1, k.Decoded.c_str());
          ++failed;
          continue;
        }
        worst = std::max(worst, k.Worst());
        std::vector<int16_t> copy;
        {
          std::lock_guard guard(lock); // held briefly: the audio thread waits for it
          copy.swap(handed);
        }
        NKeying h =
            MeasureVvv(FindEdges(copy, platform->Audio()->SampleRate(), TonePitch), UnitMicros);
        worstHanded = std::max(worstHanded, h.Ok ? h.Worst() : 1e9);
        scaleMin = std::min(scaleMin, k.ScalePpm);
        scaleMax = std::max(scaleMax, k.ScalePpm);
      }
      const NAudioOutput::NMappingMoves movesAfter = platform->Audio()->MappingMoves();
      std::printf("  %3d characters per minute (unit %6u us): worst error %6.1f us (%.1f us on "
                  "the samples handed to the device), time scale %+.1f to %+.1f ppm, %d of %d "
                  "runs not decoded, %zu underruns, device rate fitted %u times (%+.1f ppm), "
                  "taken afresh %u times\n",
                  tempo, UnitMicros, worst, worstHanded, scaleMin, scaleMax, failed, Runs,
                  underruns, movesAfter.Corrections - movesBefore.Corrections, movesAfter.RatePpm,
                  movesAfter.Restarts - movesBefore.Restarts);
    }
  }

  // The device closes after a silence; the next sending opens it again.
  {
    double program, sound;
    MeasureIdle(*platform, server, 2, program, sound);
    bool closed = !platform->Audio()->DeviceOpen();
    size_t from = server.Recorded(), before = server.Underruns();
    SoundSpeedTest(*desktop, 120);
    std::this_thread::sleep_for(std::chrono::microseconds(platform->Audio()->Latency() + 200000));
    NKeying k = MeasureVvv(FindEdges(server.RecordedSince(from), 48000, TonePitch), UnitMicros);
    std::printf("after a silence the device was %s; sent again at 120: read as \"%s\", worst "
                "error %.1f us, %zu underruns\n",
                closed ? "closed" : "still open", k.Decoded.c_str(), k.Ok ? k.Worst() : 0.0,
                server.Underruns() - before);
  }

  // Idle: first with the device held open by a running unit interval (a stream
  // carrying silence), then after it closed.
  double program, sound;
  server.StopRecording();
  volatile uint8_t flag = 0;
  platform->StartInterval(60000000, &flag);
  MeasureIdle(*platform, server, 10, program, sound);
  std::printf("idle, stream open:   program %.2f %% CPU, sound server %.2f %% CPU\n", program,
              sound);
  platform->CancelInterval();
  MeasureIdle(*platform, server, 2, program, sound); // the device closes
  MeasureIdle(*platform, server, 10, program, sound);
  std::printf("idle, device closed: program %.2f %% CPU, sound server %.2f %% CPU (device %s)\n",
              program, sound, platform->Audio()->DeviceOpen() ? "still open" : "closed");

  platform->Audio()->SetCapture({});
  desktop.reset();
  StopMouse();
  StopGraphics();
  Platform = nullptr;
  return 0;
}

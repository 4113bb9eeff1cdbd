// The keying through a real sound server: a private PulseAudio daemon (or
// PipeWire, see main) with a null sink, its monitor recorded, the speed page's "Test" ("vvv",
// default pause) at 30, 120 and 300 characters per minute over several runs, on an otherwise idle
// machine and with every core kept busy. Prints per speed the worst deviation of any mark or space
// from its ideal length (at time scale 1), the fitted time scale of the edges, runs that did not
// decode and the server's underruns; then the CPU use of the program and of the server while the
// program idles, with the device kept open and after it closed. With "latency", how long
// after its change each tone end is heard against the latency the program charges.
//
// Video: the X display when DISPLAY is set (an idle program in a real window),
// SDL's dummy driver otherwise.
#include "app/desktop.h"
#include "app/startup.h"
#include "engine/bandsettings.h"
#include "engine/keyer.h"
#include "engine/morsewindow.h"
#include "engine/settings.h"
#include "gui/inputline.h"
#include "platform/sdl_platform.h"
#include "tests/app/sound_check.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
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

// A window that sends a text through the text source of the keyer, with an
// input line whose blinking cursor reads the clock while it is drawn (as the
// text practice's answer line does); the loop ends when the text is sent.
class NLongSending : public NMorseWindow {
public:
  explicit NLongSending(const std::string &text)
      : NMorseWindow(MakeRect(10, 10, 310, 100), "Lang"), Text(text) {
    auto *line = new NInputLine(MakeRect(10, 30, 280, 45), 80, &Typed, true, 0);
    Insert(line);
    SetSendText(Text.c_str());
  }
  void HandleEvent(uint16_t kind, uint16_t data) override {
    if (kind != evMorseTick) return NMorseWindow::HandleEvent(kind, data);
    TextTick();
    if (*SendText == 0 && KeyBit == KeyIdle && IdleUnits > 20) State |= sfEndModal;
  }

private:
  std::string Text, Typed;
};

// Every mark and space of a long recording, at the sink's own rate (ppm off
// 48 kHz), against the nearest whole number of units: the worst deviation, how many lie off by more
// than 50 us, and how many by more than a millisecond (a stall). The recording is measured in
// pieces of 10 s that overlap by 1 s, so that memory stays small.
void MeasureLong(const std::vector<int16_t> &recording, uint32_t unit, double sinkPpm) {
  const size_t piece = 480000, overlap = 48000;
  std::vector<double> rise, fall; // seconds
  for (size_t from = 0; from < recording.size(); from += piece - overlap) {
    const size_t to = std::min(recording.size(), from + piece);
    std::vector<int16_t> part(recording.begin() + ptrdiff_t(from),
                              recording.begin() + ptrdiff_t(to));
    NEdges e = FindEdges(part, 48000, TonePitch);
    const double start = double(from) / 48000, lo = from == 0 ? 0 : start + 0.5,
                 hi = to == recording.size() ? 1e18 : start + double(piece - overlap) / 48000 + 0.5;
    for (double t : e.Rise)
      if (start + t >= lo && start + t < hi) rise.push_back(start + t);
    for (double t : e.Fall)
      if (start + t >= lo && start + t < hi) fall.push_back(start + t);
    if (to == recording.size()) break;
  }
  std::vector<double> edges; // alternating rise, fall
  size_t f = 0;
  for (double r : rise) {
    while (f < fall.size() && fall[f] <= r) ++f;
    if (f == fall.size()) break;
    edges.push_back(r);
    edges.push_back(fall[f]);
  }
  double worst = 0, worstAt = 0, worstLength = 0, lastOff50 = 0;
  size_t off50 = 0, stalls = 0, elements = 0;
  for (size_t i = 1; i < edges.size(); ++i) {
    const double length = (edges[i] - edges[i - 1]) * 1e6 / (1 + sinkPpm / 1e6);
    if (length > 30.0 * unit) continue; // a gap between characters longer than any pause
    const double error = std::fabs(length - std::round(length / unit) * unit);
    ++elements;
    if (error > worst) worst = error, worstAt = edges[i], worstLength = length;
    if (error > 50) ++off50, lastOff50 = edges[i];
    if (error > 1000) ++stalls;
  }
  std::printf("  %zu marks, %zu marks and spaces measured: worst %.1f us off a whole number of "
              "units (%.0f ms long, at %.1f s), %zu off by more than 50 us (the last at %.1f s), "
              "%zu by more than 1 ms\n",
              edges.size() / 2, elements, worst, worstLength / 1e3, worstAt, off50, lastOff50,
              stalls);
}

// Takes down what main set up for the desktop.
void EndDesktop(NPlatform &platform, std::unique_ptr<NMainDesktop> &desktop) {
  platform.Audio()->SetCapture({});
  desktop.reset();
  StopMouse();
  StopGraphics();
  Platform = nullptr;
}

// A text of `count` characters in words of 2 to 7 letters.
std::string LongText(size_t count) {
  std::mt19937 random(5);
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  std::string text;
  while (text.size() < count) {
    const int length = std::uniform_int_distribution<int>(2, 7)(random);
    for (int i = 0; i < length; ++i)
      text += letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(random)];
    text += ' ';
  }
  return text;
}

// How long after its stamp each tone change is heard at the sink, against the
// latency the program charges for it. Each run starts a platform (its device
// opened at start), sounds tones 50 ms long 350 ms apart, lets the device
// close, and sounds them again (the first tone opens the device). Half of the
// runs with every core busy. Prints every run and the errors' spread by kind.
void MeasureLatency(NPulseServer &server, int runs) {
  struct NKind {
    const char *Name;
    std::vector<double> Errors = {};
  } kinds[3] = {{"open at start"}, {"opened by the tone"}, {"opened by an earlier tone"}};
  constexpr int Tones = 6;
  for (int run = 0; run < runs; ++run) {
    const bool busy = run % 2 == 1;
    NLoad load(busy);
    std::unique_ptr<NPlatform> platform = CreateSdlPlatform();
    if (!platform || platform->NoSoundOutput()) {
      std::printf("no SDL platform with sound\n");
      return;
    }
    const double offset = SteadyMicros() - double(platform->NowMicros());
    auto waitFor = [&](uint64_t micros) {
      for (uint64_t until = platform->NowMicros() + micros; platform->NowMicros() < until;)
        platform->IdleWait();
    };
    std::printf("  run %2d (%s):", run + 1, busy ? "busy" : "idle");
    for (bool reopened : {false, true}) {
      if (reopened) {
        for (uint64_t until = platform->NowMicros() + 10000000;
             platform->NowMicros() < until && platform->Audio()->DeviceOpen();)
          platform->IdleWait();
        waitFor(200000);
      } else
        waitFor(300000);
      const size_t from = server.Recorded();
      std::vector<double> ends;
      std::vector<uint32_t> charged;
      for (int i = 0; i < Tones; ++i) {
        platform->ToneOn(600);
        waitFor(50000);
        ends.push_back(double(platform->NowMicros()));
        platform->ToneOff();
        waitFor(300000);
        charged.push_back(platform->ToneLatencyMicros());
      }
      waitFor(200000);
      const std::vector<double> falls = FindEdges(server.RecordedSince(from), 48000, 600).Fall;
      if (falls.size() != ends.size()) {
        std::printf(" %zu ends heard of %zu%s", falls.size(), ends.size(), reopened ? "\n" : " |");
        continue;
      }
      for (size_t i = 0; i < ends.size(); ++i) {
        const double heard = server.PlayedAt(double(from) + falls[i] * 48000) - offset - ends[i];
        NKind &k = kinds[!reopened ? 0 : i == 0 ? 1 : 2];
        k.Errors.push_back((double(charged[i]) - heard) / 1e3);
        std::printf(" %.1f/%.1f", heard / 1e3, charged[i] / 1e3);
      }
      std::printf(reopened ? "\n" : " |");
    }
  }
  std::printf("  charged minus heard (ms):\n");
  for (NKind &k : kinds) {
    if (k.Errors.empty()) continue;
    std::vector<double> e = k.Errors;
    std::sort(e.begin(), e.end());
    double mean = std::accumulate(e.begin(), e.end(), 0.0) / double(e.size());
    std::printf("    %-26s %3zu ends: mean %+.1f, min %+.1f, median %+.1f, max %+.1f\n", k.Name,
                e.size(), mean, e.front(), e[e.size() / 2], e.back());
  }
}

} // namespace

// Argument: "pulseaudio" (the default), "pipewire-pulse" (PipeWire through its
// PulseAudio layer, SDL's pulseaudio driver) or "pipewire" (PipeWire through
// SDL's own PipeWire driver).
int main(int argc, char **argv) {
  std::string choice = argc > 1 ? argv[1] : "pulseaudio";
  // "long [characters [seconds]]": one long sending at 120 characters per minute
  // through PulseAudio (started that long after the program), every mark and
  // space measured.
  // "latency [runs [pipewire-pulse]]": tone ends heard through PulseAudio (or
  // PipeWire's pulse layer) against the latency charged, with the device open at
  // start and opened by a tone.
  // "bands [file]": every band condition on (sine with 5 ms edges, noise at 6 dB
  // in 500 Hz, fading, a second station, static), the tests sent through
  // PulseAudio idle and with every core busy; the server's underruns, and the
  // recording written to file (raw 16-bit mono at 48 kHz) for listening.
  const bool bandsRun = choice == "bands";
  const std::string bandsFile = bandsRun && argc > 2 ? argv[2] : "";
  if (bandsRun) choice = "pulseaudio";
  const bool latencyRun = choice == "latency";
  const int latencyRuns = latencyRun && argc > 2 ? std::atoi(argv[2]) : 10;
  if (latencyRun) choice = argc > 3 ? argv[3] : "pulseaudio";
  const bool longRun = choice == "long";
  const size_t longCount = longRun && argc > 2 ? size_t(std::atol(argv[2])) : 1600;
  const double longWait = longRun && argc > 3 ? std::atof(argv[3]) : 0;
  if (longRun) choice = "pulseaudio";
  if (choice != "pulseaudio" && choice != "pipewire-pulse" && choice != "pipewire") {
    std::printf("usage: sound_bench [pulseaudio|pipewire-pulse|pipewire|long [characters "
                "[seconds]]|bands [file]|latency [runs [pipewire-pulse]]]\n");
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
  if (latencyRun) {
    platform.reset();
    std::printf("tone ends heard against the latency charged (heard/charged, ms), %d runs:\n",
                latencyRuns);
    MeasureLatency(server, latencyRuns);
    return 0;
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

  if (bandsRun) {
    NBandSettings all;
    all.Sine = all.Noise = all.Qsb = all.Qrm = all.Qrn = true;
    all.SnrDb = 6;
    platform->SetSoundConditions(BandConditionsFor(all, uint16_t(TonePitch), 1));
    std::printf("\"Test\" with every band condition on through PulseAudio (null sink), %d runs "
                "per speed:\n",
                Runs);
    const size_t from = server.Recorded();
    for (bool busy : {false, true}) {
      NLoad load(busy);
      for (int16_t tempo : {30, 120, 300}) {
        size_t before = server.Underruns();
        for (int run = 0; run < Runs; ++run) SoundSpeedTest(*desktop, tempo);
        std::this_thread::sleep_for(
            std::chrono::microseconds(platform->Audio()->Latency() + 200000));
        std::printf("  %s, %3d characters per minute: %zu underruns\n",
                    busy ? "every core busy" : "otherwise idle", tempo,
                    server.Underruns() - before);
      }
    }
    if (!bandsFile.empty()) {
      std::vector<int16_t> recorded = server.RecordedSince(from);
      if (FILE *f = std::fopen(bandsFile.c_str(), "wb")) {
        std::fwrite(recorded.data(), sizeof(int16_t), recorded.size(), f);
        std::fclose(f);
        std::printf("  %.1f s recorded into %s\n", double(recorded.size()) / 48000,
                    bandsFile.c_str());
      }
    }
    platform->Audio()->SetCapture({});
    desktop.reset();
    StopMouse();
    StopGraphics();
    Platform = nullptr;
    return 0;
  }
  if (longRun) {
    Tempo = 120;
    PrepareTiming();
    const uint32_t unit = UnitMicros;
    std::string text = LongText(longCount);
    std::printf("a sending of %zu characters at 120 characters per minute (unit %u us) through "
                "PulseAudio (null sink, monitor recorded), %.1f s after the start\n",
                text.size(), unit, longWait);
    for (uint64_t until = platform->NowMicros() + uint64_t(longWait * 1e6);
         platform->NowMicros() < until;)
      platform->IdleWait();
    const size_t from = server.Recorded(), before = server.Underruns();
    auto *w = new NLongSending(text);
    desktop->Insert(w);
    const uint64_t start = platform->NowMicros();
    w->Execute();
    const double seconds = double(platform->NowMicros() - start) / 1e6;
    delete w;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const NAudioOutput::NMappingMoves moves = platform->Audio()->MappingMoves();
    std::printf("  %.1f s, %zu underruns, device rate fitted %u times (%+.1f ppm), taken afresh %u "
                "times\n",
                seconds, server.Underruns() - before, moves.Corrections, moves.RatePpm,
                moves.Restarts);
    const double sinkPpm = server.SinkRatePpm();
    std::printf("  the sink plays %+.1f ppm against the monotonic clock (from its monitor's "
                "arrivals)\n",
                sinkPpm);
    MeasureLong(server.RecordedSince(from), unit, sinkPpm);
    EndDesktop(*platform, desktop);
    return 0;
  }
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

  EndDesktop(*platform, desktop);
  return 0;
}

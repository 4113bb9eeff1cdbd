// The sidetone of the learner's key through a real sound server: a private
// PulseAudio daemon or PipeWire with a null sink, its monitor recorded (on
// PipeWire with the graph's own account of when each buffer played). The
// program's SDL platform runs a small sending loop (the watched key's contact
// changes through the straight key into the sidetone); the key is pressed and
// released at known monotonic times in a human-like rhythm, and the latency is
// the heard half-amplitude edge of the tone less the time of the press (or
// release). Prints mean, minimum, percentiles and maximum of both, how long the
// program took to see the key, the heard marks against the key's, and the
// underruns: the server's and those heard (a mark broken in two).
//
// With DISPLAY set (Xvfb) the key is the left Ctrl, pressed through the X
// server's XTest extension as a keyboard would press it. Without a display (or
// with "direct") the loop itself changes the sidetone at the planned times:
// the sound path alone.
//
// Usage: sidetone_bench [pulseaudio|pipewire|pipewire-pulse] [direct] [cold] [long|SECONDS]
//   pipewire: a PipeWire desktop as Debian runs it (SDL through its PulseAudio
//   layer, the sidetone on PipeWire's own interface); pipewire-pulse: the sound
//   sent to that layer by name (PULSE_SERVER), so the sidetone plays through it.
//   long: 10 minutes of keying. The default: 20 s.
//   cold: the stream not readied, and closed before every press (its first
//   press opens it).
#include "engine/settings.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_platform.h"
#include "sending/keyinput.h"
#include "tests/app/sound_check.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

void SleepUntil(double steadyMicros) {
  const double left = steadyMicros - SteadyMicros();
  if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(int64_t(left)));
}

// A straight key sent by hand at about 18 wpm: dots and dashes, element,
// character and word gaps, each off its ideal by up to a fifth.
struct NPress {
  double Down, Up; // steady microseconds
};
std::vector<NPress> PlanKeying(double from, double seconds, uint32_t seed, bool cold) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> spread(0.8, 1.2);
  std::uniform_int_distribution<int> pick(0, 99);
  const double unit = 66000;
  std::vector<NPress> presses;
  double t = from;
  while (t < from + seconds * 1e6) {
    const double mark = (pick(random) < 50 ? 1 : 3) * unit * spread(random);
    presses.push_back({t, t + mark});
    const int gap = pick(random);
    t += mark + (gap < 60 ? 1 : gap < 90 ? 3 : 7) * unit * spread(random);
    if (cold) t += IdleCloseMicros + 500000; // the stream closed meanwhile
  }
  return presses;
}

struct NSummary {
  double Mean = 0, Min = 0, P50 = 0, P95 = 0, P99 = 0, Max = 0;
  size_t Count = 0;
};
NSummary Summarize(std::vector<double> v) {
  NSummary s;
  s.Count = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  auto at = [&v](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
  s.Mean = sum / double(v.size());
  s.Min = v.front();
  s.Max = v.back();
  s.P50 = at(0.5);
  s.P95 = at(0.95);
  s.P99 = at(0.99);
  return s;
}
void Print(const char *what, const std::vector<double> &micros) {
  const NSummary s = Summarize(micros);
  std::printf("  %-28s n %5zu  mean %6.2f  min %6.2f  p50 %6.2f  p95 %6.2f  p99 %6.2f  max %6.2f "
              "ms\n",
              what, s.Count, s.Mean / 1e3, s.Min / 1e3, s.P50 / 1e3, s.P95 / 1e3, s.P99 / 1e3,
              s.Max / 1e3);
}

// The edges of the whole recording in seconds from sample `from` on, found in
// pieces of 10 s overlapping by 1 s so that memory stays small.
NEdges HeardEdges(const NPulseServer &server, size_t from, int hz) {
  const std::vector<int16_t> all = server.RecordedSince(from);
  const size_t piece = 480000, overlap = 48000;
  NEdges heard;
  for (size_t start = 0; start < all.size(); start += piece - overlap) {
    const size_t end = std::min(all.size(), start + piece);
    std::vector<int16_t> part(all.begin() + ptrdiff_t(start), all.begin() + ptrdiff_t(end));
    const NEdges e = FindEdges(part, 48000, hz);
    const double lo = start == 0 ? 0 : 0.5, hi = end == all.size() ? 1e18 : 9.5;
    auto keep = [&](const std::vector<double> &in, std::vector<double> &out) {
      for (double t : in)
        if (t >= lo && t < hi) out.push_back(double(start) / 48000 + t);
    };
    keep(e.Rise, heard.Rise);
    keep(e.Fall, heard.Fall);
    if (end == all.size()) break;
  }
  return heard;
}

// Presses the left Ctrl through XTest at the planned times.
class NXKey {
public:
  NXKey() : Display(XOpenDisplay(nullptr)) {
    int event, error, major, minor;
    if (Display && !XTestQueryExtension(Display, &event, &error, &major, &minor)) {
      XCloseDisplay(Display);
      Display = nullptr;
    }
    if (Display) Code = XKeysymToKeycode(Display, XK_Control_L);
  }
  ~NXKey() {
    if (Display) XCloseDisplay(Display);
  }
  bool Usable() const { return Display && Code; }
  // The pointer over the middle of the screen, where the program's window is
  // centred: without a window manager the keyboard goes to the window under it.
  void PointAtWindow() {
    const int screen = DefaultScreen(Display);
    XTestFakeMotionEvent(Display, screen, DisplayWidth(Display, screen) / 2,
                         DisplayHeight(Display, screen) / 2, CurrentTime);
    XSync(Display, False);
  }
  // Sent to the server; the time it left, in steady microseconds.
  double Press(bool down) {
    XTestFakeKeyEvent(Display, Code, down ? True : False, CurrentTime);
    const double at = SteadyMicros();
    XFlush(Display);
    return at;
  }

private:
  ::Display *Display;
  unsigned Code = 0;
};

// When the program's event loop took each Ctrl press and release from SDL.
std::mutex SeenLock;
std::vector<double> SeenDown, SeenUp;
int SDLCALL WatchCtrl(void *, SDL_Event *e) {
  if ((e->type == SDL_KEYDOWN || e->type == SDL_KEYUP) && !e->key.repeat &&
      e->key.keysym.scancode == SDL_SCANCODE_LCTRL) {
    std::lock_guard guard(SeenLock);
    (e->type == SDL_KEYDOWN ? SeenDown : SeenUp).push_back(SteadyMicros());
  }
  return 1;
}

} // namespace

int main(int argc, char **argv) {
  std::string choice = "pulseaudio";
  bool direct = !getenv("DISPLAY");
  bool cold = false;
  double seconds = 20;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "pulseaudio" || a == "pipewire-pulse" || a == "pipewire")
      choice = a;
    else if (a == "direct")
      direct = true;
    else if (a == "cold")
      cold = true;
    else if (a == "long")
      seconds = 600;
    else if (std::atof(a.c_str()) > 0)
      seconds = std::atof(a.c_str());
    else {
      std::printf("usage: sidetone_bench [pulseaudio|pipewire-pulse|pipewire] [direct] "
                  "[cold] [long|SECONDS]\n");
      return 2;
    }
  }
  const bool pipewire = choice != "pulseaudio";
  NPulseServer server;
  std::string why;
  if (!server.Start(why, pipewire ? NServerKind::PipeWire : NServerKind::PulseAudio)) {
    std::printf("sidetone_bench: no %s server: %s\n", pipewire ? "PipeWire" : "PulseAudio",
                why.c_str());
    return 1;
  }
  if (choice == "pipewire")
    unsetenv("PULSE_SERVER"); // the layer's socket is found in the runtime directory
  else
    setenv("PULSE_SERVER", server.Address().c_str(), 1);
  if (pipewire) setenv("XDG_RUNTIME_DIR", server.RuntimeDir().c_str(), 1); // as on a desktop
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  if (direct) setenv("SDL_VIDEODRIVER", "dummy", 0);

  std::unique_ptr<NPlatform> platform = CreateSdlPlatform();
  if (!platform || !platform->OpenGraphics()) {
    std::printf("sidetone_bench: no SDL platform\n");
    return 1;
  }
  Platform = platform.get();
  NXKey key;
  if (!direct && !key.Usable()) {
    std::printf("sidetone_bench: no XTest on the display\n");
    return 1;
  }
  if (!direct) key.PointAtWindow();
  SDL_AddEventWatch(WatchCtrl, nullptr);

  const uint32_t unit = 66000;
  const uint16_t hz = static_cast<uint16_t>(TonePitch);
  platform->WatchContacts({{HidLeftCtrl, 0}, {}, {}});
  // The sending window readies the sidetone as it opens.
  if (!cold) platform->Sidetone(platform->NowMicros(), 0, unit);
  const double offset = SteadyMicros() - double(platform->NowMicros()); // steady - platform
  // Settle the stream, then key.
  const double start = SteadyMicros() + 300000;
  const std::vector<NPress> plan = PlanKeying(start, seconds, 1, cold);
  const size_t from = server.Recorded(), underrunsBefore = server.Underruns();

  std::vector<double> injectedDown, injectedUp;
  std::atomic<bool> done{false};
  std::thread presser;
  if (!direct)
    presser = std::thread([&] {
      for (const NPress &p : plan) {
        SleepUntil(p.Down);
        injectedDown.push_back(key.Press(true));
        SleepUntil(p.Up);
        injectedUp.push_back(key.Press(false));
      }
      done = true;
    });

  // The sending loop: contacts into the straight key, its edges into the sidetone.
  NSendInput input(NSendKeying::Straight, false, unit);
  std::vector<double> pressCalls, releaseCalls; // how long the loop's Sidetone calls took
  size_t next = 0;                              // direct: the next planned edge (2 per press)
  bool byContacts = false;
  size_t seenUsed = 0;
  const double end = plan.back().Up + 300000;
  while (SteadyMicros() < end) {
    if (direct) {
      while (next < 2 * plan.size()) {
        const NPress &p = plan[next / 2];
        const double at = next % 2 ? p.Up : p.Down;
        if (SteadyMicros() < at) break;
        const uint64_t now = platform->NowMicros();
        input.Contact(int64_t(now), NContact::A, next % 2 == 0);
        (next % 2 ? injectedUp : injectedDown).push_back(double(now) + offset);
        ++next;
      }
      if (next < 2 * plan.size()) {
        const NPress &p = plan[next / 2];
        platform->WakeAt(uint64_t((next % 2 ? p.Up : p.Down) - offset));
      }
    } else {
      NContactChange c;
      while (platform->TakeContact(c)) {
        byContacts = true;
        input.Contact(int64_t(c.Micros), NContact(c.Contact), c.Closed);
      }
      if (!byContacts) {
        // A platform that does not watch the keyboard's contacts yet: the key
        // as the loop saw it from SDL.
        std::lock_guard guard(SeenLock);
        while (seenUsed < SeenDown.size() + SeenUp.size()) {
          const bool down = seenUsed % 2 == 0;
          const std::vector<double> &seen = down ? SeenDown : SeenUp;
          if (seenUsed / 2 >= seen.size()) break;
          input.Contact(int64_t(platform->NowMicros()), NContact::A, down);
          ++seenUsed;
        }
      }
    }
    input.Advance(int64_t(platform->NowMicros()));
    for (const NKeyEdge &e : input.Take()) {
      const double before = SteadyMicros();
      platform->Sidetone(uint64_t(e.Micros), e.Down ? hz : 0, unit);
      (e.Down ? pressCalls : releaseCalls).push_back(SteadyMicros() - before);
    }
    platform->IdleWait();
  }
  if (presser.joinable()) presser.join();
  const uint32_t reported = platform->SidetoneLatencyMicros();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const size_t underruns = server.Underruns() - underrunsBefore;
  const uint32_t recorderStalls = server.RecorderStalls();

  const NEdges inRecording = HeardEdges(server, from, hz);
  // When the sink played them, in steady microseconds, each by the recording
  // around it (a sink's timeline need not be one line over minutes).
  auto played = [&](double t) { return server.PlayedAt(double(from) + t * 48000); };
  NEdges heard;
  for (double t : inRecording.Rise) heard.Rise.push_back(played(t));
  for (double t : inRecording.Fall) heard.Fall.push_back(played(t));
  // Each planned edge against the first heard edge of its kind after it.
  std::vector<double> downLatency, upLatency, markError, seenLatency;
  size_t broken = 0, missing = 0;
  size_t r = 0, f = 0;
  for (size_t i = 0; i < injectedDown.size() && i < injectedUp.size(); ++i) {
    while (r < heard.Rise.size() && heard.Rise[r] < injectedDown[i]) ++r;
    while (f < heard.Fall.size() && heard.Fall[f] < injectedUp[i]) ++f;
    if (r >= heard.Rise.size() || f >= heard.Fall.size()) {
      ++missing;
      continue;
    }
    downLatency.push_back(heard.Rise[r] - injectedDown[i]);
    upLatency.push_back(heard.Fall[f] - injectedUp[i]);
    markError.push_back((inRecording.Fall[f] - inRecording.Rise[r]) * 1e6 -
                        (injectedUp[i] - injectedDown[i]));
    // A second rise before this release's fall: the mark broke (a dropout).
    if (r + 1 < heard.Rise.size() && heard.Rise[r + 1] < heard.Fall[f]) ++broken;
  }
  {
    std::lock_guard guard(SeenLock);
    for (size_t i = 0; i < injectedDown.size() && i < SeenDown.size(); ++i)
      seenLatency.push_back(SeenDown[i] - injectedDown[i]);
  }
  std::printf("sidetone through %s, %s, %.0f s of keying (%zu presses at %u us units), %d "
              "samples per buffer asked\n",
              choice == "pulseaudio"       ? "PulseAudio"
              : choice == "pipewire-pulse" ? "PipeWire's PulseAudio layer"
                                           : "PipeWire's own interface",
              direct       ? "changed by the loop at the planned times"
              : byContacts ? "left Ctrl pressed through XTest, taken as watched contacts"
                           : "left Ctrl pressed through XTest, taken as SDL key events by the loop",
              seconds, plan.size(), unit, SidetoneStream.BufferSamples);
  Print("press to heard rise", downLatency);
  Print("release to heard fall", upLatency);
  if (!direct) Print("press to seen by the loop", seenLatency);
  Print("heard mark less key's", markError);
  Print("the loop's call at a press", pressCalls);
  Print("the loop's call at a release", releaseCalls);
  if (getenv("SIDETONE_BENCH_EACH"))
    for (size_t i = 0; i < downLatency.size(); ++i)
      std::printf("    %zu at %.3f s: %.2f / %.2f ms\n", i, (injectedDown[i] - start) / 1e6,
                  downLatency[i] / 1e3, upLatency[i] / 1e3);
  std::printf("  latency the platform reports: %.2f ms\n", reported / 1e3);
  std::printf("  heard: %zu rises, %zu falls; presses unheard %zu, marks broken %zu; server "
              "underruns %zu\n",
              heard.Rise.size(), heard.Fall.size(), missing, broken, underruns);
  if (pipewire) std::printf("  cycles the recording came late: %u\n", recorderStalls);
  Platform = nullptr;
  return 0;
}

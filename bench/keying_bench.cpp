// Keying accuracy end to end: the speed page's "Test" at 30, 120 and 300
// characters per minute (default scale "vvv", default pause), measured on the
// samples the SDL2 backend hands to its audio device. Every mark and space is
// timed at half amplitude and compared with its ideal length, a whole number of
// units; the worst deviation per speed is printed.
//
// Runs in real time (about ten seconds) without a display: SDL's "dummy" video
// driver and, unless SDL_AUDIODRIVER names another one (e.g. "disk"), its
// "dummy" audio driver. Each line also gives the error of the measuring itself:
// the same marks rendered at exact stream positions and measured the same way.
#include "app/desktop.h"
#include "app/settingswindow.h"
#include "app/speedpage.h"
#include "app/startup.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "gui/notebook.h"
#include "gui/numberfield.h"
#include "platform/audio.h"
#include "platform/sdl_platform.h"
#include "support/mouse.h"
#include "tests/app/sound_check.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace {

struct NResult {
  bool Ok = false;
  size_t Marks = 0;
  double WorstMarkMicros = 0, WorstSpaceMicros = 0;
};

// Compares the marks and spaces with those of the text: every length a whole
// number of units, in the order the keyer sends them.
NResult Compare(const NEdges &e, const std::vector<int> &marks, const std::vector<int> &spaces,
                uint32_t unit) {
  NResult r;
  r.Marks = e.Rise.size();
  if (e.Rise.size() != marks.size() || e.Fall.size() != marks.size()) return r;
  for (size_t i = 0; i < marks.size(); ++i) {
    double len = (e.Fall[i] - e.Rise[i]) * 1e6;
    r.WorstMarkMicros = std::max(r.WorstMarkMicros, std::fabs(len - marks[i] * double(unit)));
    if (i + 1 < marks.size()) {
      double gap = (e.Rise[i + 1] - e.Fall[i]) * 1e6;
      r.WorstSpaceMicros = std::max(r.WorstSpaceMicros, std::fabs(gap - spaces[i] * double(unit)));
    }
  }
  r.Ok = true;
  return r;
}

// The same marks and spaces rendered by the tone renderer at exact stream
// positions, measured the same way: the error of the measurement itself.
NResult MethodCheck(int rate, uint32_t unit, const std::vector<int> &marks,
                    const std::vector<int> &spaces) {
  NToneRenderer renderer(rate);
  const double ramp = renderer.RampSamples(unit), perUnit = double(unit) * rate / 1e6;
  double at = 0.05 * rate;
  for (size_t i = 0; i < marks.size(); ++i) {
    renderer.ScheduleTone(at, TonePitch, ramp);
    at += marks[i] * perUnit;
    renderer.ScheduleTone(at, 0, ramp);
    if (i < spaces.size()) at += spaces[i] * perUnit;
  }
  std::vector<int16_t> samples(size_t(at + 0.05 * rate));
  renderer.Render(samples.data(), samples.size());
  return Compare(FindEdges(samples, rate, TonePitch), marks, spaces, unit);
}

} // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::unique_ptr<NPlatform> platform = CreateSdlPlatform();
  if (!platform) {
    std::printf("keying_bench: the SDL platform could not be created\n");
    return 1;
  }
  Platform = platform.get();
  const int rate = platform->Audio()->SampleRate();
  if (rate == 0) {
    std::printf("keying_bench: no audio device\n");
    return 1;
  }
  std::mutex lock;
  std::vector<int16_t> captured;
  bool recording = false;
  platform->Audio()->SetCapture([&](const int16_t *s, size_t n) {
    std::lock_guard<std::mutex> guard(lock);
    if (recording) captured.insert(captured.end(), s, s + n);
  });

  // The program's own start-up on this platform.
  StartModules();
  StartGraphics();
  StartMouse();
  auto desktop = std::make_unique<NMainDesktop>();

  // "vvv": each v is dot, dot, dot, dash; 11 silent units between characters
  // with the default pause of 10.
  const std::vector<int> marks = {1, 1, 1, 3, 1, 1, 1, 3, 1, 1, 1, 3};
  const std::vector<int> spaces = {1, 1, 1, 11, 1, 1, 1, 11, 1, 1, 1};
  std::printf("Keying accuracy of \"Test\" (scale \"%s\", pause %d), %s audio at %d Hz,\n"
              "measured at half amplitude on the samples handed to the device:\n",
              TestText.c_str(), CharPause, SDL_GetCurrentAudioDriver(), rate);
  bool allOk = true;
  for (int16_t tempo : {30, 120, 300}) {
    {
      std::lock_guard<std::mutex> guard(lock);
      captured.clear();
      recording = true;
    }
    SoundSpeedTest(*desktop, tempo);
    // The last edge leaves the device after the output latency.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<int16_t> samples;
    {
      std::lock_guard<std::mutex> guard(lock);
      recording = false;
      samples.swap(captured);
    }
    NResult r = Compare(FindEdges(samples, rate, TonePitch), marks, spaces, UnitMicros);
    NResult m = MethodCheck(rate, UnitMicros, marks, spaces);
    if (r.Ok) {
      std::printf("  %3d characters per minute (unit %6u us): worst mark %5.1f us, "
                  "worst space %5.1f us, worst %.4f ms (measuring error %.1f us)\n",
                  tempo, UnitMicros, r.WorstMarkMicros, r.WorstSpaceMicros,
                  std::max(r.WorstMarkMicros, r.WorstSpaceMicros) / 1000,
                  std::max(m.WorstMarkMicros, m.WorstSpaceMicros));
      allOk = allOk && std::max(r.WorstMarkMicros, r.WorstSpaceMicros) <= 100;
    } else {
      std::printf("  %3d characters per minute: found %zu marks instead of %zu\n", tempo, r.Marks,
                  marks.size());
      allOk = false;
    }
  }
  std::printf(allOk ? "Every mark and space within 0.1 ms of its ideal length.\n"
                    : "NOT every mark and space within 0.1 ms of its ideal length.\n");
  desktop.reset();
  StopMouse();
  StopGraphics();
  platform->Audio()->SetCapture({});
  Platform = nullptr;
  return allOk ? 0 : 1;
}

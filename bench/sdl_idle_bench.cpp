// CPU use of the SDL2 backend's loop support: an idle modal loop (nothing to do
// but wait for input or the clock) and a loop keying 10.5 ms units (300
// characters per minute), with how late the loop noticed each unit. Runs on
// SDL's dummy video and audio drivers unless others are chosen.
#include "platform/sdl_platform.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double CpuSeconds() {
  rusage u = {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One pass of a modal loop: poll mouse, keyboard and clock; true if it found input.
bool Pass(NPlatform &p) {
  int16_t x, y;
  uint8_t b;
  p.MouseState(x, y, b);
  uint16_t key = p.PollKey();
  p.TickCount();
  return key != 0;
}

} // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto p = CreateSdlPlatform();
  if (!p || !p->OpenGraphics()) {
    std::puts("no SDL platform");
    return 1;
  }
  std::printf("audio: %d Hz, latency %u us\n", p->Audio()->SampleRate(), p->Audio()->Latency());
  constexpr uint64_t Seconds = 3;

  double cpu0 = CpuSeconds();
  uint64_t t0 = p->NowMicros();
  long passes = 0;
  while (p->NowMicros() - t0 < Seconds * 1000000) {
    ++passes;
    if (!Pass(*p)) p->IdleWait();
  }
  double idle = (CpuSeconds() - cpu0) / Seconds * 100;
  std::printf("idle loop:   %5.2f %% CPU, %ld passes in %llu s\n", idle, passes,
              (unsigned long long)Seconds);

  constexpr uint32_t Unit = 10526;
  volatile uint8_t flag = 0;
  std::vector<uint64_t> late;
  cpu0 = CpuSeconds();
  t0 = p->NowMicros();
  uint64_t deadline = t0 + Unit;
  p->StartInterval(Unit, &flag);
  bool on = false;
  while (p->NowMicros() - t0 < Seconds * 1000000) {
    Pass(*p);
    if (flag) {
      late.push_back(p->NowMicros() - deadline);
      p->StartInterval(Unit, &flag);
      deadline += Unit;
      on = !on;
      if (on)
        p->ToneOn(600);
      else
        p->ToneOff();
    } else {
      p->IdleWait();
    }
  }
  p->CancelInterval();
  p->ToneOff();
  double keying = (CpuSeconds() - cpu0) / Seconds * 100;
  std::sort(late.begin(), late.end());
  std::printf("keying loop: %5.2f %% CPU, %zu units; noticed late by median %llu us, "
              "99th %llu us, max %llu us\n",
              keying, late.size(), (unsigned long long)late[late.size() / 2],
              (unsigned long long)late[late.size() * 99 / 100], (unsigned long long)late.back());
  std::printf("expected units: %llu\n", (unsigned long long)(Seconds * 1000000 / Unit));
  return 0;
}

// The sidetone of the learner's key through a real sound server: a private
// PulseAudio daemon, or PipeWire as a desktop runs it, with a null sink, its
// monitor recorded and measured.
#include "sound_check.h"

#include "platform/platform.h"
#include "platform/sdl_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The program's loop, idle until `micros` on the platform's clock.
void IdleUntil(NPlatform &p, uint64_t micros) {
  while (p.NowMicros() < micros) {
    p.WakeAt(micros);
    p.IdleWait();
  }
}

// A key pressed three times for different lengths, with a release that comes
// without a press between them (a contact's bounce as the key was let go, or
// the other paddle): the sidetone sounds for each press, for as long as the key
// is held, and never for a release. Each press and release is heard the latency
// the platform reports after it, at most 2 ms later (the measurement at the
// sink) or up to `sooner` earlier, all of them equally late: none waits for a
// later request of the device. The stream was readied beforehand.
void CheckSidetone(NPulseServer &server, uint32_t most, double sooner) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::unique_ptr<NPlatform> p = CreateSdlPlatform();
  ASSERT_NE(p, nullptr);
  constexpr uint16_t Hz = 700;
  constexpr uint32_t Unit = 60000;
  EXPECT_EQ(p->SidetoneLatencyMicros(), 0u) << "no sidetone before the first change";
  p->Sidetone(p->NowMicros(), 0, Unit);
  IdleUntil(*p, p->NowMicros() + 300000);
  const uint32_t reported = p->SidetoneLatencyMicros();
  EXPECT_GT(reported, 0u);
  EXPECT_LT(reported, most);
  const double offset = SteadyMicros() - double(p->NowMicros()); // steady less the platform's
  const size_t from = server.Recorded(), underruns = server.Underruns();
  struct NPress {
    double Down, Up; // steady microseconds
  };
  std::vector<NPress> presses;
  for (uint64_t held : {180000, 60000, 400000}) {
    uint64_t down = p->NowMicros();
    p->Sidetone(down, Hz, Unit);
    IdleUntil(*p, down + held);
    uint64_t up = p->NowMicros();
    p->Sidetone(up, 0, Unit);
    presses.push_back({double(down) + offset, double(up) + offset});
    IdleUntil(*p, up + 150000);
    p->Sidetone(p->NowMicros(), 0, Unit); // a release without a press
    IdleUntil(*p, p->NowMicros() + 150000);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const NEdges edges = FindEdges(server.RecordedSince(from), 48000, Hz);
  ASSERT_EQ(edges.Rise.size(), presses.size());
  ASSERT_EQ(edges.Fall.size(), presses.size());
  const NPlayedLine line = PlayedLine(server, from);
  std::vector<double> latencies;
  for (size_t i = 0; i < presses.size(); ++i) {
    const double rise = line.At(double(from) + edges.Rise[i] * 48000) - presses[i].Down;
    const double fall = line.At(double(from) + edges.Fall[i] * 48000) - presses[i].Up;
    std::printf("  press %zu: heard %.2f ms after the press, %.2f ms after the release "
                "(reported %.2f ms)\n",
                i, rise / 1e3, fall / 1e3, reported / 1e3);
    SCOPED_TRACE("press " + std::to_string(i));
    EXPECT_LT(rise, reported + 2000.0);
    EXPECT_GT(rise, reported - sooner);
    EXPECT_LT(fall, reported + 2000.0);
    EXPECT_GT(fall, reported - sooner);
    latencies.push_back(rise);
    latencies.push_back(fall);
  }
  const auto [least, most] = std::minmax_element(latencies.begin(), latencies.end());
  EXPECT_LT(*most - *least, 1000) << "heard from " << *least << " to " << *most << " us";
  EXPECT_EQ(server.Underruns(), underruns) << "the server ran dry";
}

// A server's streams differ by up to 6 ms.
TEST(Sound, TheSidetoneSoundsWhileTheKeyIsHeldAndWithinItsReportedLatency) {
  NPulseServer server;
  std::string why;
  if (!server.Start(why)) GTEST_SKIP() << "no PulseAudio server: " << why;
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  CheckSidetone(server, 25000, 8000);
}

// PipeWire as a desktop runs it: SDL's default driver reaches it through its
// PulseAudio layer, whose socket is found in the runtime directory.
bool StartPipeWireDesktop(NPulseServer &server, std::string &why) {
  if (!server.Start(why, NServerKind::PipeWire)) return false;
  unsetenv("PULSE_SERVER");
  setenv("XDG_RUNTIME_DIR", server.RuntimeDir().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  return true;
}

// On a PipeWire desktop (SDL reaching it through its PulseAudio layer, as on
// Debian) the sidetone plays on PipeWire's own interface: within 15 ms, and
// heard when reported to the graph's cycle.
TEST(Sound, OnPipeWireTheSidetoneIsHeardWithin15ms) {
  NPulseServer server;
  std::string why;
  if (!StartPipeWireDesktop(server, why)) GTEST_SKIP() << "no PipeWire server: " << why;
  CheckSidetone(server, 15000, 2000);
}

// PipeWire going away during a run ends the sidetone's stream: the program goes
// on without it, and the keyer's stream as before.
TEST(Sound, ASidetoneOnPipeWireEndsWhenTheServerGoesAway) {
  NPulseServer server;
  std::string why;
  if (!StartPipeWireDesktop(server, why)) GTEST_SKIP() << "no PipeWire server: " << why;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::unique_ptr<NPlatform> p = CreateSdlPlatform();
  ASSERT_NE(p, nullptr);
  p->KeepSidetone(true);
  p->Sidetone(p->NowMicros(), 700, 60000);
  IdleUntil(*p, p->NowMicros() + 200000);
  ASSERT_GT(p->SidetoneLatencyMicros(), 0u);
  ASSERT_LT(p->SidetoneLatencyMicros(), 15000u) << "not on PipeWire's own interface";
  server.StopServer();
  for (int i = 0; i < 20 && p->SidetoneLatencyMicros() != 0; ++i) {
    p->Sidetone(p->NowMicros(), i % 2 ? 700 : 0, 60000);
    IdleUntil(*p, p->NowMicros() + 50000);
  }
  EXPECT_EQ(p->SidetoneLatencyMicros(), 0u) << "the sidetone's stream was not ended";
  p->KeepSidetone(false);
}

} // namespace

// The speed page's "Test" sounded through a real sound server: a private
// PulseAudio daemon with a null sink, its monitor recorded and measured.
#include "sound_check.h"

#include "app/desktop.h"
#include "app/startup.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "platform/sdl_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

// The PulseAudio client library keeps a small allocation of its own to the
// end of the process; the leak checker of the sanitizer build skips it.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libpulse.so\n";
}

namespace {

// Starts a private server and points SDL's pulseaudio driver at it (no window).
bool StartServerForSdl(NPulseServer &server, std::string &why) {
  if (!server.Start(why)) return false;
  setenv("PULSE_SERVER", server.Address().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  return true;
}

TEST(Sound, VvvThroughPulseAudioHasExactLengthsAndNoUnderrun) {
  NPulseServer server;
  std::string why;
  if (!StartServerForSdl(server, why)) GTEST_SKIP() << "no PulseAudio server: " << why;
  std::unique_ptr<NPlatform> platform = CreateSdlPlatform();
  ASSERT_NE(platform, nullptr);
  Platform = platform.get();
  ASSERT_FALSE(platform->NoSoundOutput());
  StartModules();
  StartGraphics();
  StartMouse();
  auto desktop = std::make_unique<NMainDesktop>();

  struct {
    int16_t Tempo;
    double BoundMicros;
  } cases[] = {{30, 100}, {300, 50}};
  for (auto c : cases) {
    size_t from = server.Recorded(), underruns = server.Underruns();
    SoundSpeedTest(*desktop, c.Tempo);
    // The last edge is heard after the output latency.
    std::this_thread::sleep_for(std::chrono::microseconds(platform->Audio()->Latency() + 200000));
    size_t after = server.Underruns();
    NKeying k = MeasureVvv(FindEdges(server.RecordedSince(from), 48000, TonePitch), UnitMicros);
    SCOPED_TRACE("tempo " + std::to_string(c.Tempo));
    EXPECT_EQ(k.Decoded, "vvv");
    ASSERT_TRUE(k.Ok) << k.Marks << " marks";
    EXPECT_LE(k.WorstMarkMicros, c.BoundMicros);
    EXPECT_LE(k.WorstSpaceMicros, c.BoundMicros);
    EXPECT_EQ(after, underruns) << "the server ran dry";
  }

  desktop.reset();
  StopMouse();
  StopGraphics();
  Platform = nullptr;
}

TEST(Sound, AServerThatGoesAwayLeavesTheProgramRunningWithoutSound) {
  NPulseServer server;
  std::string why;
  if (!StartServerForSdl(server, why)) GTEST_SKIP() << "no PulseAudio server: " << why;
  std::unique_ptr<NPlatform> p = CreateSdlPlatform();
  ASSERT_NE(p, nullptr);
  p->ToneOn(600);
  ASSERT_FALSE(p->NoSoundOutput());
  server.StopServer();
  for (uint64_t end = p->NowMicros() + 5000000; p->NowMicros() < end && !p->NoSoundOutput();)
    p->IdleWait();
  EXPECT_TRUE(p->NoSoundOutput());
  // Tones go on being asked for; the program keeps running.
  p->ToneOff();
  p->ToneOn(600);
  p->WrongKeySound();
  EXPECT_FALSE(p->QuitRequested());
  EXPECT_TRUE(p->OpenGraphics());
}

} // namespace

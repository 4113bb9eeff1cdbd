// The speed page's "Test" sounded through a real sound server: a private
// PulseAudio daemon with a null sink, its monitor recorded and measured.
#include "sound_check.h"

#include "app/desktop.h"
#include "app/startup.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "platform/audio.h"
#include "platform/sdl_platform.h"
#include "stats/statistics.h"
#include "training/intro.h"
#include "training/memorytraining.h"
#include "training/training.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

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

// The program's desktop on the SDL platform, its sound going to the server SDL's
// driver was pointed at; taken down again at the end of the test.
struct NSoundDesktop {
  std::unique_ptr<NPlatform> Own = CreateSdlPlatform();
  std::unique_ptr<NMainDesktop> Desktop;

  NSoundDesktop() {
    if (!Own) return;
    Platform = Own.get();
    StartModules();
    StartGraphics();
    StartMouse();
    Desktop = std::make_unique<NMainDesktop>();
  }
  ~NSoundDesktop() {
    if (!Own) return;
    Desktop.reset();
    StopMouse();
    StopGraphics();
    Platform = nullptr;
  }
};

// The program's desktop on the SDL platform with its sound going to a private
// PulseAudio server, the monitor recorded; skipped where no server can be started.
struct SoundDesktop : ::testing::Test {
  NPulseServer Server;
  std::unique_ptr<NSoundDesktop> Program;
  NPlatform *Machine = nullptr;
  NMainDesktop *Desktop = nullptr;

  void SetUp() override {
    std::string why;
    if (!StartServerForSdl(Server, why)) GTEST_SKIP() << "no PulseAudio server: " << why;
    Program = std::make_unique<NSoundDesktop>();
    ASSERT_NE(Program->Own, nullptr);
    ASSERT_FALSE(Program->Own->NoSoundOutput());
    Machine = Program->Own.get();
    Desktop = Program->Desktop.get();
  }
};

TEST_F(SoundDesktop, VvvThroughPulseAudioHasExactLengthsAndNoUnderrun) {
  struct {
    int16_t Tempo;
    double BoundMicros;
  } cases[] = {{30, 100}, {300, 50}};
  for (auto c : cases) {
    size_t from = Server.Recorded(), underruns = Server.Underruns();
    SoundSpeedTest(*Desktop, c.Tempo);
    // The last edge is heard after the output latency.
    std::this_thread::sleep_for(std::chrono::microseconds(Machine->Audio()->Latency() + 200000));
    size_t after = Server.Underruns();
    NKeying k = MeasureVvv(FindEdges(Server.RecordedSince(from), 48000, TonePitch), UnitMicros);
    SCOPED_TRACE("tempo " + std::to_string(c.Tempo));
    EXPECT_EQ(k.Decoded, "vvv");
    ASSERT_TRUE(k.Ok) << k.Marks << " marks";
    // Lengths in the sink's samples: the stream follows the sink's clock once it
    // fitted its rate, and the null sink plays up to 100 ppm fast, which moves
    // the 11-unit space between the characters by up to 100 ppm of it.
    const double clock = 100e-6 * 11 * UnitMicros;
    EXPECT_LE(k.WorstMarkMicros, c.BoundMicros + clock);
    EXPECT_LE(k.WorstSpaceMicros, c.BoundMicros + clock);
    EXPECT_EQ(after, underruns) << "the server ran dry";
  }

  // The window stays open after its Test: the device closes after 1.5 s of
  // silence all the same (here 2.2 s after the text).
  EXPECT_FALSE(SoundSpeedTest(*Desktop, 300, 1 + 60 + 8, 40)) << "the device was held open";
  EXPECT_TRUE(SoundSpeedTest(*Desktop, 300)) << "the next Test opened it again";
}

// The extra spacing of speeds typed in wpm, heard: "ee e" at pause 2 with 4 extra
// units after a character and 7 after a blank; the gaps between the tones, timed at
// half amplitude, are 2 + 1 + 4 and 2 x (2 + 1) + 4 + 7 units, the tones one unit.
TEST_F(SoundDesktop, ExtraSpacingLengthensTheGapsAsHeard) {
  TestText = "ee e";
  CharPause = 2;
  ExtraCharUnits = 4;
  ExtraWordUnits = 7;

  const size_t from = Server.Recorded();
  SoundSpeedTest(*Desktop, 300, 1 + 30 + 8); // a unit of 15 s / 300 = 50 ms
  std::this_thread::sleep_for(std::chrono::microseconds(Machine->Audio()->Latency() + 200000));
  const NEdges edges = FindEdges(Server.RecordedSince(from), 48000, TonePitch);
  const double unit = UnitMicros / 1e6;
  EXPECT_EQ(UnitMicros, 50000u);
  ASSERT_EQ(edges.Rise.size(), 3u);
  ASSERT_EQ(edges.Fall.size(), 3u);
  const double gaps[] = {edges.Rise[1] - edges.Fall[0], edges.Rise[2] - edges.Fall[1]};
  std::printf("  gaps heard: %.2f ms and %.2f ms (ideal %.0f and %.0f), tones %.2f %.2f %.2f ms\n",
              gaps[0] * 1e3, gaps[1] * 1e3, 7 * unit * 1e3, 17 * unit * 1e3,
              (edges.Fall[0] - edges.Rise[0]) * 1e3, (edges.Fall[1] - edges.Rise[1]) * 1e3,
              (edges.Fall[2] - edges.Rise[2]) * 1e3);
  EXPECT_NEAR(gaps[0], 7 * unit, 200e-6);
  EXPECT_NEAR(gaps[1], 17 * unit, 200e-6);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(edges.Fall[i] - edges.Rise[i], unit, 200e-6);

  ExtraCharUnits = ExtraWordUnits = 0;
  TestText = "vvv";
  CharPause = 10;
}

// A lesson's new character as the learner hears it: "k" three times, a word space
// apart, each dash three units and each dot one at the sink.
TEST_F(SoundDesktop, AnIntroducedCharacterSoundsThreeTimes) {
  const int16_t tempo = Tempo;
  Tempo = 300; // the fastest speed: a short recording
  const size_t from = Server.Recorded();
  auto *intro = new NIntroWindow("k");
  Desktop->Insert(intro);
  intro->SoundThrice();
  std::this_thread::sleep_for(std::chrono::microseconds(Machine->Audio()->Latency() + 300000));
  const NEdges edges = FindEdges(Server.RecordedSince(from), 48000, TonePitch);
  const double unit = UnitMicros / 1e6;
  ASSERT_EQ(edges.Rise.size(), 9u);
  ASSERT_EQ(edges.Fall.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    const double want = (i % 3 == 1 ? 1 : 3) * unit;
    std::printf("  tone %zu: %.2f ms (ideal %.0f)\n", i, (edges.Fall[i] - edges.Rise[i]) * 1e3,
                want * 1e3);
    EXPECT_NEAR(edges.Fall[i] - edges.Rise[i], want, 200e-6) << i;
  }
  // The three are a word space apart, longer than the spaces within the character.
  EXPECT_GT(edges.Rise[3] - edges.Fall[2], 5 * unit);
  EXPECT_GT(edges.Rise[6] - edges.Fall[5], 5 * unit);
  EXPECT_NEAR(edges.Rise[1] - edges.Fall[0], unit, 200e-6);
  Tempo = tempo;
  PrepareTiming();
}

// The memory training answered by keys through SDL's event queue, about half a
// second after each character: the reaction times it records are the times
// from when the end of each character was heard at the sink to the key, on the
// clock's ticks. Measured over the answers of a run, for a run whose first tone
// opened the device (every start after the idle close) and for one started
// while the device was open: the mean error is under 10 ms. (A tick is 54.9 ms;
// the expected ticks are taken from the true times, so the mean error shows
// the latency the program charged against the one heard.)
TEST(Sound, ReactionTimesCountFromWhenTheEndIsHeard) {
  NPulseServer server;
  std::string why;
  if (!StartServerForSdl(server, why)) GTEST_SKIP() << "no PulseAudio server: " << why;
  constexpr int Answers = 32;
  for (bool openedByTone : {false, true}) {
    SCOPED_TRACE(openedByTone ? "opened by the first tone" : "device open");
    std::unique_ptr<NPlatform> platform = CreateSdlPlatform();
    ASSERT_NE(platform, nullptr);
    Platform = platform.get();
    StartModules();
    StartGraphics();
    StartMouse();
    auto desktop = std::make_unique<NMainDesktop>();
    ResetStatistics();
    CharSet = "e";
    Tempo = 60;
    // The device opened at start: let its stream settle, or let it close (once it
    // fitted the device's rate).
    for (uint64_t until = platform->NowMicros() + (openedByTone ? 10000000 : 300000);
         platform->NowMicros() < until && (!openedByTone || platform->Audio()->DeviceOpen());)
      platform->IdleWait();
    ASSERT_EQ(platform->Audio()->DeviceOpen(), !openedByTone);
    NMemoryTraining *w = NewMemoryTraining();
    ASSERT_NE(w, nullptr);
    desktop->Insert(w);
    const double offset = SteadyMicros() - double(platform->NowMicros());
    const size_t from = server.Recorded();
    std::vector<double> keys; // program microseconds
    std::thread typist([&] {
      std::mt19937 random(openedByTone ? 2 : 1);
      std::uniform_int_distribution<int> wait(400, 650);
      for (int i = 0; i < Answers; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(random)));
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        std::strcpy(e.text.text, "e");
        keys.push_back(SteadyMicros() - offset);
        SDL_PushEvent(&e);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SDL_Event quit = {};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    });
    w->HandleEvent(evCommand, cmStart); // runs until the quit
    typist.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<double> falls = FindEdges(server.RecordedSince(from), 48000, TonePitch).Fall;
    ASSERT_GE(falls.size(), size_t(Answers));
    std::vector<int32_t> expected;
    double trueSum = 0;
    for (double key : keys) {
      double heard = 0; // the last end heard before the key
      for (double f : falls) {
        const double at = server.PlayedAt(double(from) + f * 48000) - offset;
        if (at < key) heard = at;
      }
      ASSERT_GT(heard, 0);
      trueSum += key - heard;
      expected.push_back(int32_t(TicksAfter(uint64_t(key)) - TicksAfter(uint64_t(heard))));
    }
    // The statistics hold a decaying sum: the expected answers go through it too.
    const CharStat got = *CharStatOf('e');
    ResetStatistics();
    double weight = 0;
    for (int32_t t : expected) {
      RecordAnswer('e', t, false);
      weight = weight * 49 / 50 + 1;
    }
    const CharStat want = *CharStatOf('e');
    EXPECT_EQ(got.Answers, want.Answers);
    const double tick = 1e6 / 18.2065;
    const double error = double(got.TimeSum - want.TimeSum) * tick / weight;
    std::printf("  %s: mean reaction from the heard end %.1f ms, recorded %+.1f ms off it "
                "(latency charged %.1f ms)\n",
                openedByTone ? "opened by the first tone" : "device open", trueSum / Answers / 1e3,
                error / 1e3, platform->ToneLatencyMicros() / 1e3);
    EXPECT_LT(std::abs(error), 10000);
    desktop.reset();
    StopMouse();
    StopGraphics();
    Platform = nullptr;
  }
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

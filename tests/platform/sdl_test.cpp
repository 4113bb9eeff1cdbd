// The SDL2 backend itself, on SDL's dummy video driver and its dummy and disk
// audio drivers.
#include "platform/sdl_platform.h"

#include "platform/ending.h"
#include "platform/polled_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Bool), which it brings, would
// clash with it.
#include <SDL_syswm.h>

#include "support/temp_dir.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct NSdlFixture : ::testing::Test {
  std::unique_ptr<NPlatform> P;

  void Create(const char *audioDriver = "dummy") {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", audioDriver, 1);
    P = CreateSdlPlatform();
    ASSERT_NE(P, nullptr);
  }
  void CreateWithScreen() {
    Create();
    ASSERT_TRUE(P->OpenGraphics());
  }
  static SDL_Window *TheWindow() {
    for (Uint32 id = 1; id < 64; ++id)
      if (SDL_Window *w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  static void PushKey(SDL_Keycode key, Uint16 mod = 0) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    Push(e);
  }
  static void PushScancode(bool down, SDL_Scancode code, Uint16 mod = 0) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    Push(e);
  }
  static void PushText(const char *utf8) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    Push(e);
  }
  static void PushButton(bool down, Uint8 button, int x, int y) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  std::vector<uint16_t> Keys() {
    std::vector<uint16_t> keys;
    while (uint16_t k = P->PollKey()) keys.push_back(k);
    return keys;
  }
  NMouseSample Mouse() {
    NMouseSample s;
    P->MouseState(s.X, s.Y, s.Buttons);
    return s;
  }
};

TEST(SdlPlatform, WithoutADisplayItCannotBeCreated) {
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(CreateSdlPlatform(), nullptr);
}

TEST_F(NSdlFixture, TheWindowIsTitledZirpelScaledToTheDesktopResizableWithoutSystemPointer) {
  CreateWithScreen();
  SDL_Window *w = TheWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Zirpel");
  // The dummy driver's desktop is 1024 x 768: twice the screen fits three quarters.
  int width, height;
  SDL_GetWindowSize(w, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 400);
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  P->CloseGraphics();
  EXPECT_EQ(TheWindow(), nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// The frame is drawn in software into the window's surface, or by SDL's renderer
// when the environment asks for acceleration (on the dummy driver SDL's software
// renderer, which draws into the same surface): each screen pixel a block of the
// letterbox's scale, the border black.
TEST_F(NSdlFixture, TheFrameIsScaledIntoTheWindowAndChangesFollowIt) {
  for (const char *acceleration : {"", "1"}) {
    SCOPED_TRACE(*acceleration ? "renderer" : "software");
    setenv("SDL_FRAMEBUFFER_ACCELERATION", acceleration, 1);
    P.reset();
    CreateWithScreen();
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    SDL_Window *w = TheWindow();
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 1000, 600); // scale 3, 20 black columns either side
    Keys();                          // the resize arrives
    const auto pixel = [&](int x, int y) {
      SDL_Surface *s = SDL_GetWindowSurface(w);
      Uint32 v = 0;
      std::memcpy(&v,
                  static_cast<uint8_t *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                  s->format->BytesPerPixel);
      Uint8 r, g, b;
      SDL_GetRGB(v, s->format, &r, &g, &b);
      return std::array<uint8_t, 3>{r, g, b};
    };
    const auto colour = [&](int index) { return P->Palette[index]; };
    P->Framebuffer[50 * FrameWidth + 100] = 4;
    P->Framebuffer[199 * FrameWidth + 319] = 14;
    P->Present();
    EXPECT_EQ(pixel(20 + 300, 150), colour(4));
    EXPECT_EQ(pixel(20 + 302, 152), colour(4));
    EXPECT_EQ(pixel(20 + 303, 152), colour(0));
    EXPECT_EQ(pixel(20 + 302, 153), colour(0));
    EXPECT_EQ(pixel(20 + 959, 599), colour(14));
    EXPECT_EQ(pixel(19, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(pixel(980, 599), (std::array<uint8_t, 3>{0, 0, 0}));
    // A change shows after the next Present, and so does a new palette.
    P->Framebuffer[50 * FrameWidth + 101] = 9;
    EXPECT_EQ(pixel(20 + 303, 150), colour(0));
    P->Present();
    EXPECT_EQ(pixel(20 + 305, 152), colour(9));
    EXPECT_EQ(pixel(20 + 300, 150), colour(4));
    P->Palette[4] = {1, 2, 3};
    P->Present();
    EXPECT_EQ(pixel(20 + 300, 150), (std::array<uint8_t, 3>{1, 2, 3}));
  }
}

TEST_F(NSdlFixture, OpeningTheScreenClearsTheFramebuffer) {
  Create();
  P->Framebuffer[100] = 9;
  ASSERT_TRUE(P->OpenGraphics());
  EXPECT_EQ(P->Framebuffer[100], 0);
  P->Framebuffer[100] = 9;
  P->Present();
  ASSERT_TRUE(P->OpenGraphics()); // again: same window, cleared screen
  EXPECT_EQ(P->Framebuffer[100], 0);
}

// A whole redraw (here after an exposure) paints the bars around the picture black
// and the picture itself, whatever the window surface held before.
TEST_F(NSdlFixture, AWholeRedrawPaintsEveryPixelOfTheWindow) {
  CreateWithScreen();
  SDL_Window *w = TheWindow();
  ASSERT_NE(w, nullptr);
  SDL_SetWindowSize(w, 1000, 640); // scale 3: the picture at (20, 20), bars on all sides
  Keys();
  P->Framebuffer[0] = 12;
  P->Framebuffer[199 * FrameWidth + 319] = 10;
  P->Present();
  SDL_Surface *s = SDL_GetWindowSurface(w);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  e.window.windowID = SDL_GetWindowID(w);
  Push(e);
  Keys();
  const auto pixel = [&](int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<uint8_t *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return std::array<uint8_t, 3>{r, g, b};
  };
  const std::array<uint8_t, 3> black = {0, 0, 0};
  const struct {
    int X, Y;
    std::array<uint8_t, 3> Colour;
  } spots[] = {
      {0, 0, black},
      {999, 0, black},
      {500, 19, black},
      {500, 620, black},
      {19, 300, black},
      {980, 300, black},
      {0, 639, black},
      {20, 20, P->Palette[12]},
      {22, 22, P->Palette[12]},
      {23, 20, P->Palette[0]},
      {979, 619, P->Palette[10]},
      {500, 300, P->Palette[0]},
  };
  for (const auto &spot : spots) {
    SCOPED_TRACE(testing::Message() << "(" << spot.X << ", " << spot.Y << ")");
    EXPECT_EQ(pixel(spot.X, spot.Y), spot.Colour);
  }
}

TEST_F(NSdlFixture, KeysArriveAsCp437TextAndScanCodes) {
  CreateWithScreen();
  PushText("a\xC3\xA4\xE2\x82\xAC\xC3\x9F"); // a ä € ß
  PushKey(SDLK_a);                           // its text came above: no second key
  PushKey(SDLK_UP);
  PushKey(SDLK_RETURN);
  PushKey(SDLK_F1);
  PushKey(SDLK_KP_8);
  PushKey(SDLK_KP_8, KMOD_NUM); // types "8" as text instead
  PushKey(SDLK_F11);            // fullscreen, not a key for the program
  PushKey(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(Keys(), (std::vector<uint16_t>{'a', 0x84, 0xE1, 72 * 256, 13, 59 * 256, 72 * 256}));
}

TEST_F(NSdlFixture, F11AndAltEnterToggleFullscreen) {
  CreateWithScreen();
  SDL_Window *w = TheWindow();
  ASSERT_NE(w, nullptr);
  PushKey(SDLK_F11);
  Keys();
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN);
  PushKey(SDLK_RETURN, KMOD_RALT);
  Keys();
  EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(NSdlFixture, MouseGivesScreenPixelsAndLosesNoClick) {
  CreateWithScreen();
  // The 640 x 400 window shows each screen pixel as 2 x 2.
  PushButton(true, SDL_BUTTON_LEFT, 201, 101);
  PushButton(false, SDL_BUTTON_LEFT, 200, 100);
  PushButton(true, SDL_BUTTON_RIGHT, 0, 399);
  PushButton(true, SDL_BUTTON_MIDDLE, 639, 0);
  PushButton(false, SDL_BUTTON_RIGHT, 639, 0);
  PushButton(false, SDL_BUTTON_MIDDLE, 2000, -40); // outside: kept on the screen
  struct {
    int16_t X, Y;
    uint8_t B;
  } expected[] = {{100, 50, 1}, {100, 50, 0}, {0, 199, 2}, {319, 0, 6},
                  {319, 0, 4},  {319, 0, 0},  {319, 0, 0}};
  for (auto e : expected) {
    NMouseSample s = Mouse();
    EXPECT_EQ((std::tuple{s.X, s.Y, s.Buttons}), (std::tuple{e.X, e.Y, e.B}));
  }
  EXPECT_TRUE(P->MousePresent());
  P->SetMouseRange(0, 99, 0, 49);
  NMouseSample s = Mouse();
  EXPECT_EQ((std::pair{s.X, s.Y}), (std::pair{int16_t(99), int16_t(0)}));
  P->SetMousePosition(40, 30);
  s = Mouse();
  EXPECT_EQ((std::pair{s.X, s.Y}), (std::pair{int16_t(40), int16_t(30)}));
}

std::vector<NContactChange> TakeContacts(NPlatform &p) {
  std::vector<NContactChange> all;
  for (NContactChange c; p.TakeContact(c);) all.push_back(c);
  return all;
}

TEST_F(NSdlFixture, WatchedKeysAndButtonsComeAsContactsOnly) {
  CreateWithScreen();
  NKeyContacts contacts;
  contacts.Keys = {HidSpace, HidLeftCtrl};
  contacts.Buttons = {0, PlatRightButton};
  P->WatchContacts(contacts);
  const uint64_t before = P->NowMicros();
  PushScancode(true, SDL_SCANCODE_SPACE);
  PushText(" ");                          // the watched key's text
  PushScancode(true, SDL_SCANCODE_SPACE); // held: the key repeats
  PushText(" ");
  PushScancode(true, SDL_SCANCODE_LCTRL);
  PushScancode(true, SDL_SCANCODE_E, KMOD_LCTRL); // no Ctrl+E with the paddle held
  PushScancode(false, SDL_SCANCODE_SPACE);
  PushScancode(false, SDL_SCANCODE_LCTRL);
  PushScancode(true, SDL_SCANCODE_RCTRL); // not watched: still Ctrl
  PushScancode(true, SDL_SCANCODE_Q, KMOD_RCTRL);
  PushScancode(true, SDL_SCANCODE_A);
  PushText("a");
  EXPECT_EQ(Keys(), (std::vector<uint16_t>{kbCtrlQ, 'a'}));
  PushButton(true, SDL_BUTTON_RIGHT, 20, 20);
  PushButton(true, SDL_BUTTON_LEFT, 40, 40); // not watched: the mouse's
  PushButton(false, SDL_BUTTON_RIGHT, 40, 40);
  NMouseSample m = Mouse();
  EXPECT_EQ((std::tuple{m.X, m.Y, m.Buttons}), (std::tuple{int16_t(20), int16_t(20), uint8_t(1)}));
  EXPECT_FALSE(P->PollKey());
  const uint64_t after = P->NowMicros();

  const std::vector<NContactChange> got = TakeContacts(*P);
  const std::vector<std::pair<int, bool>> expected = {{0, true},  {1, true}, {0, false},
                                                      {1, false}, {1, true}, {1, false}};
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ((std::pair<int, bool>{got[i].Contact, got[i].Closed}), expected[i]) << i;
    EXPECT_GE(got[i].Micros, i ? got[i - 1].Micros : before) << i;
    EXPECT_LE(got[i].Micros, after) << i;
  }
  // The watch ended: Space types again.
  P->WatchContacts({});
  PushScancode(true, SDL_SCANCODE_SPACE);
  PushText(" ");
  EXPECT_EQ(Keys(), (std::vector<uint16_t>{' '}));
  EXPECT_TRUE(TakeContacts(*P).empty());
}

// The X server's own time of a key or button event, passed on by SDL just before
// the event it makes of it, stamps the contact's change: the loop that takes the
// event late does not make the edge late.
TEST_F(NSdlFixture, AnEdgeIsStampedWithTheServersTimeOfItsEvent) {
  CreateWithScreen();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  NKeyContacts contacts;
  contacts.Keys = {HidLeftCtrl, 0};
  contacts.Buttons = {0, PlatRightButton};
  P->WatchContacts(contacts);
  // The program's clock against the monotonic one, on which the server stamps.
  const auto monotonic = [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  const int64_t offset = static_cast<int64_t>(P->NowMicros()) - monotonic();
  std::this_thread::sleep_for(std::chrono::milliseconds(40)); // the platform's clock began
  const int64_t serverMs = monotonic() / 1000 - 30;           // 30 ms ago
  SDL_SysWMmsg messages[4] = {};
  const auto serverEvent = [&](int i, int type, unsigned button, int64_t ms) {
    SDL_VERSION(&messages[i].version);
    messages[i].subsystem = SDL_SYSWM_X11;
    XEvent &x = messages[i].msg.x11.event;
    x.type = type;
    if (type == KeyPress || type == KeyRelease)
      x.xkey.time = static_cast<Time>(ms);
    else {
      x.xbutton.time = static_cast<Time>(ms);
      x.xbutton.button = button;
    }
    SDL_Event e = {};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &messages[i];
    Push(e);
  };
  serverEvent(0, KeyPress, 0, serverMs);
  PushScancode(true, SDL_SCANCODE_LCTRL);
  serverEvent(1, KeyRelease, 0, serverMs + 10);
  PushScancode(false, SDL_SCANCODE_LCTRL);
  serverEvent(2, ButtonPress, 3, serverMs + 20); // button 3: the right one
  PushButton(true, SDL_BUTTON_RIGHT, 20, 20);
  serverEvent(3, ButtonPress, 1, serverMs + 25); // the left button's event ...
  PushButton(false, SDL_BUTTON_RIGHT, 20, 20);   // ... is not this release's
  const int64_t now = static_cast<int64_t>(P->NowMicros());
  const std::vector<NContactChange> got = TakeContacts(*P);
  ASSERT_EQ(got.size(), 4u);
  for (int i = 0; i < 3; ++i) { // the middle of the server's millisecond
    const int64_t expected = (serverMs + 10 * i) * 1000 + offset + 500;
    EXPECT_NEAR(static_cast<double>(got[i].Micros), static_cast<double>(expected), 50) << i;
  }
  EXPECT_GE(static_cast<int64_t>(got[3].Micros), now - 1000); // when it was taken
  EXPECT_EQ(got[3].Contact, 1);
  EXPECT_FALSE(got[3].Closed);
}

// Status lines that the test changes from its own thread.
struct NSteeredLines : NModemLines {
  std::mutex Lock;
  std::condition_variable Changed;
  int Now = 0, Next = -1;
  bool Stopped = false;
  int WaitChange() override {
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [&] { return Stopped || Next >= 0; });
    if (Stopped) return -1;
    Now = std::exchange(Next, -1);
    return Now;
  }
  int Lines() override {
    std::lock_guard<std::mutex> hold(Lock);
    return Now;
  }
  void Interrupt() override {
    std::lock_guard<std::mutex> hold(Lock);
    Stopped = true;
    Changed.notify_all();
  }
  void Set(int lines) {
    std::lock_guard<std::mutex> hold(Lock);
    Next = lines;
    Changed.notify_all();
  }
};

// A serial key's change, stamped on the port's thread, ends the loop's idle wait
// at once, not at the next clock tick: the keyer and its sidetone follow it.
TEST_F(NSdlFixture, ASerialKeysChangeEndsTheIdleWait) {
  CreateWithScreen();
  auto *polled = dynamic_cast<NPolledPlatform *>(P.get());
  ASSERT_NE(polled, nullptr);
  auto lines = std::make_unique<NSteeredLines>();
  NSteeredLines *steered = lines.get();
  polled->WatchSerialLines(std::move(lines));
  // Without the wake the wait would end only at the next tick, every time; a
  // machine busy elsewhere is given three tries.
  bool beforeTheTick = false;
  for (int attempt = 0; attempt < 3 && !beforeTheTick; ++attempt) {
    const uint32_t tick = P->TickCount();
    while (P->TickCount() == tick) P->IdleWait(); // just after a tick
    const uint32_t start = P->TickCount();
    std::thread change([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      steered->Set(attempt % 2 ? 0 : ModemCts);
    });
    NContactChange c;
    P->IdleWait();
    beforeTheTick = P->TickCount() == start && P->TakeContact(c) && c.Closed == (attempt % 2 == 0);
    change.join();
    while (P->TakeContact(c)) {
    }
  }
  EXPECT_TRUE(beforeTheTick);
}

TEST_F(NSdlFixture, ClosingTheWindowRequestsQuit) {
  CreateWithScreen();
  EXPECT_FALSE(P->QuitRequested());
  SDL_Event e = {};
  e.type = SDL_QUIT;
  Push(e);
  EXPECT_TRUE(P->QuitRequested());
}

TEST_F(NSdlFixture, TerminationSignalsRequestQuitAndTheHandlersAreRestoredAfterwards) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction before = {};
    sigaction(sig, nullptr, &before);
    Create();
    EXPECT_FALSE(P->QuitRequested());
    std::raise(sig);
    EXPECT_TRUE(P->QuitRequested()) << sig;
    P.reset();
    struct sigaction after = {};
    sigaction(sig, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << sig;
  }
}

TEST_F(NSdlFixture, ASignalThatCameBeforeThePlatformIsNotForgotten) {
  ASSERT_TRUE(InstallQuitSignals()); // as the program does first thing
  std::raise(SIGTERM);
  Create();
  EXPECT_TRUE(P->QuitRequested());
  P.reset();
  EXPECT_TRUE(QuitSignalled()); // the program's handlers stay
  RemoveQuitSignals();
}

TEST_F(NSdlFixture, TheUnitIntervalSetsItsFlagAtItsDeadline) {
  Create();
  volatile uint8_t flag = 0;
  uint64_t start = P->NowMicros();
  P->StartInterval(20000, &flag);
  while (!flag) P->IdleWait();
  EXPECT_GE(P->NowMicros(), start + 20000);
  P->StartInterval(20000, &flag);
  P->CancelInterval();
  uint64_t later = P->NowMicros() + 60000;
  while (P->NowMicros() < later) P->IdleWait();
  EXPECT_EQ(flag, 0);
}

TEST_F(NSdlFixture, AnIdleWaitThatFindsTheUnitElapsedReturnsAtOnce) {
  Create();
  // The deadline passes before the wait looks: the wait sets the flag and must
  // leave the loop to handle the unit, not sleep on to the next clock tick.
  int crossed = 0;
  for (int i = 0; i < 5; ++i) {
    volatile uint8_t flag = 0;
    const uint32_t before = P->TickCount();
    P->StartInterval(1000, &flag);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    P->IdleWait();
    EXPECT_NE(flag, 0);
    if (P->TickCount() != before) ++crossed;
  }
  EXPECT_LT(crossed, 3) << "waits that slept to the next clock tick";
}

// Collects what the backend hands to the audio device.
struct NCapture {
  std::mutex Lock;
  std::vector<int16_t> Samples;
  void Attach(NPlatform &p) {
    p.Audio()->SetCapture([this](const int16_t *s, size_t n) {
      std::lock_guard guard(Lock);
      Samples.insert(Samples.end(), s, s + n);
    });
  }
  // Peak of the samples captured since `from`; sets from to the end.
  int PeakSince(size_t &from) {
    std::lock_guard guard(Lock);
    int peak = 0;
    for (size_t i = from; i < Samples.size(); ++i) peak = std::max(peak, std::abs(int(Samples[i])));
    from = Samples.size();
    return peak;
  }
};

// Waits (in the backend's idle wait) until the captured stream shows `sounding`.
bool WaitFor(NPlatform &p, NCapture &capture, bool sounding) {
  size_t from = 0;
  for (uint64_t end = p.NowMicros() + 5000000; p.NowMicros() < end;) {
    p.IdleWait();
    capture.PeakSince(from);
    uint64_t until = p.NowMicros() + 50000; // a stretch longer than the latency
    while (p.NowMicros() < until) p.IdleWait();
    if ((capture.PeakSince(from) > 1000) == sounding) return true;
  }
  return false;
}

TEST_F(NSdlFixture, ToneReachesTheCaptureHookWithTheDummyAudioDriver) {
  Create("dummy");
  ASSERT_GT(P->Audio()->SampleRate(), 0);
  EXPECT_EQ(P->ToneLatencyMicros(), P->Audio()->Latency());
  EXPECT_GE(P->Audio()->Latency(), 40000u);
  EXPECT_LE(P->Audio()->Latency(), 80000u);
  EXPECT_FALSE(P->NoSoundOutput());
  NCapture capture;
  capture.Attach(*P);
  ASSERT_TRUE(WaitFor(*P, capture, false));
  P->ToneOn(600);
  EXPECT_TRUE(WaitFor(*P, capture, true));
  P->ToneOff();
  EXPECT_TRUE(WaitFor(*P, capture, false));
  P->WrongKeySound();
  P->Audio()->SetCapture({});
}

// The program's first stream stays open through the silence after it until the
// device's rate is fitted (8 s), so that a sending opened later begins at that
// rate; a silence closes it then, and the streams after it after the usual
// silence.
void WaitForTheFirstStream(NPlatform &p) {
  ASSERT_TRUE(p.Audio()->DeviceOpen());
  for (uint64_t until = p.NowMicros() + 9000000; p.NowMicros() < until && p.Audio()->DeviceOpen();)
    p.IdleWait();
  ASSERT_FALSE(p.Audio()->DeviceOpen());
}

TEST_F(NSdlFixture, TheFirstStreamStaysOpenUntilTheDevicesRateIsFitted) {
  Create("dummy");
  uint64_t until = P->NowMicros() + IdleCloseMicros + 500000;
  while (P->NowMicros() < until) P->IdleWait();
  EXPECT_TRUE(P->Audio()->DeviceOpen()) << "closed before the rate was fitted";
  WaitForTheFirstStream(*P);
  EXPECT_GT(P->Audio()->MappingMoves().Corrections, 0u);
  P->ToneOn(600);
  P->ToneOff();
  ASSERT_TRUE(P->Audio()->DeviceOpen());
  until = P->NowMicros() + IdleCloseMicros + 500000;
  while (P->NowMicros() < until && P->Audio()->DeviceOpen()) P->IdleWait();
  EXPECT_FALSE(P->Audio()->DeviceOpen()) << "a later stream waited for the rate too";
}

TEST_F(NSdlFixture, AfterASilenceTheDeviceClosesAndTheNextToneOpensIt) {
  Create("dummy");
  WaitForTheFirstStream(*P);
  NCapture capture;
  capture.Attach(*P);
  P->ToneOn(600);
  ASSERT_TRUE(WaitFor(*P, capture, true));
  // A running unit interval keeps the device open through a long silence.
  volatile uint8_t flag = 0;
  P->ToneOff();
  P->StartInterval(3000000, &flag);
  uint64_t until = P->NowMicros() + IdleCloseMicros + 300000;
  while (P->NowMicros() < until) P->IdleWait();
  EXPECT_TRUE(P->Audio()->DeviceOpen());
  P->CancelInterval();
  until = P->NowMicros() + IdleCloseMicros + 300000;
  while (P->NowMicros() < until && P->Audio()->DeviceOpen()) P->IdleWait();
  EXPECT_FALSE(P->Audio()->DeviceOpen());
  P->ToneOn(600);
  EXPECT_TRUE(P->Audio()->DeviceOpen());
  EXPECT_TRUE(WaitFor(*P, capture, true));
  P->Audio()->SetCapture({});
}

TEST_F(NSdlFixture, TheDiskAudioDriverWritesWhatTheHookSees) {
  ScopedTempDir dir;
  auto file = dir.Path / "audio.raw";
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "5", 1);
  Create("disk");
  NCapture capture;
  capture.Attach(*P);
  P->ToneOn(600);
  EXPECT_TRUE(WaitFor(*P, capture, true));
  P.reset(); // closes the device and the file
  std::vector<int16_t> written(std::filesystem::file_size(file) / sizeof(int16_t));
  std::FILE *f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(written.data(), sizeof(int16_t), written.size(), f), written.size());
  std::fclose(f);
  // While the device is still paused SDL writes silence without asking for samples,
  // so the file may start with more silence than the hook saw: align on the tone.
  const auto toneInCapture = std::find_if(capture.Samples.begin(), capture.Samples.end(),
                                          [](int16_t v) { return v != 0; });
  const auto toneInFile =
      std::find_if(written.begin(), written.end(), [](int16_t v) { return v != 0; });
  ASSERT_NE(toneInCapture, capture.Samples.end());
  ASSERT_NE(toneInFile, written.end());
  const ptrdiff_t lead = (toneInFile - written.begin()) - (toneInCapture - capture.Samples.begin());
  ASSERT_GE(lead, 0);
  // Every buffer the hook saw went to the device (the last may not have been written).
  const size_t common = std::min(written.size() - size_t(lead), capture.Samples.size());
  EXPECT_GE(common + 4096, capture.Samples.size());
  EXPECT_TRUE(
      std::equal(written.begin() + lead, written.begin() + lead + common, capture.Samples.begin()));
}

TEST_F(NSdlFixture, WithoutAnAudioDeviceTheProgramRunsSilently) {
  Create("no-such-driver");
  EXPECT_EQ(P->Audio()->SampleRate(), 0);
  EXPECT_TRUE(P->NoSoundOutput());
  P->ToneOn(600);
  P->WrongKeySound();
  P->ToneOff();
  EXPECT_TRUE(P->OpenGraphics());
}

} // namespace

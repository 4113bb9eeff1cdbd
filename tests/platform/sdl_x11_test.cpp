// The SDL backend's window on a private X server (Xvfb): every pixel of the window
// read back from the server, as the frame scaled, letterboxed and kept up to date.
// Skipped without Xvfb.
#include "platform/sdl_platform.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
// After the test framework: Xlib's macros (None, Bool) would clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#ifdef ZIRPEL_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// SDL on X11 talks to the session bus through libdbus, which keeps a buffer to the
// end of the process: no leak of the program's (read by LeakSanitizer, if built in).
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace {

// An Xvfb of its own; it tells its display number through a pipe.
struct NPrivateX {
  pid_t Pid = 0;
  std::string Name;

  // Servers started at the same moment (tests run in parallel) may choose the same
  // free display; the one that loses ends at once (even after it told its number),
  // and is started again. A server counts as started once it takes a connection.
  bool Start(const char *screen) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (StartOnce(screen) && Accepts()) return true;
      if (Pid > 0) kill(Pid, SIGTERM), waitpid(Pid, nullptr, 0);
      Pid = 0;
    }
    return false;
  }

  bool Accepts() const {
    Display *d = XOpenDisplay(Name.c_str());
    if (!d) return false;
    XCloseDisplay(d);
    return true;
  }

  bool StartOnce(const char *screen) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    Pid = fork();
    if (Pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
             static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    const ssize_t n = Pid > 0 ? read(fds[0], number, sizeof number - 1) : -1;
    close(fds[0]);
    if (n <= 0) return false;
    Name = ":" + std::string(number, static_cast<size_t>(n - (number[n - 1] == '\n')));
    return true;
  }
  ~NPrivateX() {
    if (Pid <= 0) return;
    kill(Pid, SIGTERM);
    waitpid(Pid, nullptr, 0);
  }
};

using NRgb = std::array<uint8_t, 3>;

struct NX11Fixture : ::testing::Test {
  NPrivateX Server;
  std::unique_ptr<NPlatform> P;
  SDL_Window *Window = nullptr;
  Display *X = nullptr;
  ::Window XWindow = 0;

  void Open(const char *screen = "1280x1024x24") {
    if (!Server.Start(screen)) GTEST_SKIP() << "no Xvfb";
    setenv("DISPLAY", Server.Name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    P = CreateSdlPlatform();
    ASSERT_NE(P, nullptr);
    ASSERT_TRUE(P->OpenGraphics());
    for (Uint32 id = 1; id < 64 && !Window; ++id) Window = SDL_GetWindowFromID(id);
    ASSERT_NE(Window, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(Window, &info));
    X = info.info.x11.display;
    XWindow = info.info.x11.window;
  }
  void TearDown() override { P.reset(); }

  // Lets the backend take in the server's events for a while (a resize, an exposure).
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      XSync(X, False);
      P->PollKey();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Every pixel of the window compared with the frame scaled by `scale` at (x0, y0)
  // and black around it; the first difference is reported.
  void ExpectWindowShowsFrame(int width, int height, int x0, int y0, int scale) {
    XSync(X, False);
    XImage *image = XGetImage(X, XWindow, 0, 0, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int wrong = 0;
    for (int v = 0; v < height; ++v)
      for (int u = 0; u < width; ++u) {
        const int sx = u - x0, sy = v - y0;
        NRgb expected = {0, 0, 0};
        if (sx >= 0 && sy >= 0 && sx < FrameWidth * scale && sy < FrameHeight * scale)
          expected = P->Palette[P->Framebuffer[sy / scale * FrameWidth + sx / scale] & 15];
        const unsigned long pixel = XGetPixel(image, u, v);
        const NRgb got = {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                          static_cast<uint8_t>(pixel)};
        if (got != expected && wrong++ == 0)
          ADD_FAILURE() << "window pixel (" << u << ", " << v << ") is " << int(got[0]) << ","
                        << int(got[1]) << "," << int(got[2]) << ", expected " << int(expected[0])
                        << "," << int(expected[1]) << "," << int(expected[2]);
      }
    XDestroyImage(image);
    EXPECT_EQ(wrong, 0) << "pixels differ";
  }
  void Pattern(int seed) {
    for (int y = 0; y < FrameHeight; ++y)
      for (int x = 0; x < FrameWidth; ++x)
        P->Framebuffer[y * FrameWidth + x] = static_cast<uint8_t>((x * 7 + y * 3 + seed) % 16);
  }
};

TEST_F(NX11Fixture, TheWindowShowsTheFrameScaledAndFollowsEveryChange) {
  Open();
  if (IsSkipped() || HasFatalFailure()) return;
  // Three times enlarged on a 1280 x 1024 screen: the window is exactly the frame.
  int w = 0, h = 0;
  SDL_GetWindowSize(Window, &w, &h);
  ASSERT_EQ(w, 960);
  ASSERT_EQ(h, 600);
  Pattern(0);
  P->Present();
  {
    SCOPED_TRACE("whole frame");
    ExpectWindowShowsFrame(960, 600, 0, 0, 3);
  }
  // A pointer-sized change, at the frame's edges too.
  for (const NFrameRect r :
       {NFrameRect{100, 50, 11, 16}, NFrameRect{0, 0, 1, 1}, NFrameRect{309, 184, 11, 16}}) {
    for (int y = r.Y; y < r.Y + r.H; ++y)
      for (int x = r.X; x < r.X + r.W; ++x) P->Framebuffer[y * FrameWidth + x] = 15;
    P->Present();
    SCOPED_TRACE(testing::Message() << "change at " << r.X << ", " << r.Y);
    ExpectWindowShowsFrame(960, 600, 0, 0, 3);
  }
  {
    SCOPED_TRACE("new palette");
    P->Palette[7] = {1, 2, 3};
    P->Present();
    ExpectWindowShowsFrame(960, 600, 0, 0, 3);
  }
}

TEST_F(NX11Fixture, AResizedWindowIsLetterboxedAndAnExposedOneRepainted) {
  Open();
  if (IsSkipped() || HasFatalFailure()) return;
  Pattern(5);
  P->Present();
  // Scale 2 in 700 x 500: the picture at (30, 50), black bars on all four sides.
  SDL_SetWindowSize(Window, 700, 500);
  Settle();
  {
    SCOPED_TRACE("resized");
    ExpectWindowShowsFrame(700, 500, 30, 50, 2);
  }
  // Another client paints over the window; the exposure that follows repaints it.
  GC gc = XCreateGC(X, XWindow, 0, nullptr);
  XSetForeground(X, gc, 0xFFFFFF);
  XFillRectangle(X, XWindow, gc, 0, 0, 700, 500);
  XFreeGC(X, gc);
  XClearArea(X, XWindow, 0, 0, 0, 0, True);
  Settle();
  {
    SCOPED_TRACE("exposed");
    ExpectWindowShowsFrame(700, 500, 30, 50, 2);
  }
  // Back to a size the frame fills at scale 4, with a change made meanwhile.
  P->Framebuffer[199 * FrameWidth + 319] = 12;
  SDL_SetWindowPosition(Window, 0, 0); // read back only where it is on the screen
  SDL_SetWindowSize(Window, 1280, 800);
  Settle();
  P->Present();
  SCOPED_TRACE("scale 4");
  ExpectWindowShowsFrame(1280, 800, 0, 0, 4);
}

// At 18 times the server's fixed-point scaling would start frame column 114 one
// window pixel late; such a window is drawn exactly all the same.
TEST_F(NX11Fixture, AWindowOfEighteenTimesTheFrameIsExactToo) {
  Open("5760x3600x24");
  if (IsSkipped() || HasFatalFailure()) return;
  Pattern(0);
  SDL_SetWindowPosition(Window, 0, 0);
  SDL_SetWindowSize(Window, 5760, 3600);
  Settle();
  P->Present();
  XSync(X, False);
  XImage *image = XGetImage(X, XWindow, 2040, 0, 40, 1, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  for (int u = 2040; u < 2080; ++u) {
    SCOPED_TRACE(testing::Message() << "window column " << u);
    const unsigned long pixel = XGetPixel(image, u - 2040, 0);
    const NRgb expected = P->Palette[P->Framebuffer[u / 18]];
    EXPECT_EQ((NRgb{static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                    static_cast<uint8_t>(pixel)}),
              expected);
  }
  XDestroyImage(image);
}

#ifdef ZIRPEL_HAVE_XTEST
// The learner's key pressed and released through the server (XTest, as a device
// would), while the program's loop is busy for 30 ms before it looks: each edge
// is stamped with the server's time of it, within the millisecond the server
// took it in, not with the moment the loop came round to it.
TEST_F(NX11Fixture, TheKeysEdgesCarryTheServersTimeThoughTheLoopTakesThemLate) {
  Open();
  if (IsSkipped() || HasFatalFailure()) return;
  NKeyContacts contacts;
  contacts.Keys = {HidSpace, 0};
  contacts.Buttons = {0, PlatLeftButton};
  P->WatchContacts(contacts);
  Display *injector = XOpenDisplay(Server.Name.c_str());
  ASSERT_NE(injector, nullptr);
  int event, error, major, minor;
  if (!XTestQueryExtension(injector, &event, &error, &major, &minor)) {
    XCloseDisplay(injector);
    GTEST_SKIP() << "no XTest";
  }
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(Window, &wx, &wy);
  XTestFakeMotionEvent(injector, DefaultScreen(injector), wx + 100, wy + 100, 0);
  XSync(injector, False);
  Settle();
  const KeyCode space = XKeysymToKeycode(injector, XK_space);
  for (int i = 0; i < 8; ++i) {
    const bool down = i % 2 == 0, key = i < 4;
    SCOPED_TRACE(testing::Message() << (key ? "key " : "button ") << (down ? "down" : "up"));
    const uint64_t before = P->NowMicros();
    if (key)
      XTestFakeKeyEvent(injector, space, down, 0);
    else
      XTestFakeButtonEvent(injector, 1, down, 0);
    XSync(injector, False); // the server has taken the edge in
    const uint64_t after = P->NowMicros();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    NContactChange c;
    for (int wait = 0; wait < 200 && !P->TakeContact(c); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(c.Contact, key ? 0 : 1);
    EXPECT_EQ(c.Closed, down);
    EXPECT_GT(c.Micros + 1000, before);
    EXPECT_LE(c.Micros, after + 500);
  }
  // Space reached the program as no key.
  EXPECT_EQ(P->PollKey(), 0);
  XCloseDisplay(injector);
}
#endif

} // namespace

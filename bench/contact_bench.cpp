// How exactly the SDL backend stamps the learner's key on X11: key and button
// edges injected through the XTest extension at known times, while the program's
// loop is busy (it takes the event up to 40 ms later) and while it waits idle.
// Prints the error of the contact's stamp against the injection, and that of the
// moment the loop took the change, which is what an event stamped on arrival
// would carry. Needs an X server with XTest: run it under xvfb-run, or on a
// desktop whose pointer it may move.
#include "platform/sdl_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

struct NFigures {
  std::vector<double> Stamp, Taken, Inject; // microseconds
};

void Print(const char *name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto at = [&](double q) { return v[static_cast<size_t>(q * (v.size() - 1))]; };
  std::printf("  %-28s min %8.0f  p10 %8.0f  median %8.0f  p90 %8.0f  max %8.0f us\n", name,
              v.front(), at(0.1), at(0.5), at(0.9), v.back());
}

} // namespace

int main(int argc, char **argv) {
  const int edges = argc > 1 ? std::atoi(argv[1]) : 200;
  setenv("SDL_VIDEODRIVER", "x11", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto p = CreateSdlPlatform();
  if (!p || !p->OpenGraphics()) {
    std::puts("no SDL platform on X11");
    return 1;
  }
  Display *x = XOpenDisplay(nullptr);
  int event, error, major, minor;
  if (!x || !XTestQueryExtension(x, &event, &error, &major, &minor)) {
    std::puts("no X server with XTest");
    return 1;
  }
  SDL_Window *window = nullptr;
  for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetWindowPosition(window, &wx, &wy);
  SDL_GetWindowSize(window, &ww, &wh);
  NKeyContacts contacts;
  contacts.Keys = {HidSpace, 0};
  contacts.Buttons = {0, PlatLeftButton};
  p->WatchContacts(contacts);
  XTestFakeMotionEvent(x, DefaultScreen(x), wx + ww / 2, wy + wh / 2, 0);
  XSync(x, False);
  for (int i = 0; i < 30; ++i) {
    p->PollKey();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  NContactChange c;
  while (p->TakeContact(c)) {
  }
  const KeyCode space = XKeysymToKeycode(x, XK_space);
  std::mt19937 random(7);

  // One edge: injected at a known time (between the request and the server's
  // answer), taken by the loop after `busy` microseconds, or by its idle wait.
  const auto edge = [&](int i, bool idle, NFigures &f) {
    const bool down = i % 2 == 0, key = (i / 2) % 2 == 0;
    const auto inject = [&] {
      const uint64_t t0 = p->NowMicros();
      if (key)
        XTestFakeKeyEvent(x, space, down, 0);
      else
        XTestFakeButtonEvent(x, 1, down, 0);
      XSync(x, False);
      const uint64_t t1 = p->NowMicros();
      f.Inject.push_back(double(t1 - t0));
      return (t0 + t1) / 2.0;
    };
    double at = 0;
    if (idle) {
      // The loop waits; the edge comes from another thread after a while.
      std::thread injector([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(3000 + random() % 20000));
        at = inject();
      });
      while (!p->TakeContact(c)) p->IdleWait();
      injector.join();
    } else {
      at = inject();
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
      while (!p->TakeContact(c)) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const uint64_t taken = p->NowMicros();
    if (c.Closed != down)
      std::printf("edge %d: contact %s, expected %s\n", i, c.Closed ? "closed" : "open",
                  down ? "closed" : "open");
    f.Stamp.push_back(double(c.Micros) - at);
    f.Taken.push_back(double(taken) - at);
  };
  for (bool idle : {false, true}) {
    NFigures f;
    for (int i = 0; i < edges; ++i) edge(i, idle, f);
    std::printf("%s loop, %d edges (keys and buttons), error against the injection:\n",
                idle ? "idle" : "busy (0-40 ms)", edges);
    Print("contact's stamp", f.Stamp);
    Print("when the loop took it", f.Taken);
    Print("injection's own span", f.Inject);
  }
  XCloseDisplay(x);
  return 0;
}

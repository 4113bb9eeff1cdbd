// Time of a full repaint of the desktop with three overlapping windows (and of one
// window), on the headless platform with the program's font and images.
#include "app/desktop.h"
#include "bench/headless_screen.h"
#include "gfx/graphics.h"
#include "gui/scrollbar.h"
#include "gui/toolkit.h"
#include "gui/window.h"
#include "platform/headless_platform.h"
#include "support/mouse.h"
#include "training/solutionwindow.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Microseconds per call of paint, averaged over enough calls to take about a second.
template <typename F> double MicrosPerCall(F paint) {
  using Clock = std::chrono::steady_clock;
  int runs = 0;
  auto start = Clock::now();
  std::chrono::duration<double, std::micro> spent{};
  while (spent.count() < 1e6) {
    for (int i = 0; i < 100; ++i) paint();
    runs += 100;
    spent = Clock::now() - start;
  }
  return spent.count() / runs;
}

} // namespace

int main() {
  NBenchScreen screen;
  auto desk = std::make_unique<NMainDesktop>();
  const uint8_t all = wfClose | wfTitle | wfZoom | wfToBack | wfResize;
  desk->Insert(new NWindow(MakeRect(10, 10, 189, 129), all,
                           "Ged\x84"
                           "chtnistraining"));
  desk->Insert(new NWindow(MakeRect(70, 50, 269, 169), all, "Zuf\x84llige Gruppen"));
  auto *top = new NWindow(MakeRect(130, 30, 309, 189), all,
                          "Text \x81"
                          "ben");
  desk->Insert(top);

  double full = MicrosPerCall([&] { RedrawView(desk.get()); });
  double one = MicrosPerCall([&] { RedrawView(top); });
  std::printf("full repaint, desktop and three overlapping windows: %.1f us\n", full);
  std::printf("repaint of the topmost window:                       %.1f us\n", one);
  std::printf("one frame at 60 Hz:                                   16667 us\n");

  // The solution window of a long text, scrolled to its first and to its last line.
  std::string text;
  for (int i = 0; i < 32000; ++i) text += "abcde fghij klmno " + std::to_string(i) + "\r";
  text.pop_back();
  auto *solution = new NSolutionWindow(text.c_str(), 0);
  desk->Insert(solution);
  for (int16_t position : {int16_t(0), solution->TextScroll->Max}) {
    solution->TextScroll->Position = position;
    const double t = MicrosPerCall([&] { RedrawView(solution); });
    std::printf("solution window of %d lines at line %5d:        %8.1f us\n",
                solution->TextScroll->Max + 1, position + 1, t);
  }
  return 0;
}

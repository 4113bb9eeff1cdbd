// Pieces of the end-to-end tests that drive the real desktop on the headless machine:
// screen points, a machine that keeps copies of the screen shown at chosen moments,
// the speaker's marks from its tone log, the buttons of free-standing boxes, and a
// fixture with the started program's desktop and a script of mouse and keys.
#pragma once

#include "app/desktop.h"
#include "app/startup.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "platform/headless_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct NPoint {
  int16_t X, Y;
};

// A tone-on interval of the speaker, in virtual microseconds.
struct NMark {
  uint64_t On, Off;
};

// The headless machine, also keeping copies of the screen as it was shown at
// chosen moments (while a modal box is open, for example).
class NCapturingPlatform : public NHeadlessPlatform {
public:
  void CaptureAt(uint64_t t) { Pending.push_back(t); }
  void Present() override {
    NHeadlessPlatform::Present();
    while (!Pending.empty() && Now() >= Pending.front()) {
      HideOverlays(); // without the pointer
      Shots.emplace_back(Framebuffer, Framebuffer + FrameWidth * FrameHeight);
      ShowOverlays();
      Pending.erase(Pending.begin());
    }
  }
  std::vector<uint64_t> Pending;
  std::vector<std::vector<uint8_t>> Shots;
};

// The tone-on intervals of a tone log from `from` on (wrong-key clicks left out).
inline std::vector<NMark> ToneMarks(const std::vector<NToneEvent> &log, uint64_t from) {
  std::vector<NMark> marks;
  for (const NToneEvent &e : log) {
    if (e.Micros < from || e.Click) continue;
    if (e.Hz != 0)
      marks.push_back({e.Micros, 0});
    else if (!marks.empty() && marks.back().Off == 0)
      marks.back().Off = e.Micros;
  }
  return marks;
}

// The centre of the button with that command in a free-standing box.
inline NPoint ButtonOf(const NView &box, uint16_t command) {
  for (NView *c = box.Children; c; c = c->Next)
    if (auto *b = dynamic_cast<NButton *>(c); b && b->Command == command)
      return {int16_t(box.Bounds.X1 + b->Bounds.X1 + 20),
              int16_t(box.Bounds.Y1 + b->Bounds.Y1 + 10)};
  ADD_FAILURE() << "no button " << command;
  return {0, 0};
}

// The program started on the headless machine up to its desktop, and the script:
// every step is scheduled at T, which then moves on.
class ScriptedDesktopTest : public testing::Test {
protected:
  static constexpr uint64_t Ms = 1000;

  void SetUp() override {
    Platform = &Machine;
    StartModules();
    StartGraphics();
    StartMouse();
    // However a scenario goes wrong, every loop ends at last.
    Machine.ScriptQuit(24 * 3600000 * Ms);
    Desk = std::make_unique<NMainDesktop>();
    T = Machine.Now() + 100 * Ms;
  }
  void TearDown() override {
    Desk.reset();
    StopMouse();
    StopGraphics();
    Platform = nullptr;
  }

  void MoveTo(NPoint p, uint8_t buttons = 0) {
    Machine.ScriptMouse(T, p.X, p.Y, buttons);
    T += 20 * Ms;
  }
  void Click(NPoint p) {
    MoveTo(p);
    Machine.ScriptMouse(T, p.X, p.Y, PlatLeftButton);
    Machine.ScriptMouse(T + 50 * Ms, p.X, p.Y, 0);
    T += 100 * Ms;
  }
  void Key(uint16_t k) {
    Machine.ScriptKey(T, k);
    T += 20 * Ms;
  }
  void Type(const std::string &s) {
    for (char c : s) Key(uint8_t(c));
  }
  // Right-button press at p, moved to q, released there: a choice from a pop-up menu.
  void RightChoose(NPoint p, NPoint q) {
    MoveTo(p);
    Machine.ScriptMouse(T, p.X, p.Y, PlatRightButton);
    Machine.ScriptMouse(T + 20 * Ms, q.X, q.Y, PlatRightButton);
    Machine.ScriptMouse(T + 40 * Ms, q.X, q.Y, 0);
    T += 100 * Ms;
  }
  // Runs the desktop's loop until the script has been played and settle has passed
  // (or the program ends).
  void RunScript(uint64_t settle = 200 * Ms) {
    T += settle;
    Desk->BeginModal();
    while (Machine.Now() < T && Desk->ModalRunning()) Desk->ModalPass();
    // The clock may have gone past T to the next tick: later steps start after it.
    T = std::max(T, Machine.Now()) + 10 * Ms;
  }
  static NPoint CloseBox(const NView *w) {
    return {int16_t(w->Bounds.X1 + 8), int16_t(w->Bounds.Y1 + 8)};
  }
  std::vector<NMark> Marks(uint64_t from = 0) const { return ToneMarks(Machine.ToneLog, from); }

  NCapturingPlatform Machine;
  std::unique_ptr<NMainDesktop> Desk;
  uint64_t T = 0;
};

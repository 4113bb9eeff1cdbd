// Windows: gadgets, activation, to back, zoom, the rubber-band drags, screen buffers
// and auto-repeating icon buttons.
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gui/control_fixture.h"
#include "gui/desktop.h"
#include "gui/inputline.h"
#include "gui/screen_fixture.h"
#include "gui/view.h"
#include "gui/window.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

NRect R(int x1, int y1, int x2, int y2) {
  return MakeRect(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
}

constexpr uint8_t AllGadgets = wfClose | wfToBack | wfTitle | wfResize | wfZoom;
constexpr int Pixels = 320 * 200;

// Microseconds of BIOS tick k on the headless clock.
uint64_t TickTime(double k) {
  return uint64_t(k * 1e6 / 18.2065);
}

class WindowTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Desk = std::make_unique<NDesktop>(3);
  }
  void TearDown() override {
    Desk.reset();
    ScreenTest::TearDown();
  }

  NWindow *Open(const NRect &r, uint8_t flags = AllGadgets) {
    auto *w = new NWindow(r, flags, "Test");
    Desk->Insert(w);
    return w;
  }
  // Runs passes of the desktop's loop until the virtual clock reaches the time.
  void RunUntil(uint64_t micros) {
    Desk->BeginModal();
    while (Machine.Now() < micros) Desk->ModalPass();
  }
  void Press(int x, int y) {
    MouseX = int16_t(x), MouseY = int16_t(y), MouseButtons = 1;
    Desk->HandleEvent(evMouse, mbLeftDown);
  }
  std::vector<NView *> Windows() {
    std::vector<NView *> v;
    for (NView *c = Desk->Children; c; c = c->Next) v.push_back(c);
    return v;
  }

  NTestGadgetImages Gadgets;
  std::unique_ptr<NDesktop> Desk;
};

struct NGadget {
  uint16_t Code; // 0: the title bar
  int X, Y, Width;
  uint8_t GrowMode;
};

TEST_F(WindowTest, GadgetsAreLaidOutByTheFlags) {
  struct Case {
    uint8_t Flags;
    std::vector<NGadget> Gadgets; // in insertion order
  };
  // A 200 x 100 window.
  const Case cases[] = {
      {AllGadgets,
       {{voClose, 0, 0, 16, 3},
        {voZoom, 184, 0, 16, 6},
        {voToBack, 168, 0, 16, 6},
        {0, 16, 0, 152, 7},
        {voResize, 184, 84, 16, 12}}},
      {wfToBack | wfTitle, {{voToBack, 184, 0, 16, 6}, {0, 0, 0, 184, 7}}},
      {wfClose | wfTitle, {{voClose, 0, 0, 16, 3}, {0, 16, 0, 184, 7}}},
      {wfTitle, {{0, 0, 0, 200, 7}}},
      {0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.Flags));
    NWindow w(R(10, 10, 209, 109), c.Flags, "T");
    std::vector<NGadget> got;
    for (NView *g = w.Children; g; g = g->Next) {
      auto *icon = dynamic_cast<NIconButton *>(g);
      ASSERT_TRUE(icon || dynamic_cast<NTitleBar *>(g));
      EXPECT_EQ(g->Bounds.Height(), 16);
      EXPECT_FALSE(g->Options & ofSelectable);
      got.push_back({icon ? icon->Code : uint16_t(0), g->Bounds.X1, g->Bounds.Y1, g->Bounds.Width(),
                     g->GrowMode});
    }
    ASSERT_EQ(got.size(), c.Gadgets.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Code, c.Gadgets[i].Code) << i;
      EXPECT_EQ(got[i].X, c.Gadgets[i].X) << i;
      EXPECT_EQ(got[i].Y, c.Gadgets[i].Y) << i;
      EXPECT_EQ(got[i].Width, c.Gadgets[i].Width) << i;
      EXPECT_EQ(got[i].GrowMode, c.Gadgets[i].GrowMode) << i;
    }
  }
}

TEST_F(WindowTest, WindowAndDialogOptions) {
  NWindow w(R(0, 0, 99, 99), AllGadgets, "");
  EXPECT_EQ(w.Options, ofSelectable | ofTopSelect);
  EXPECT_EQ(w.MinWidth, 64);
  EXPECT_EQ(w.MinHeight, 48);
  NWindow dialog(R(0, 0, 99, 99), "Dialog");
  EXPECT_EQ(dialog.Options, ofSelectable | ofTopSelect | ofModal);
  EXPECT_EQ(dialog.Title, "Dialog");
  int gadgets = 0;
  for (NView *g = dialog.Children; g; g = g->Next) ++gadgets;
  EXPECT_EQ(gadgets, 2);
}

TEST_F(WindowTest, GadgetsFollowASizeChange) {
  NWindow w(R(0, 0, 199, 99), AllGadgets, "");
  w.SetBounds(0, 0, 20, 10);
  std::vector<NRect> b;
  for (NView *g = w.Children; g; g = g->Next) b.push_back(g->Bounds);
  EXPECT_EQ(b[0].X1, 0);   // close box stays
  EXPECT_EQ(b[1].X1, 204); // zoom box follows the right edge
  EXPECT_EQ(b[2].X1, 188); // to-back box too
  EXPECT_EQ(b[3].Width(), 172);
  EXPECT_EQ(b[4].X1, 204); // resize corner follows the bottom-right corner
  EXPECT_EQ(b[4].Y1, 94);
}

TEST_F(WindowTest, TheFirstClickOnAnInactiveWindowOnlyActivatesAndRaisesIt) {
  NWindow *a = Open(R(10, 10, 109, 109));
  NWindow *b = Open(R(60, 60, 159, 159));
  ASSERT_EQ(Desk->Current, b);
  Press(12, 12); // a's close box
  EXPECT_EQ(Desk->Current, a);
  EXPECT_EQ(Desk->LastChild(), a);
  EXPECT_FALSE(a->State & sfClosing);
  Press(12, 12); // now it closes
  EXPECT_TRUE(a->State & sfClosing);
  Desk->ServiceIdle();
  EXPECT_EQ(Windows(), std::vector<NView *>{b});
  EXPECT_EQ(Desk->Current, b);
}

TEST_F(WindowTest, ARightPressInsideAWindowDoesNotReachTheDesktop) {
  struct NCountingDesktop : NDesktop {
    NCountingDesktop() : NDesktop(3) {}
    void RightClick() override { ++Count; }
    int Count = 0;
  };
  auto desk = std::make_unique<NCountingDesktop>();
  auto *w = new NWindow(R(10, 10, 109, 109), AllGadgets, "");
  desk->Insert(w);
  MouseX = 50, MouseY = 50;
  desk->HandleEvent(evMouse, mbRightDown);
  EXPECT_EQ(desk->Count, 0);
  MouseX = 150;
  desk->HandleEvent(evMouse, mbRightDown);
  EXPECT_EQ(desk->Count, 1);
}

TEST_F(WindowTest, ToBackSendsTheWindowBelowAllOthers) {
  NWindow *a = Open(R(0, 0, 99, 99));
  NWindow *b = Open(R(10, 10, 109, 109));
  NWindow *c = Open(R(20, 20, 119, 119));
  Desk->State &= ~sfRedraw;
  a->HandleEvent(evCommand, voToBack); // already the bottom-most
  EXPECT_EQ(Windows(), (std::vector<NView *>{a, b, c}));
  EXPECT_FALSE(Desk->State & sfRedraw);
  EXPECT_EQ(Desk->Current, c);
  Press(20 + 68 + 4, 22); // c's to-back box, 32 pixels left of its right edge
  EXPECT_EQ(Windows(), (std::vector<NView *>{c, a, b}));
  EXPECT_EQ(Desk->Current, b);
  EXPECT_TRUE(Desk->State & sfRedraw);
}

TEST_F(WindowTest, ZoomFillsTheDesktopUpToTheMaximumAndRestores) {
  NWindow *w = Open(R(50, 40, 149, 119));
  w->HandleEvent(evCommand, voZoom);
  EXPECT_TRUE(w->State & sfZoomed);
  EXPECT_EQ(w->Bounds.X1, 0);
  EXPECT_EQ(w->Bounds.Y1, 0);
  EXPECT_EQ(w->Bounds.X2, 318);
  EXPECT_EQ(w->Bounds.Y2, 198);
  EXPECT_EQ(w->LastChild()->Bounds.X1, 318 - 15); // the resize corner followed
  w->HandleEvent(evCommand, voZoom);
  EXPECT_FALSE(w->State & sfZoomed);
  EXPECT_EQ(w->Bounds.X1, 50);
  EXPECT_EQ(w->Bounds.Y2, 119);
  EXPECT_EQ(w->LastChild()->Bounds.X1, 100 - 16);
  // Zoomed and then moved: the next zoom zooms again, from the new place.
  w->HandleEvent(evCommand, voZoom);
  w->SetBounds(5, 7, 0, 0);
  w->HandleEvent(evCommand, voZoom);
  EXPECT_TRUE(w->State & sfZoomed);
  EXPECT_EQ(w->Bounds.X1, 0);
  EXPECT_EQ(w->ZoomSave.X1, 5);
  EXPECT_EQ(w->ZoomSave.Y1, 7);
  EXPECT_EQ(w->ZoomSave.Width(), 319);
}

TEST_F(WindowTest, ResizingIsClampedBetweenMinimumLessOneAndMaximum) {
  struct Case {
    NRect Start;
    int ToX, ToY;
    int Width, Height;
  };
  const Case cases[] = {
      {R(100, 100, 199, 179), 0, 0, 63, 47},             // shrunk as far as it goes
      {R(0, 0, 299, 179), 319, 199, 319, 199},           // grown beyond the maximum
      {R(20, 30, 139, 109), 135 + 10, 105 - 5, 130, 75}, // a plain resize
  };
  for (const Case &c : cases) {
    Desk = std::make_unique<NDesktop>(3);
    NWindow *w = Open(c.Start);
    MouseStart();
    int cx = c.Start.X2 - 4, cy = c.Start.Y2 - 4; // inside the resize corner
    uint64_t t = Machine.Now() + 1000;
    Machine.ScriptMouse(t, int16_t(cx), int16_t(cy), 0);
    Machine.ScriptMouse(t + 1000, int16_t(cx), int16_t(cy), PlatLeftButton);
    Machine.ScriptMouse(t + 20000, int16_t((cx + c.ToX) / 2), int16_t((cy + c.ToY) / 2),
                        PlatLeftButton);
    Machine.ScriptMouse(t + 40000, int16_t(c.ToX), int16_t(c.ToY), PlatLeftButton);
    Machine.ScriptMouse(t + 60000, int16_t(c.ToX), int16_t(c.ToY), 0);
    RunUntil(t + 100000);
    EXPECT_EQ(w->DragMode, dmNone);
    EXPECT_EQ(w->Bounds.X1, c.Start.X1);
    EXPECT_EQ(w->Bounds.Y1, c.Start.Y1);
    EXPECT_EQ(w->Bounds.Width(), c.Width);
    EXPECT_EQ(w->Bounds.Height(), c.Height);
    MouseStop();
  }
}

TEST_F(WindowTest, MovingDrawsOnlyABandAndMovesTheWindowOnRelease) {
  NWindow *w = Open(R(40, 30, 139, 109));
  RunUntil(10000);
  std::array<uint8_t, Pixels> before;
  std::memcpy(before.data(), Machine.Framebuffer, Pixels);
  Machine.ScriptMouse(20000, 90, 35, PlatLeftButton); // on the title bar
  Machine.ScriptMouse(40000, 100, 40, PlatLeftButton);
  Machine.ScriptMouse(60000, 120, 55, PlatLeftButton);
  RunUntil(80000);
  EXPECT_EQ(w->DragMode, dmMove);
  EXPECT_EQ(w->Bounds.X1, 40); // not moved yet
  // The band: the window's outline moved by (30, 20) in two-pixel dashes, black
  // and white; everything else as it was.
  int band = 0, other = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      bool onBand = (x == 70 || x == 169) ? (y >= 50 && y <= 129)
                                          : ((y == 50 || y == 129) && x >= 70 && x <= 169);
      uint8_t p = Machine.Framebuffer[y * 320 + x];
      if (onBand) {
        // The horizontal lines are drawn last, so they decide the corners.
        bool white = (y == 50 || y == 129) ? (x % 4 >= 2) : (y % 4 >= 2);
        band += p == (white ? 15 : 0);
      } else {
        other += p != before[y * 320 + x];
      }
    }
  EXPECT_EQ(band, 2 * 100 + 2 * 78);
  EXPECT_EQ(other, 0);
  Machine.ScriptMouse(100000, 120, 55, 0);
  RunUntil(150000);
  EXPECT_EQ(w->DragMode, dmNone);
  EXPECT_EQ(w->DragBuffer, nullptr);
  EXPECT_EQ(w->Bounds.X1, 70);
  EXPECT_EQ(w->Bounds.Y1, 50);
  EXPECT_EQ(w->Bounds.Width(), 100);
  // Nothing of the band is left: the screen is the repainted desktop.
  std::memcpy(before.data(), Machine.Framebuffer, Pixels);
  RedrawView(Desk.get());
  EXPECT_EQ(std::memcmp(before.data(), Machine.Framebuffer, Pixels), 0);
}

TEST_F(WindowTest, AScreenBufferRestoresExactlyWhatItSaved) {
  for (int i = 0; i < Pixels; ++i) Machine.Framebuffer[i] = uint8_t((i * 7 + i / 320) % 16);
  std::array<uint8_t, Pixels> original;
  std::memcpy(original.data(), Machine.Framebuffer, Pixels);
  for (NRect r : {R(30, 40, 129, 99), R(-10, -20, 50, 30), R(300, 180, 339, 219)}) {
    SCOPED_TRACE(testing::Message() << r.X1 << "," << r.Y1);
    auto buffer = NScreenBuffer::Save(r);
    EXPECT_GE(buffer->PageCount, 1);
    std::memset(Machine.Framebuffer, 0, Pixels);
    ClipState.DrawOriginX = 17; // restoring works whatever the drawing origin
    SetClipRect(0, 0, 319, 199);
    buffer->RestoreAt(0, 0);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        uint8_t want = r.Contains(int16_t(x), int16_t(y)) ? original[y * 320 + x] : 0;
        ASSERT_EQ(Machine.Framebuffer[y * 320 + x], want) << x << "," << y;
      }
    std::memcpy(Machine.Framebuffer, original.data(), Pixels);
  }
}

TEST_F(WindowTest, EraseFrameRestoresOnlyTheOutline) {
  std::memset(Machine.Framebuffer, 6, Pixels);
  auto buffer = NScreenBuffer::Save(R(0, 0, 319, 199));
  std::memset(Machine.Framebuffer, 1, Pixels);
  EraseFrame(*buffer, 10, 20, 49, 59);
  int restored = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      bool edge =
          (x == 10 || x == 49) ? (y >= 20 && y <= 59) : ((y == 20 || y == 59) && x > 10 && x < 49);
      uint8_t p = Machine.Framebuffer[y * 320 + x];
      EXPECT_EQ(p, edge ? 6 : 1);
      restored += edge;
    }
  EXPECT_EQ(restored, 2 * 40 + 2 * 38);
}

TEST_F(WindowTest, TitleBarShowsWhetherItsWindowIsActive) {
  NWindow *a = Open(R(0, 0, 99, 59), wfTitle);
  NWindow *b = Open(R(150, 0, 249, 59), wfTitle);
  RedrawView(Desk.get());
  auto at = [&](int x, int y) { return Machine.Framebuffer[y * 320 + x]; };
  // b is active: red bar with a light red bottom line; a is grey with a white line.
  EXPECT_EQ(at(152, 0), 8);
  EXPECT_EQ(at(152, 8), 4);
  EXPECT_EQ(at(152, 15), 12);
  EXPECT_EQ(at(2, 8), 7);
  EXPECT_EQ(at(2, 15), 15);
  a->Focus();
  Desk->ServiceIdle(); // both windows were marked by the focus change
  EXPECT_EQ(at(2, 8), 4);
  EXPECT_EQ(at(152, 8), 7);
  (void)b;
}

// An owner that counts the commands its icon button sends.
class NCommandCounter : public NView {
public:
  using NView::NView;
  void HandleEvent(uint16_t kind, uint16_t data) override {
    if (kind == evCommand && data == 0x3001)
      Times.push_back(Platform->NowMicros());
    else
      NView::HandleEvent(kind, data);
  }
  std::vector<uint64_t> Times;
};

TEST_F(WindowTest, AnAutoRepeatButtonRepeatsFromTheFifthTickUntilReleasedOrLeft) {
  struct Case {
    const char *Name;
    bool MoveOff; // leave the button instead of releasing it
    double EndTick;
    size_t Commands;
  };
  const Case cases[] = {
      {"released", false, 11.5, 7}, // the press, then ticks 6 to 11
      {"pointer leaves", true, 8.5, 4},
      {"released before the first repeat", false, 4.5, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    NHeadlessPlatform machine;
    Platform = &machine;
    NCommandCounter owner(R(0, 0, 319, 199));
    auto *button = new NIconButton(GuiImages[CloseImage], 0x3001, 100, 100);
    button->AutoRepeat = true;
    owner.Insert(button);
    machine.ScriptMouse(TickTime(0.2), 105, 105, PlatLeftButton);
    if (c.MoveOff)
      machine.ScriptMouse(TickTime(c.EndTick), 150, 105, PlatLeftButton);
    else
      machine.ScriptMouse(TickTime(c.EndTick), 105, 105, 0);
    machine.ScriptQuit(TickTime(20));
    owner.Execute();
    ASSERT_EQ(owner.Times.size(), c.Commands);
    for (size_t i = 1; i < owner.Times.size(); ++i)
      EXPECT_GE(owner.Times[i], TickTime(double(i + 5))); // ticks 6, 7, ...
    Platform = &Machine;
  }
}

// A window that notes the notices its controls send it, in a list that outlives it.
class NNoticeWindow : public NWindow {
public:
  NNoticeWindow(const NRect &r, std::vector<uint16_t> *notices)
      : NWindow(r, wfClose | wfTitle, "W"), Notices(notices) {}
  void HandleEvent(uint16_t kind, uint16_t data) override {
    if (kind == evNotify) Notices->push_back(data);
    NWindow::HandleEvent(kind, data);
  }
  std::vector<uint16_t> *Notices;
};

// However a window goes, the line being edited in it reports its value to the
// window itself (not to what is left of it) before it is gone.
TEST_F(RootTest, ClosingAWindowCommitsTheControlBeingEditedInIt) {
  enum How { CloseWhileFocused, CloseInTheBackground, OwnerDestroyed };
  for (How how : {CloseWhileFocused, CloseInTheBackground, OwnerDestroyed}) {
    SCOPED_TRACE(how);
    Root = std::make_unique<NRecorder>(R(0, 0, 319, 199));
    std::vector<uint16_t> notices;
    std::string text = "12";
    auto *w = new NNoticeWindow(R(20, 20, 219, 119), &notices);
    Root->Insert(w);
    w->Insert(new NInputLine(R(10, 30, 100, 45), 10, &text, true, 42)); // focused in w
    if (how == CloseInTheBackground) Root->Insert(new NWindow(R(150, 100, 300, 190), "other"));
    ASSERT_TRUE(notices.empty());
    if (how == OwnerDestroyed) {
      Root.reset();
    } else {
      w->HandleEvent(evCommand, voClose);
      EXPECT_TRUE(notices.empty()); // not before the window really goes
      Root->ServiceIdle();
      EXPECT_NE(Root->Children, w);
    }
    EXPECT_EQ(notices, std::vector<uint16_t>{42});
  }
}

// The title is centred in its bar, rounding towards zero; one longer than the bar
// starts left of it and is cut at both ends of the bar.
TEST_F(RootTest, TheTitleIsCentredInItsBarAndALongOneIsCutOnBothSides) {
  struct Case {
    int TitleWidth, StartX; // StartX relative to the 100-pixel bar
  } cases[] = {{30, 35}, {99, 0}, {131, -15}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.TitleWidth);
    std::string title = TextOfWidth(c.TitleWidth);
    ASSERT_EQ(TextWidth(title, UiFont()), c.TitleWidth);
    auto *w = new NWindow(R(40, 40, 139, 99), wfTitle, title);
    Root->Insert(w);
    RedrawView(Root.get());
    const int row = 40 + 4;
    // Each 'x' of the test font inks five columns on a six-column pitch.
    for (int x = 0; x < 100; ++x) {
      int k = (x - c.StartX) / 6, col = (x - c.StartX) % 6;
      bool inked = x >= c.StartX && k < c.TitleWidth / 6 && col < 5;
      EXPECT_EQ(Pixel(40 + x, row), inked ? 15 : 4) << "bar column " << x;
    }
    EXPECT_EQ(Pixel(39, row), 7);
    EXPECT_EQ(Pixel(140, row), 7);
    delete w;
  }
}

} // namespace

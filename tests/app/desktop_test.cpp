// The main desktop driven end to end with scripted mouse input on the headless
// platform: the main menu and its entries, "Info", a window dragged and zoomed,
// "Programmende", ending the program from inside nested loops, and pointer moves
// that repaint nothing.
#include "app/desktop.h"
#include "app/extras.h"
#include "app/settingswindow.h"
#include "app/statswindow.h"
#include "gfx/draw.h"
#include "gfx/graphics.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/msgbox.h"
#include "gui/notebook.h"
#include "gui/toolkit.h"
#include "gui/window.h"
#include "platform/headless_platform.h"
#include "support/mouse.h"
#include "support/picture.h"
#include "support/utils.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Pixels = 320 * 200;
using NFrame = std::array<uint8_t, Pixels>;

// Keeps a copy of the first frame presented at or after a chosen time.
class NRecordingMachine : public NHeadlessPlatform {
public:
  void Present() override {
    NHeadlessPlatform::Present();
    if (!Snapped && Now() >= SnapAt) {
      std::memcpy(Snapshot.data(), Framebuffer, Pixels);
      Snapped = true;
    }
  }
  void SnapshotAt(uint64_t micros) {
    SnapAt = micros;
    Snapped = false;
  }
  uint64_t SnapAt = UINT64_MAX;
  bool Snapped = false;
  NFrame Snapshot{};
};

NFrame Screen() {
  NFrame f;
  std::memcpy(f.data(), Platform->Framebuffer, Pixels);
  return f;
}

class DesktopTest : public ::testing::Test {
protected:
  void SetUp() override {
    Platform = &Machine;
    InitGraphics();
    InitMouse();
    SeedRandom(7);
    SetVideoMode(Mode320x200x16);
    InitGui();
    MouseStart();
    Desk = std::make_unique<NMainDesktop>();
    Desk->BeginModal();
    // Every loop ends at last, ten virtual minutes after the script, however a
    // scenario goes wrong.
    Machine.QuitWhenScriptDone(600000000);
  }
  void TearDown() override {
    SwitchExtras(false);
    Desk.reset();
    MouseStop();
    SetVideoMode(TextMode);
    FatalErrorHook = ConsoleFatalError;
    Platform = nullptr;
  }

  // Runs passes of the desktop's loop until the clock reaches the time or the loop ends.
  void RunUntil(uint64_t micros) {
    while (Machine.Now() < micros && Desk->ModalRunning()) Desk->ModalPass();
  }
  // A right-button press at (x, y), a move onto main-menu entry `entry` (1..7; 0:
  // no move) and the release there, starting at time t. Returns the time after it.
  // dx: where across the entries to point, from x (negative for a menu that opens
  // to the left of the pointer at the right edge of the screen).
  uint64_t ChooseFromMenu(uint64_t t, int entry, int x = 40, int y = 30, int dx = 12) {
    Machine.ScriptMouse(t, int16_t(x), int16_t(y), 0);
    Machine.ScriptMouse(t + 20000, int16_t(x), int16_t(y), PlatRightButton);
    int ex = x, ey = y;
    if (entry > 0) {
      ex = x + dx, ey = y + 5 + 12 * (entry - 1) + 6; // entries are 12 pixels high from y = 5
      Machine.ScriptMouse(t + 60000, int16_t(ex), int16_t(ey), PlatRightButton);
    }
    Machine.ScriptMouse(t + 100000, int16_t(ex), int16_t(ey), 0);
    return t + 150000;
  }
  void Click(uint64_t t, int x, int y) { Machine.ScriptClick(t, int16_t(x), int16_t(y)); }
  // Where the "Info" box lies and the absolute centre of its OK button.
  struct NInfoBox {
    NRect Bounds;
    int OkX = 0, OkY = 0;
  };
  NInfoBox InfoBox() { return BoxOf("  Zirpel V1.0", GuiImages[9]); }
  // The same for a message box with this text and icon.
  NInfoBox BoxOf(const std::string &text, const uint8_t *icon) {
    NMessageBox box(0, "Meldung", text, icon, ButtonsOK);
    NInfoBox info{box.Bounds};
    for (NView *c = box.Children; c; c = c->Next)
      if (auto *b = dynamic_cast<NButton *>(c); b && b->Command == FirstButtonCommand) {
        info.OkX = box.Bounds.X1 + (b->Bounds.X1 + b->Bounds.X2) / 2;
        info.OkY = box.Bounds.Y1 + (b->Bounds.Y1 + b->Bounds.Y2) / 2;
      }
    EXPECT_NE(info.OkX, 0) << "no OK button";
    return info;
  }
  int Windows() const {
    int n = 0;
    for (NView *c = Desk->Children; c; c = c->Next) ++n;
    return n;
  }

  NRecordingMachine Machine;
  std::unique_ptr<NMainDesktop> Desk;
};

TEST_F(DesktopTest, TheDesktopIsAYellowAndGreyChecker) {
  Machine.ScriptMouse(1000, 300, 190, 0); // the pointer out of the way
  RunUntil(100000);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Rows 0 and 2 of each four: columns 1 and 3 yellow; rows 1 and 3: columns 0 and 2.
      bool yellow = (y % 2 == 0) ? (x % 2 == 1) : (x % 2 == 0);
      EXPECT_EQ(Machine.Framebuffer[y * 320 + x], yellow ? 14 : 7) << x << "," << y;
    }
}

TEST_F(DesktopTest, DismissingTheMenuChangesNothing) {
  Machine.ScriptMouse(1000, 40, 30, 0);
  RunUntil(50000);
  const NFrame before = Screen();
  uint64_t t = 100000;
  // A right click without moving chooses nothing; so does a release beside the menu.
  t = ChooseFromMenu(t, 0);
  Machine.ScriptMouse(t, 20, 10, PlatRightButton);
  Machine.ScriptMouse(t + 20000, 20, 10, 0);
  Machine.ScriptMouse(t + 40000, 40, 30, 0);
  RunUntil(t += 100000);
  EXPECT_TRUE(Desk->ModalRunning());
  EXPECT_EQ(Windows(), 0);
  EXPECT_TRUE(Screen() == before);
}

TEST_F(DesktopTest, StatistikOpensTheFullScreenWindowWithItsFourPages) {
  const uint64_t t = ChooseFromMenu(100000, 5);
  RunUntil(t + 50000);
  ASSERT_EQ(Windows(), 1);
  auto *w = dynamic_cast<NStatsWindow *>(Desk->Children);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Title, "Statistik");
  EXPECT_EQ(w->Bounds.X1, 0);
  EXPECT_EQ(w->Bounds.Y1, 0);
  EXPECT_EQ(w->Bounds.X2, 319);
  EXPECT_EQ(w->Bounds.Y2, 199);
  const NRect &nb = w->Notebook->Bounds;
  EXPECT_EQ(std::vector<int>({nb.X1, nb.Y1, nb.X2, nb.Y2}), std::vector<int>({5, 20, 314, 194}));
  std::vector<std::string> titles;
  for (NTab *t = w->Notebook->Tabs; t; t = t->NextTab) {
    titles.push_back(t->Title);
    EXPECT_EQ(t->TabColour, 7);
    const NRect &p = w->Notebook->PageViews(t)->Bounds;
    EXPECT_EQ(std::vector<int>({p.X1, p.Y1, p.X2, p.Y2}), std::vector<int>({2, 17, 305, 170}));
  }
  EXPECT_EQ(titles, std::vector<std::string>({"\x9A"
                                              "bersicht",
                                              "Ged. Training", "Buchstaben", "Tests"}));
  EXPECT_FALSE(Desk->State & sfRedraw); // painted
  // The close box ends it.
  Click(t + 200000, 5, 5);
  RunUntil(t + 400000);
  EXPECT_EQ(Windows(), 0);
}

TEST_F(DesktopTest, EinstellungenOpensAnIndependentSettingsWindowEachTime) {
  uint64_t t = ChooseFromMenu(100000, 4);
  // The first window lies over the menu's place; open the second from a free spot.
  RunUntil(t + 50000);
  ASSERT_EQ(Windows(), 1);
  const NRect first = Desk->Children->Bounds;
  if (first.X1 > 0)
    t = ChooseFromMenu(t + 100000, 4, 0, 5);
  else
    t = ChooseFromMenu(t + 100000, 4, 319, 5, -30);
  RunUntil(t + 50000);
  ASSERT_EQ(Windows(), 2);
  for (NView *c = Desk->Children; c; c = c->Next) {
    auto *w = dynamic_cast<NWindow *>(c);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title, "Einstellungen");
    EXPECT_EQ(w->Bounds.Width(), 300);
    EXPECT_EQ(w->Bounds.Height(), 200);
    EXPECT_LE(w->Bounds.X1, 20);
  }
  EXPECT_EQ(Desk->Current, Desk->LastChild()); // the new window is active
  EXPECT_FALSE(Desk->State & sfRedraw);        // and has been painted
}

TEST_F(DesktopTest, InfoShowsTheMessageBoxUntilOkAndRestoresTheScreen) {
  Machine.ScriptMouse(1000, 40, 30, 0);
  RunUntil(50000);
  const NFrame before = Screen();
  uint64_t t = ChooseFromMenu(100000, 6);
  const NInfoBox box = InfoBox();
  Machine.SnapshotAt(t + 100000);
  Click(t + 500000, box.OkX, box.OkY);
  Machine.ScriptMouse(t + 700000, 40, 30, 0);
  RunUntil(t + 400000);
  // The box held the loop until OK was pressed.
  EXPECT_GE(Machine.Now(), t + 500000);
  ASSERT_TRUE(Machine.Snapped);
  // While it was open: its frame and active title bar over the desktop.
  const int x1 = box.Bounds.X1, y1 = box.Bounds.Y1;
  EXPECT_EQ(Machine.Snapshot[y1 * 320 + x1], 8);
  EXPECT_EQ(Machine.Snapshot[(y1 + 8) * 320 + x1 + 3], 4);
  EXPECT_EQ(Machine.Snapshot[5 * 320 + 5], before[5 * 320 + 5]);
  RunUntil(t + 800000);
  EXPECT_TRUE(Desk->ModalRunning());
  EXPECT_EQ(Windows(), 0);
  EXPECT_TRUE(Screen() == before);
}

TEST_F(DesktopTest, WithoutSoundOutputTheDesktopSaysSoOnce) {
  Machine.SoundMissing = true;
  const NInfoBox box = BoxOf(NoSoundText(), nullptr);
  const int title = (box.Bounds.Y1 + 8) * 320 + box.Bounds.X1 + 3;
  Machine.SnapshotAt(200000);
  Click(500000, box.OkX, box.OkY);
  Machine.ScriptMouse(700000, 40, 30, 0);
  ChooseFromMenu(2000000, 7);
  Machine.QuitWhenScriptDone(10000000);
  Desk->Execute();
  ASSERT_TRUE(Machine.Snapped);
  EXPECT_EQ(Machine.Snapshot[title], 4) << "the box is shown over the desktop";
  EXPECT_NE(Screen()[title], 4) << "and gone after OK, not shown again";
  EXPECT_LT(Machine.Now(), 3000000u) << "the desktop went on after OK";
}

TEST_F(DesktopTest, ProgrammendeEndsTheDesktopLoop) {
  Desk->Insert(new NWindow(MakeRect(50, 50, 199, 149), wfClose | wfTitle, "Offen"));
  ChooseFromMenu(100000, 7, 210, 20);
  Machine.QuitWhenScriptDone(10000000); // a safety net far behind the menu
  Desk->Execute();
  EXPECT_LT(Machine.Now(), 1000000u);
  EXPECT_EQ(Desk->State & (sfEndModal | sfClosing), sfEndModal | sfClosing);
  EXPECT_EQ(Windows(), 1); // windows still open go with the desktop
}

TEST_F(DesktopTest, AWindowIsDraggedZoomedAndRestoredWithTheMouse) {
  auto *w = new NWindow(MakeRect(60, 50, 179, 139),
                        wfClose | wfTitle | wfZoom | wfToBack | wfResize, "Fenster");
  Desk->Insert(w);
  // Drag by the title bar from (100, 55) to (140, 85).
  Machine.ScriptMouse(100000, 100, 55, 0);
  Machine.ScriptMouse(120000, 100, 55, PlatLeftButton);
  Machine.ScriptMouse(150000, 120, 70, PlatLeftButton);
  Machine.ScriptMouse(180000, 140, 85, PlatLeftButton);
  Machine.ScriptMouse(210000, 140, 85, 0);
  RunUntil(300000);
  EXPECT_EQ(w->Bounds.X1, 100);
  EXPECT_EQ(w->Bounds.Y1, 80);
  EXPECT_EQ(w->Bounds.Width(), 120);
  // The zoom box, top right.
  Click(400000, 100 + 120 - 8, 80 + 8);
  RunUntil(600000);
  EXPECT_TRUE(w->State & sfZoomed);
  EXPECT_EQ(w->Bounds.X1, 0);
  EXPECT_EQ(w->Bounds.X2, 318);
  EXPECT_EQ(w->Bounds.Y2, 198);
  Click(700000, 318 - 8, 8);
  RunUntil(900000);
  EXPECT_FALSE(w->State & sfZoomed);
  EXPECT_EQ(w->Bounds.X1, 100);
  EXPECT_EQ(w->Bounds.Y1, 80);
  EXPECT_EQ(w->Bounds.X2, 219);
  // The close box ends it; the desktop is repainted where it was.
  Click(1000000, 104, 84);
  Machine.ScriptMouse(1100000, 300, 190, 0);
  RunUntil(1200000);
  EXPECT_EQ(Windows(), 0);
  EXPECT_EQ(Machine.Framebuffer[120 * 320 + 150], 7); // row 120, even column: grey
}

// Moving the pointer over the desktop and a window repaints no view: the screen
// changes only in the pointer's squares at its old and new place.
TEST_F(DesktopTest, MovingThePointerChangesOnlyItsSquares) {
  Desk->RunCommand(cmSettings);
  const NRect w = Desk->Children->Bounds;
  // On the tone page nothing is focused, so no cursor blinks meanwhile.
  Click(100000, w.X1 + 5 + 100, w.Y1 + 28);
  RunUntil(300000);

  // Every view's Draw fills its background: count the fills meanwhile.
  static int fills = 0;
  static decltype(DrawOps.FillRect) fill = nullptr;
  struct NFillCounter {
    NFillCounter() {
      fill = DrawOps.FillRect;
      fills = 0;
      DrawOps.FillRect = [](int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t p, uint8_t c) {
        ++fills;
        fill(x1, y1, x2, y2, p, c);
      };
    }
    ~NFillCounter() { DrawOps.FillRect = fill; }
  } counter;
  const NOverlay &pointer = Overlays[MouseOverlay];
  auto inSquare = [&](int x, int y, int px, int py) {
    return px <= x && x < px + pointer.Width && py <= y && y < py + pointer.Height;
  };
  int px = MouseX, py = MouseY;
  NFrame before = Screen();
  for (int i = 1; i <= 40; ++i) {
    int x = (i * 37) % 320, y = (i * 23) % 200; // across windows, edges and desktop
    uint64_t t = Machine.Now() + 1000;
    Machine.ScriptMouse(t, int16_t(x), int16_t(y), 0);
    RunUntil(t + 1);
    ASSERT_EQ(MouseX, x);
    NFrame after = Screen();
    for (int p = 0; p < Pixels; ++p) {
      int cx = p % 320, cy = p / 320;
      if (after[p] != before[p]) {
        ASSERT_TRUE(inSquare(cx, cy, px, py) || inSquare(cx, cy, x, y))
            << "pixel " << cx << "," << cy << " changed on the move to " << x << "," << y;
      }
    }
    before = after;
    px = x, py = y;
  }
  EXPECT_EQ(fills, 0) << "views were repainted";
  EXPECT_GT(pointer.Width, 0);
}

TEST_F(DesktopTest, ClosingTheProgramWindowEndsEveryLoopEvenInsideTheMessageBox) {
  ChooseFromMenu(100000, 6);
  Machine.ScriptQuit(1000000);
  RunMainDesktop(); // its own desktop: returns once the request ends every loop
  EXPECT_GE(Machine.Now(), 1000000u);
  EXPECT_LT(Machine.Now(), 1200000u);
}

TEST_F(DesktopTest, AWindowAndTheOpenMainMenuAsAPicture) {
  Desk->Insert(new NWindow(MakeRect(12, 70, 181, 179),
                           wfClose | wfTitle | wfZoom | wfToBack | wfResize, "Zirpel"));
  int mx = 170, my = 40; // on the desktop, the menu partly over the window
  Machine.ScriptMouse(100000, int16_t(mx), int16_t(my), 0);
  Machine.ScriptMouse(120000, int16_t(mx), int16_t(my), PlatRightButton);
  Machine.ScriptMouse(200000, int16_t(mx + 12), int16_t(my + 5 + 12 * 2 + 6), PlatRightButton);
  Machine.ScriptMouse(900000, int16_t(mx + 12), int16_t(my + 5 + 12 * 2 + 6), 0);
  Machine.SnapshotAt(400000);
  RunUntil(1000000);
  ASSERT_TRUE(Machine.Snapped);
  // The menu's face colour just inside its frame, the framed third entry below it.
  EXPECT_EQ(Machine.Snapshot[(my + 3) * 320 + mx + 3], 8);
  std::memcpy(Machine.Framebuffer, Machine.Snapshot.data(), Pixels);
  KeepPicture(Machine, "desktop_menu");
}

} // namespace

TEST_F(DesktopTest, CtrlESwitchesTheExtensionsAndSaysWhatWasSwitched) {
  Machine.ScriptMouse(1000, 40, 30, 0);
  RunUntil(50000);
  const NFrame before = Screen();
  for (const bool on : {true, false}) {
    const NInfoBox box = BoxOf(ExtrasToggledText(on), GuiImages[InfoImage]);
    const uint64_t t = Machine.Now() + 100000;
    Machine.ScriptKey(t, kbCtrlE);
    Machine.SnapshotAt(t + 100000);
    // Enter closes the box only with the extensions on (already when it says so).
    Machine.ScriptKey(t + 200000, kbEnter);
    if (!on) Click(t + 400000, box.OkX, box.OkY);
    Machine.ScriptMouse(t + 500000, 40, 30, 0);
    RunUntil(t + 300000);
    EXPECT_EQ(Machine.Now() < t + 400000, on) << "Enter closed the box";
    RunUntil(t + 700000);
    EXPECT_EQ(ExtrasOn(), on);
    ASSERT_TRUE(Machine.Snapped);
    // The box of this switch, not of the other one, was up (its title bar).
    EXPECT_EQ(Machine.Snapshot[(box.Bounds.Y1 + 8) * 320 + box.Bounds.X1 + 3], 4) << on;
    EXPECT_TRUE(Screen() == before) << on;
  }
  EXPECT_NE(ExtrasToggledText(true), ExtrasToggledText(false));
}

TEST_F(DesktopTest, SwitchedOnTheExtensionsJoinTheMenuAndTheStatisticsWindow) {
  // An entry of the kind an extension registers, opening a window of its own.
  MenuExtensions().push_back(
      {"Kurs",
       [] { return static_cast<NView *>(new NWindow(MakeRect(10, 10, 100, 80), "Kurs")); }});
  const auto titles = [this] {
    std::vector<std::string> names;
    auto *w = dynamic_cast<NStatsWindow *>(Desk->Children);
    for (NTab *t = w ? w->Notebook->Tabs : nullptr; t; t = t->NextTab) names.push_back(t->Title);
    return names;
  };
  // Off: the eighth entry's place opens nothing, the statistics keep their four pages.
  uint64_t t = ChooseFromMenu(100000, 8);
  RunUntil(t + 50000);
  EXPECT_EQ(Windows(), 0);
  t = ChooseFromMenu(t + 100000, 5);
  RunUntil(t + 50000);
  EXPECT_EQ(titles().size(), 4u);
  Click(t + 100000, 5, 5);
  RunUntil(t + 300000);

  SwitchExtras(true);
  t = ChooseFromMenu(t + 400000, 8); // right below "Programmende"
  RunUntil(t + 50000);
  ASSERT_EQ(Windows(), 1);
  EXPECT_EQ(dynamic_cast<NWindow *>(Desk->Children)->Title, "Kurs");
  Desk->Children->State |= sfClosing;
  RunUntil(t + 100000);
  t = ChooseFromMenu(t + 200000, 5);
  RunUntil(t + 50000);
  EXPECT_EQ(titles(), std::vector<std::string>({"\x9A"
                                                "bersicht",
                                                "Ged. Training", "Buchstaben", "Tests", "Geben",
                                                "Zusatzdatei"}));
  MenuExtensions().pop_back();
}

TEST_F(DesktopTest, SwitchedOnTheSettingsWindowGetsTheExtensionsTabsAfterItsOwn) {
  NRect given;
  RegisterExtensions(); // the program's own come first
  SettingsExtensions().push_back({"Kurs", [&given](const NRect &page) {
                                    given = page;
                                    return new NView(page);
                                  }});
  const auto titles = [](NSettingsWindow &w) {
    std::vector<std::string> names;
    for (NTab *t = w.Notebook->Tabs; t; t = t->NextTab) names.push_back(t->Title);
    return names;
  };
  NSettingsWindow off;
  EXPECT_EQ(titles(off), std::vector<std::string>({"Geschwindigkeit", "Ton", "Zeichen"}));
  SwitchExtras(true);
  NSettingsWindow on;
  EXPECT_EQ(titles(on),
            std::vector<std::string>({"Geschwindigkeit", "Ton", "Zeichen", "Band", "Kurs"}));
  // The page area the program's own pages fill.
  const NRect own = on.Notebook->PageViews(on.Notebook->Tabs)->Bounds;
  EXPECT_EQ(std::vector<int>({given.X1, given.Y1, given.X2, given.Y2}),
            std::vector<int>({own.X1, own.Y1, own.X2, own.Y2}));
  SettingsExtensions().pop_back();
}

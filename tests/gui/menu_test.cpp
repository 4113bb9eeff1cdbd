#include "gui/menu.h"

#include "control_fixture.h"
#include "gui/toolkit.h"

#include <functional>
#include <memory>

namespace {

// Entries "a", "abcd", "ab" with codes 1, 2, 3: widths 8, 26 and 14 in the test font.
NMenuItem *ThreeEntries() {
  return NewMenuItem("a", 1, NewMenuItem("abcd", 2, NewMenuItem("ab", 3, nullptr)));
}

void DestroyChain(NView *e) {
  while (e) {
    NView *next = e->Next;
    e->Next = nullptr; // unlinked first: a view's destructor unlinks it from its neighbours
    if (next) next->Prev = nullptr;
    delete e;
    e = next;
  }
}

using MenuTest = ControlTest;

TEST_F(MenuTest, NewMenuItemBuildsTheChainFromTheLastEntry) {
  NMenuItem *first = ThreeEntries();
  ASSERT_NE(first->Next, nullptr);
  EXPECT_EQ(first->Prev, nullptr);
  EXPECT_EQ(first->Next->Prev, first);
  auto *second = static_cast<NMenuItem *>(first->Next);
  EXPECT_EQ(second->Text, "abcd");
  EXPECT_EQ(second->Command, 2);
  EXPECT_EQ(second->TextColour, 7);
  EXPECT_EQ(second->Bounds.X1, 0);
  EXPECT_EQ(second->Bounds.X2, 24 + 1);
  EXPECT_EQ(second->Bounds.Height(), 12);
  EXPECT_EQ(second->Options & ofSelectable, 0);
  DestroyChain(first);
}

TEST_F(MenuTest, EntriesAreStackedWithoutGapsAtTheWidestEntrysWidth) {
  PointerAt(100, 50);
  NMenuItem *first = ThreeEntries();
  NRect box = LayoutMenu(first);
  int16_t y = 5;
  for (NView *e = first; e; e = e->Next) {
    EXPECT_EQ(e->Bounds.X1, 5);
    EXPECT_EQ(e->Bounds.Width(), 26 + 1);
    EXPECT_EQ(e->Bounds.Y1, y);
    EXPECT_EQ(e->Bounds.Height(), 12);
    y = int16_t(y + 12);
  }
  EXPECT_EQ(box.Width(), 26 + 1 + 10); // entries w + 1 wide, the box 10 more
  EXPECT_EQ(box.Height(), 41 + 5 + 1);
  DestroyChain(first);
}

TEST_F(MenuTest, PlacementAtThePointerAndAtTheScreenEdges) {
  // The three-entry box spans 37 x 47 pixels (W = 36, H = 46).
  struct Case {
    int16_t MouseX, MouseY;
    NRect Box;
  } cases[] = {
      {100, 50, MakeRect(100, 50, 136, 96)},    // top-left corner at the pointer
      {283, 153, MakeRect(283, 153, 319, 199)}, // just fits at the right and bottom edge
      {284, 154, MakeRect(249, 109, 285, 155)}, // flipped: corner one pixel beyond the pointer
      {319, 199, MakeRect(284, 154, 320, 200)}, // pointer in the bottom-right corner
      {0, 0, MakeRect(0, 0, 36, 46)},
  };
  for (auto c : cases) {
    PointerAt(c.MouseX, c.MouseY);
    NMenuItem *first = ThreeEntries();
    NRect box = LayoutMenu(first);
    EXPECT_EQ(box.X1, c.Box.X1) << c.MouseX << "," << c.MouseY;
    EXPECT_EQ(box.Y1, c.Box.Y1) << c.MouseX << "," << c.MouseY;
    EXPECT_EQ(box.X2, c.Box.X2) << c.MouseX << "," << c.MouseY;
    EXPECT_EQ(box.Y2, c.Box.Y2) << c.MouseX << "," << c.MouseY;
    DestroyChain(first);
  }
}

TEST_F(MenuTest, MenusLargerThanTheScreenAreClampedToTheTopAndLeft) {
  PointerAt(100, 120);
  NMenuItem *tall = nullptr;
  for (int i = 0; i < 20; ++i) tall = NewMenuItem("a", uint16_t(i + 1), tall);
  NRect box = LayoutMenu(tall);
  EXPECT_EQ(box.Y1, 0);
  EXPECT_EQ(box.X1, 100);
  DestroyChain(tall);

  NMenuItem *wide = NewMenuItem(std::string(60, 'x'), 1, nullptr); // 360 pixels
  box = LayoutMenu(wide);
  EXPECT_EQ(box.X1, 0);
  EXPECT_EQ(box.Y1, 120);
  DestroyChain(wide);
}

// --- running a menu on scripted mouse input ---

struct Step {
  int16_t X, Y;
  uint8_t Buttons;
};

class MenuRunTest : public ControlTest {
protected:
  // Opens the three-entry menu with the right button held at (100, 50) and plays the
  // steps 20 ms apart. Entry i lies at x 105..131, y 55 + 12 i .. 66 + 12 i.
  uint16_t Run(const std::vector<Step> &steps) {
    PointerAt(100, 50, PlatRightButton);
    uint64_t t = Machine.Now();
    for (const Step &s : steps) Machine.ScriptMouse(t += 20000, s.X, s.Y, s.Buttons);
    return PopupMenu(ThreeEntries());
  }
};

TEST_F(MenuRunTest, ReleasingTheRightButtonChoosesTheFramedEntryOnly) {
  constexpr uint8_t R = PlatRightButton, L = PlatLeftButton;
  struct Case {
    const char *Name;
    std::vector<Step> Steps;
    uint16_t Result;
  } cases[] = {
      {"release over an entry", {{110, 70, R}, {110, 70, 0}}, 2},
      {"release without moving", {{100, 50, 0}}, 0},
      {"release over the frame", {{110, 58, R}, {102, 58, R}, {102, 58, 0}}, 0},
      {"release outside", {{110, 58, R}, {200, 150, R}, {200, 150, 0}}, 0},
      {"moved off and back", {{110, 58, R}, {250, 58, R}, {120, 84, R}, {120, 84, 0}}, 3},
      {"left button ignored",
       {{110, 58, R}, {110, 58, R | L}, {110, 58, R}, {110, 70, R}, {110, 70, 0}},
       2},
  };
  for (const Case &c : cases) EXPECT_EQ(Run(c.Steps), c.Result) << c.Name;
}

TEST_F(MenuRunTest, KeysTypedWhileTheMenuIsOpenHaveNoEffect) {
  Machine.ScriptKey(Machine.Now() + 10000, 'q');
  EXPECT_EQ(Run({{110, 58, PlatRightButton}, {110, 58, 0}}), 1);
  PollKey();
  EXPECT_EQ(LastKey, 0);
}

TEST_F(MenuRunTest, AnEmptyMenuIsASmallBoxThatReturnsZero) {
  PointerAt(100, 50);
  NRect box = LayoutMenu(nullptr);
  EXPECT_EQ(box.Width(), 11);
  EXPECT_EQ(box.Height(), 11);
  PointerAt(100, 50, PlatRightButton);
  Machine.ScriptMouse(Machine.Now() + 20000, 100, 50, 0);
  EXPECT_EQ(PopupMenu(nullptr), 0);
}

// An entry that runs a check when it receives the right button's release (it is the
// loop's target while it is framed), so the open menu can be looked at.
class NProbeItem : public NMenuItem {
public:
  NProbeItem(const std::string &text, uint16_t command, std::function<void()> probe)
      : NMenuItem(MakeRect(0, 0, int16_t(TextWidth(text, UiFont()) + 1), 11), command, text, 7),
        Probe(std::move(probe)) {}
  void HandleEvent(uint16_t kind, uint16_t data) override {
    if (kind == evMouse && (data & mbRightUp)) Probe();
    NMenuItem::HandleEvent(kind, data);
  }
  std::function<void()> Probe;
};

TEST_F(MenuRunTest, TheOpenMenuFramesTheEntryUnderThePointerAndThenPutsTheScreenBack) {
  PaintBackground();
  std::vector<uint8_t> before = Screen();
  std::vector<uint8_t> open;
  auto *second = new NProbeItem("abcd", 9, [&] { open = Screen(); });
  NMenuItem *first = NewMenuItem("a", 1, second);
  PointerAt(100, 50, PlatRightButton);
  Machine.ScriptMouse(Machine.Now() + 20000, 110, 70, PlatRightButton);
  Machine.ScriptMouse(Machine.Now() + 40000, 110, 70, 0);
  EXPECT_EQ(PopupMenu(first), 9);
  EXPECT_EQ(Screen(), before);

  // Box (100, 50)-(136, 84); entries at x 105..131, y 55..66 and 67..78.
  ASSERT_FALSE(open.empty());
  auto at = [&](int x, int y) { return open[y * FrameWidth + x]; };
  EXPECT_EQ(at(100, 50), 0); // black outer frame at the top left
  EXPECT_EQ(at(136, 84), 7); // light grey outer frame at the bottom right
  EXPECT_EQ(at(103, 80), 8); // face colour inside
  EXPECT_EQ(at(131, 67), 7); // the framed entry's outline
  EXPECT_EQ(at(131, 55), 8); // the other entry has none
  EXPECT_EQ(at(107, 69), 7); // entry text at (2, 2)
  EXPECT_EQ(at(200, 150), before[150 * FrameWidth + 200]); // the rest untouched
}

using MenuLookTest = RealLookTest;

// The main menu's seven entries, the last one given.
NMenuItem *MainMenu(NMenuItem *last) {
  return NewMenuItem(
      "Ged\x84"
      "chtnistraining",
      1,
      NewMenuItem(
          "Zuf\x84llige Gruppen", 2,
          NewMenuItem("Text \x81"
                      "ben",
                      3,
                      NewMenuItem("Einstellungen", 4,
                                  NewMenuItem("Statistik", 5, NewMenuItem("Info", 6, last))))));
}

TEST_F(MenuLookTest, TheMainMenuNearTheBottomRightCorner) {
  PaintDesktop();
  std::vector<uint8_t> before = Screen();
  PointerAt(250, 180, PlatRightButton);
  NMenuItem *chain = MainMenu(NewMenuItem("Programmende", 7, nullptr));
  NRect shown = LayoutMenu(chain);
  DestroyChain(chain);
  EXPECT_GE(shown.X1, 0);
  EXPECT_GE(shown.Y1, 0);
  EXPECT_EQ(shown.X2, 251); // flipped to the left of and above the pointer
  EXPECT_EQ(shown.Y2, 181);

  // Frame the last entry, look at the menu, release over the entry.
  bool probed = false;
  auto *last = new NProbeItem("Programmende", 7, [&] {
    probed = true;
    KeepPicture("menu");
  });
  Machine.ScriptMouse(Machine.Now() + 20000, 240, 170, PlatRightButton);
  Machine.ScriptMouse(Machine.Now() + 40000, 240, 170, 0);
  EXPECT_EQ(PopupMenu(MainMenu(last)), 7);
  EXPECT_TRUE(probed);
  EXPECT_EQ(Screen(), before);
}

} // namespace

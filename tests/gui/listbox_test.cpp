#include "gui/listbox.h"

#include "control_fixture.h"
#include "gfx/gfx_fixture.h"
#include "gui/inputline.h"
#include "gui/scrollbar.h"
#include "support/collection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A list box that notes its first visible row each time its scroll bar reports.
class NWatchedList : public NListBox {
public:
  using NListBox::NListBox;
  void HandleEvent(uint16_t kind, uint16_t data) override {
    NListBox::HandleEvent(kind, data);
    if (kind == evNotify && data == 1) Tops.push_back(TopIndex);
  }
  std::vector<int16_t> Tops;
};

class ListTest : public RootTest {
protected:
  // A collection's index error becomes an exception the test can see.
  void SetUp() override {
    RootTest::SetUp();
    SavedHook = FatalErrorHook;
    FatalErrorHook = ThrowFatalError;
  }
  void TearDown() override {
    FatalErrorHook = SavedHook;
    RootTest::TearDown();
  }
  // A collection of n strings "i0", "i1", ...
  static std::unique_ptr<NCollection> Items(int n) {
    auto c = std::make_unique<NCollection>(std::max(n, 1));
    for (int i = 0; i < n; ++i) c->AddString("i" + std::to_string(i));
    return c;
  }
  template <class List = NListBox> List *ListAt(const NRect &r, NCollection *items) {
    auto *list = new List(r, items, 9);
    Root->Insert(list);
    return list;
  }
  void PressAt(NView *v, int16_t x, int16_t y) {
    PointerAt(x, y, PlatLeftButton);
    v->HandleEvent(evMouse, mbLeftDown);
    PointerAt(x, y, 0);
  }
  size_t Notes(uint16_t code) const {
    size_t n = 0;
    for (uint16_t d : Root->Of(evNotify)) n += d == code;
    return n;
  }

  FatalErrorProc SavedHook = nullptr;
};

TEST_F(ListTest, AListShowsAsManyRowsAsItsHeightPlusEightHolds) {
  auto items = Items(20);
  for (auto [height, rows] : {std::pair{100, 10}, {95, 10}, {50, 5}, {11, 1}}) {
    NListBox *list = ListAt(MakeRect(10, 10, 110, int16_t(10 + height - 1)), items.get());
    EXPECT_EQ(list->VisibleRows, rows) << height;
    EXPECT_EQ(list->ScrollBar->Max, 19);
    EXPECT_TRUE(list->ScrollBar->LiveNotify);
    delete list;
  }
}

TEST_F(ListTest, APressSelectsTheRowUnderThePointerAndAlwaysTellsTheOwner) {
  auto items = Items(20);
  NListBox *list = ListAt(MakeRect(10, 10, 110, 109), items.get());
  list->TopIndex = 3;
  struct Case {
    int16_t y; // below the list's top edge
    int16_t selected;
  };
  // Row (y - 1) div 10 from the top index; the top frame row belongs to the first
  // visible row; a press below the last item selects the last item.
  for (Case c : {Case{25, 5}, Case{0, 3}, Case{1, 3}, Case{99, 12}, Case{25, 5}}) {
    SCOPED_TRACE(c.y);
    PressAt(list, 50, int16_t(10 + c.y));
    EXPECT_EQ(list->Selected, c.selected);
  }
  EXPECT_EQ(Notes(9), 5u);

  auto few = Items(2);
  list->SetItems(few.get());
  list->TopIndex = 0;
  PressAt(list, 50, 100);
  EXPECT_EQ(list->Selected, 1);

  NCollection none(1);
  list->SetItems(&none);
  PressAt(list, 50, 20);
  EXPECT_EQ(list->Selected, -1);
  EXPECT_EQ(Notes(9), 7u);
}

TEST_F(ListTest, APressOnTheScrollBarSelectsNothing) {
  auto items = Items(20);
  NListBox *list = ListAt(MakeRect(10, 10, 110, 109), items.get());
  Machine.ScriptMouse(Machine.Now() + 10000, 102, 60, 0);
  PressAt(list, 102, 60); // on the bar's track: it pages
  EXPECT_EQ(list->Selected, -1);
  EXPECT_EQ(list->TopIndex, 10);
  EXPECT_EQ(Notes(9), 0u);
}

TEST_F(ListTest, SetItemsKeepsTheTopRowAndTheSelectionWithinTheNewItems) {
  auto items = Items(20);
  NListBox *list = ListAt(MakeRect(10, 10, 110, 109), items.get());
  list->TopIndex = 5;
  list->Selected = 7;
  auto few = Items(2);
  list->State &= ~sfRedraw;
  list->SetItems(few.get());
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->TopIndex, 1);
  EXPECT_EQ(list->Selected, 1);
  EXPECT_EQ(list->ScrollBar->Max, 1);
  EXPECT_EQ(list->ScrollBar->Position, 1);
  EXPECT_TRUE(list->State & sfRedraw);
}

// Two lists over one collection, as in two settings windows: the owner of one list
// removes items and tells only its own list. The other one, scrolled to the end with
// the last item selected, must not read beyond the items that are left.
TEST_F(ListTest, AListNeverReadsBeyondWhatItsItemsHoldNow) {
  enum Act { Repaint, PressBelowTheRows, DownArrow };
  for (Act act : {Repaint, PressBelowTheRows, DownArrow}) {
    SCOPED_TRACE(act);
    auto items = Items(20);
    NListBox *mine = ListAt(MakeRect(10, 10, 110, 109), items.get());
    NListBox *other = ListAt(MakeRect(150, 10, 250, 109), items.get());
    other->ScrollBar->Position = other->TopIndex = 15;
    other->Selected = 19;
    RedrawView(other);
    for (int i = 0; i < 12; ++i) items->FreeItemAt(0); // "i12" .. "i19" are left
    mine->SetItems(items.get());

    EXPECT_EQ(FatalMessageOf([&] {
                if (act == PressBelowTheRows) PressAt(other, 200, 105);
                if (act == DownArrow) {
                  Machine.ScriptMouse(Machine.Now() + 10000, 245, 100, 0); // held briefly
                  PressAt(other, 245, 100);
                }
                RedrawView(other);
              }),
              "");
    EXPECT_LT(other->Selected, items->Count());
    EXPECT_LT(other->TopIndex, items->Count());
    EXPECT_EQ(other->ScrollBar->Max, items->Count() - 1);
    delete mine;
    delete other;
  }
}

TEST_F(ListTest, DraggingTheThumbScrollsTheListWhileDragging) {
  auto items = Items(53); // bar of 100 pixels: span 52, Max 52, a row per pixel
  auto *list = ListAt<NWatchedList>(MakeRect(10, 10, 110, 109), items.get());
  uint64_t t = Machine.Now();
  PointerAt(103, 34);
  Machine.ScriptMouse(t + 10000, 103, 34, PlatLeftButton); // on the thumb's centre
  Machine.ScriptMouse(t + 20000, 103, 44, PlatLeftButton);
  Machine.ScriptMouse(t + 30000, 103, 54, PlatLeftButton);
  Machine.ScriptMouse(t + 40000, 103, 54, 0);
  Machine.AdvanceTo(t + 10000);
  PollMouse();
  list->HandleEvent(evMouse, MouseEvent);
  // Two moves reported while the button was held, then the release.
  EXPECT_EQ(list->Tops, (std::vector<int16_t>{10, 20, 20}));
  EXPECT_EQ(list->TopIndex, 20);
}

TEST_F(ListTest, TheSelectedRowIsABarInTheTextColour) {
  auto items = Items(5);
  NListBox *list = ListAt(MakeRect(10, 10, 110, 69), items.get());
  list->Selected = 1;
  list->TopIndex = 0;
  RedrawView(list);
  // Row 1 spans rows 11..20 of the list, columns 1..W-2 (the bar covers the right part).
  EXPECT_EQ(CountColour(11, 21, 94, 30, 0), 84 * 10 - 2 * 5 * 8); // two glyphs of "i1" in 7
  EXPECT_EQ(Pixel(13, 24), 7); // the text in the background colour
  EXPECT_EQ(Pixel(13, 14), 0); // an ordinary row's text
  EXPECT_EQ(Pixel(10, 10), 0); // the frame
}

// Rows are drawn after the frame under the list's own clip: the tenth row of a list
// 95 pixels high reaches over the bottom frame line, and highlighted, its text lands
// on that line in the background colour (as the descenders of the real font do).
TEST_F(ListTest, ARowReachingTheFrameIsDrawnOverIt) {
  auto items = Items(12);
  items->FreeItemAt(0);
  items->InsertString(0, std::string(40, 'x')); // wider than the popup list below
  NListBox *list = ListAt(MakeRect(10, 10, 110, 104), items.get());
  list->Selected = 9;
  RedrawView(list);
  // "i9": glyphs at columns 12..16 and 18..22, rows 102..109 (cut at 104).
  EXPECT_EQ(CountColour(10, 104, 94, 104, 0), 85 - 10);
  EXPECT_EQ(Pixel(13, 104), 7);
  EXPECT_EQ(Pixel(17, 104), 0); // the bar between the glyphs
  EXPECT_EQ(Pixel(13, 103), 7);

  // A pop-up list with as many items as rows has no scroll bar at its right edge.
  auto few = Items(5);
  few->FreeItemAt(0);
  few->InsertString(0, std::string(40, 'x'));
  NPopupList popup(MakeRect(150, 10, 250, 60), few.get());
  ASSERT_EQ(popup.ScrollBar, nullptr);
  popup.Selected = 0; // its light text on the bar runs over the right frame line
  RedrawView(&popup);
  EXPECT_EQ(CountColour(250, 10, 250, 60, 0), 51 - 8);
  EXPECT_EQ(Pixel(250, 14), 7);
}

TEST_F(ListTest, MovingAboveAPopupListScrollsItAndPutsThePointerBack) {
  auto items = Items(20);
  NPopupList popup(MakeRect(50, 60, 150, 109), items.get()); // 5 rows
  popup.TopIndex = 4;
  PointerAt(80, 35); // 25 above: (-25 - 1) div 10 = -2, so row 2
  popup.HandleEvent(evMouse, mbMoved);
  EXPECT_EQ(popup.TopIndex, 2);
  EXPECT_EQ(popup.Selected, 2);
  PollMouse();
  EXPECT_EQ(MouseY, 55);

  PointerAt(80, 125); // 65 below the top: row 6 + 2 = 8, beyond the 5 visible rows
  popup.HandleEvent(evMouse, mbMoved);
  EXPECT_EQ(popup.Selected, 8);
  EXPECT_EQ(popup.TopIndex, 4);
  PollMouse();
  EXPECT_EQ(MouseY, 105);

  PointerAt(160, 80); // right of the list: nothing chosen
  popup.HandleEvent(evMouse, mbMoved);
  EXPECT_EQ(popup.Selected, -1);
  EXPECT_FALSE(popup.State & sfEndModal);
  popup.HandleEvent(evMouse, mbLeftUp);
  EXPECT_TRUE(popup.State & sfEndModal);
}

// 256 items dropped down from a box low on the screen: the list is moved to row 0
// and cut at row 192 (19 whole rows), and its scroll bar reaches every item.
class PopupBarTest : public ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    Many = Items(256);
    Box = std::make_unique<NComboBox>(MakeRect(135, 150, 175, 165), &Text, Many.get(), 3);
  }
  std::unique_ptr<NPopupList> Open() {
    auto popup = std::make_unique<NPopupList>(Box->ListBounds(), Many.get());
    EXPECT_EQ(popup->Bounds.Y1, 0);
    EXPECT_EQ(popup->Bounds.Y2, 192);
    return popup;
  }
  // The pointer, with the left button held, moves to (x, y).
  void Move(NPopupList &p, int16_t x, int16_t y, uint8_t buttons = PlatLeftButton) {
    PointerAt(x, y, buttons);
    p.HandleEvent(evMouse, mbMoved);
  }
  static constexpr int16_t Rows = 19, BarX = 175 - 8, RowX = 150;
  std::unique_ptr<NCollection> Many;
  std::string Text;
  std::unique_ptr<NComboBox> Box;
};

TEST_F(PopupBarTest, EveryItemIsReachedWithTheDownArrowAndChosenOnItsRow) {
  for (int16_t i = 0; i < 256; ++i) {
    auto popup = Open();
    ASSERT_NE(popup->ScrollBar, nullptr);
    ASSERT_EQ(popup->ScrollBar->Max, 256 - Rows);
    // Onto the down arrow (one row at once), then held there for the rest.
    const int steps = std::max(0, i - Rows + 1);
    if (steps > 0) {
      Move(*popup, BarX, 185);
      for (int k = 1; k < steps; ++k) popup->HandleEvent(evTimer, 0);
    }
    ASSERT_EQ(popup->TopIndex, steps) << i;
    EXPECT_EQ(popup->ScrollBar->Position, steps) << i;
    EXPECT_EQ(popup->Selected, -1);
    Move(*popup, RowX, int16_t(1 + 10 * (i - steps) + 5));
    EXPECT_EQ(popup->Selected, i);
    popup->HandleEvent(evMouse, mbLeftUp);
    EXPECT_TRUE(popup->State & sfEndModal);
    EXPECT_EQ(popup->Selected, i);
  }
}

TEST_F(PopupBarTest, TheTrackPutsTheRowsWhereItsThumbShowsAndTheUpArrowScrollsBack) {
  auto popup = Open();
  const int16_t max = popup->ScrollBar->Max;
  struct {
    int16_t Y, Top;
  } cases[] = {{176, max}, {16, 0}, {24, 0}, {96, int16_t((96 - 16 - 8) * max / (161 - 16))}};
  for (auto c : cases) {
    Move(*popup, BarX, c.Y);
    EXPECT_EQ(popup->TopIndex, c.Top) << "at row " << c.Y;
    EXPECT_EQ(popup->ScrollBar->Position, c.Top);
  }
  // The up arrow: a step at once, then one a clock tick while the button is held.
  const int16_t top = popup->TopIndex;
  Move(*popup, BarX, 5);
  popup->HandleEvent(evTimer, 0);
  popup->HandleEvent(evTimer, 0);
  EXPECT_EQ(popup->TopIndex, top - 3);
  Move(*popup, BarX, 6); // moving on the arrow takes no extra step
  EXPECT_EQ(popup->TopIndex, top - 3);
  Move(*popup, BarX, 6, 0); // without the button held, the clock scrolls nothing
  popup->HandleEvent(evTimer, 0);
  EXPECT_EQ(popup->TopIndex, top - 3);
  // The last item stands in the last whole row at the track's end.
  Move(*popup, BarX, 176);
  Move(*popup, RowX, 1 + 10 * (Rows - 1) + 5);
  EXPECT_EQ(popup->Selected, 255);
}

// A list scrolled before it runs shows its thumb there from its first picture on.
TEST_F(PopupBarTest, AListScrolledBeforeItRunsShowsItsThumbThere) {
  struct NWatchedPopup : NPopupList {
    using NPopupList::NPopupList;
    void Draw() override { // painted after its children: the bar is as it was painted
      if (FirstThumb < 0) FirstThumb = ScrollBar->Position;
      NPopupList::Draw();
    }
    int FirstThumb = -1;
  } popup(Box->ListBounds(), Many.get());
  popup.TopIndex = 300; // beyond the end: kept to the last position
  PointerAt(RowX, 50, PlatLeftButton);
  Machine.ScriptMouse(Machine.Now() + 100000, RowX, 50, 0);
  popup.Execute();
  EXPECT_EQ(popup.FirstThumb, popup.ScrollBar->Max);
  EXPECT_EQ(popup.TopIndex, popup.ScrollBar->Max);
}

TEST_F(PopupBarTest, AReleaseOnTheBarKeepsTheListOpenUntilARowIsClicked) {
  auto popup = Open();
  Move(*popup, RowX, 30);
  Move(*popup, BarX, 100);
  EXPECT_EQ(popup->Selected, -1);
  PointerAt(BarX, 100, 0);
  popup->HandleEvent(evMouse, mbLeftUp);
  EXPECT_FALSE(popup->State & sfEndModal);
  const int16_t top = popup->TopIndex;
  ASSERT_GT(top, 0);
  // Moved over the rows without the button, then clicked on the third one.
  Move(*popup, RowX, 26, 0);
  PointerAt(RowX, 26, PlatLeftButton);
  popup->HandleEvent(evMouse, mbLeftDown);
  PointerAt(RowX, 26, 0);
  popup->HandleEvent(evMouse, mbLeftUp);
  EXPECT_TRUE(popup->State & sfEndModal);
  EXPECT_EQ(popup->Selected, top + 2);
}

TEST_F(ListTest, ThePopupListPutsBackTheScreenUnderIt) {
  auto items = Items(8);
  PaintBackground();
  std::vector<uint8_t> before = Screen();
  NPopupList popup(MakeRect(40, 30, 140, 112), items.get());
  PointerAt(60, 50, PlatLeftButton);
  Machine.ScriptMouse(Machine.Now() + 10000, 60, 60, PlatLeftButton);
  Machine.ScriptMouse(Machine.Now() + 20000, 60, 60, 0);
  popup.Execute();
  EXPECT_EQ(popup.Selected, 2);
  EXPECT_EQ(Screen(), before);
}

TEST_F(ListTest, TheComboListOpensOnScreenFromTheBoxsTopRow) {
  struct Case {
    int16_t y;
    int items;
    int16_t top, bottom;
  };
  for (Case c : {Case{150, 10, 90, 192}, Case{5, 30, 5, 197}, Case{20, 3, 20, 52}}) {
    SCOPED_TRACE(c.y);
    auto items = Items(c.items);
    std::string text;
    auto *box = new NComboBox(MakeRect(30, c.y, 129, int16_t(c.y + 15)), &text, items.get(), 3);
    Root->Insert(box);
    NRect r = box->ListBounds();
    EXPECT_EQ(r.X1, 30);
    EXPECT_EQ(r.X2, 129);
    EXPECT_EQ(r.Y1, c.top);
    EXPECT_EQ(r.Y2, c.bottom);
    delete box;
  }
}

TEST_F(ListTest, TheComboBoxTakesTheRowReleasedOnAndAlwaysTellsTheOwner) {
  auto items = Items(10);
  std::string text = "old";
  auto *box = new NComboBox(MakeRect(30, 20, 129, 35), &text, items.get(), 3);
  Root->Insert(box);
  box->InputLine->CursorPos = 2;

  // Pressing the arrow and releasing at once: no move highlighted a row.
  PointerAt(120, 25, PlatLeftButton);
  Machine.ScriptMouse(Machine.Now() + 10000, 120, 25, 0);
  box->HandleEvent(evCommand, cmDropDown);
  EXPECT_EQ(text, "old");
  EXPECT_EQ(Notes(3), 1u);

  // Moving onto the fourth row (rows start at the box's top) and releasing there.
  PointerAt(120, 25, PlatLeftButton);
  Machine.ScriptMouse(Machine.Now() + 10000, 100, 52, PlatLeftButton);
  Machine.ScriptMouse(Machine.Now() + 20000, 100, 52, 0);
  box->HandleEvent(evCommand, cmDropDown);
  EXPECT_EQ(text, "i3");
  EXPECT_EQ(box->InputLine->CursorPos, 0);
  EXPECT_EQ(Notes(3), 2u);

  // Without items the arrow does nothing.
  NCollection none(1);
  box->Items = &none;
  box->HandleEvent(evCommand, cmDropDown);
  EXPECT_EQ(Notes(3), 2u);
}

} // namespace

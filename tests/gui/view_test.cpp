// The view tree: rectangles, focus, event routing and the modal loop.
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gui/desktop.h"
#include "gui/screen_fixture.h"
#include "gui/toolkit.h"
#include "gui/view.h"
#include "gui/window.h"
#include "support/utils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using NEvent = std::pair<uint16_t, uint16_t>;

// Records what reaches it and then behaves like a plain view.
class NProbe : public NView {
public:
  explicit NProbe(const NRect &r, uint16_t options = ofFirstClick, int *destroyed = nullptr)
      : NView(r), Destroyed(destroyed) {
    Options = options;
  }
  ~NProbe() override {
    if (Destroyed) ++*Destroyed;
  }
  void HandleEvent(uint16_t kind, uint16_t data) override {
    Events.push_back({kind, data});
    if (OnEvent) OnEvent(kind, data);
    NView::HandleEvent(kind, data);
  }
  void RightClick() override {
    ++RightClicks;
    NView::RightClick();
  }
  std::vector<NEvent> Events;
  std::function<void(uint16_t, uint16_t)> OnEvent;
  int RightClicks = 0;
  int *Destroyed;
};

NRect R(int x1, int y1, int x2, int y2) {
  return MakeRect(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
}

class ViewTest : public ScreenTest {};

// count children of root, child i selectable when bit i of selectable is set.
std::vector<NProbe *> AddChildren(NView &root, int count, int selectable) {
  std::vector<NProbe *> kids;
  for (int i = 0; i < count; ++i) {
    kids.push_back(new NProbe(R(0, 0, 9, 9), (selectable >> i) & 1 ? ofSelectable : 0));
    root.Insert(kids.back());
  }
  return kids;
}

// --- rectangles ---

TEST(RectTest, GrowWidthHeightContains) {
  NRect r = R(10, 20, 29, 59);
  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 40);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(29, 59));
  EXPECT_FALSE(r.Contains(30, 59));
  EXPECT_FALSE(r.Contains(29, 19));
  r.Grow(5, -5, 5, -5); // a move
  EXPECT_EQ(r.X1, 15);
  EXPECT_EQ(r.Y2, 54);
  EXPECT_EQ(r.Width(), 20);
}

TEST_F(ViewTest, PlaceRandomlyKeepsTheRectangleOnTheScreen) {
  struct Case {
    int16_t W, H;
    int MaxX1, MaxY1; // largest possible start; -1: the size does not fit, full range
  };
  const Case cases[] = {{320, 50, -1, 150},
                        {400, 50, -1, 150},
                        {300, 200, 20, -1},
                        {300, 250, 20, -1},
                        {64, 48, 256, 152}};
  // One axis: the span lies on the screen; over many draws every start is reached.
  struct NAxis {
    int Size, MaxStart, Screen;
    int Low = 1000, High = -1;
    void Check(int lo, int hi) {
      if (MaxStart < 0) {
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, Screen - 1);
      } else {
        EXPECT_EQ(hi - lo + 1, Size);
        EXPECT_GE(lo, 0);
        EXPECT_LE(hi, Screen - 1);
      }
      Low = std::min(Low, lo), High = std::max(High, lo);
    }
    void CheckReach() const {
      if (MaxStart < 0) return;
      EXPECT_EQ(Low, 0);
      EXPECT_EQ(High, MaxStart);
    }
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.W << " x " << c.H);
    NAxis x{c.W, c.MaxX1, 320}, y{c.H, c.MaxY1, 200};
    for (uint32_t seed = 1; seed <= 3000 && !HasFailure(); ++seed) {
      SeedRandom(seed);
      NRect r;
      r.PlaceRandomly(c.W, c.H);
      x.Check(r.X1, r.X2);
      y.Check(r.Y1, r.Y2);
    }
    x.CheckReach();
    y.CheckReach();
  }
}

// --- tree and focus ---

TEST_F(ViewTest, ConstructorDefaults) {
  NView v(R(0, 0, 9, 9));
  EXPECT_EQ(v.GrowMode, 3);
  EXPECT_EQ(v.MaxWidth, 319);
  EXPECT_EQ(v.MaxHeight, 199);
  EXPECT_EQ(v.Colour, 7);
  EXPECT_EQ(v.Options, ofFirstClick);
  EXPECT_EQ(v.State, sfEnabled | sfRedraw);
}

TEST_F(ViewTest, InsertStacksChildrenAndFocusesSelectableOnes) {
  NView root(R(0, 0, 319, 199));
  auto *a = new NProbe(R(0, 0, 9, 9), ofSelectable);
  auto *label = new NProbe(R(0, 0, 9, 9), 0);
  auto *b = new NProbe(R(0, 0, 9, 9), ofSelectable);
  root.Insert(a);
  root.Insert(label);
  EXPECT_EQ(root.Current, a); // a non-selectable view takes no focus
  root.Insert(b);
  EXPECT_EQ(root.Current, b);
  EXPECT_EQ(root.Children, a);
  EXPECT_EQ(root.LastChild(), b);
  EXPECT_EQ(a->Next, label);
  EXPECT_EQ(b->Prev, label);
  EXPECT_EQ(b->Owner, &root);
}

TEST_F(ViewTest, FocusRaisesTopSelectViewsAndFocusesTheWholeChain) {
  NView root(R(0, 0, 319, 199));
  auto *w1 = new NProbe(R(0, 0, 99, 99), ofSelectable | ofTopSelect);
  auto *w2 = new NProbe(R(0, 0, 99, 99), ofSelectable | ofTopSelect);
  root.Insert(w1);
  root.Insert(w2);
  auto *inner = new NProbe(R(0, 0, 9, 9), ofSelectable);
  w1->Insert(inner); // focusing inside w1 makes w1 the focused and topmost window
  EXPECT_EQ(root.Current, w1);
  EXPECT_EQ(root.LastChild(), w1);
  EXPECT_EQ(root.Children, w2);
  EXPECT_TRUE(inner->IsFocusedPath());
  EXPECT_FALSE(w2->IsFocusedPath());
  // The window that lost the focus is repainted.
  w2->State &= ~sfRedraw;
  w2->Focus();
  EXPECT_TRUE(w2->State & sfRedraw);
  EXPECT_FALSE(inner->IsFocusedPath());
  EXPECT_EQ(w1->Current, inner); // Unfocus leaves the path below untouched
}

TEST_F(ViewTest, FocusAndUnfocusRedrawOptions) {
  NView root(R(0, 0, 319, 199));
  auto *a = new NProbe(R(0, 0, 9, 9), ofSelectable | ofFocusRedraw | ofUnfocusRedraw);
  root.Insert(a);
  a->State &= ~sfRedraw;
  a->Focus(); // already focused: only the option repaints it
  EXPECT_TRUE(a->State & sfRedraw);
  a->State &= ~sfRedraw;
  a->Unfocus();
  EXPECT_EQ(root.Current, nullptr);
  EXPECT_TRUE(a->State & sfRedraw);
}

TEST_F(ViewTest, DestroyingTheFocusedChildFocusesThePreviousSelectableSibling) {
  struct Case {
    const char *Name;
    int Selectable; // bit i: child i is selectable
    int Focused, Destroyed;
    int Expected; // index of the new Current, -1 for none
  };
  const Case cases[] = {
      {"middle of three", 0b111, 1, 1, 0},
      {"first of three wraps to the last", 0b111, 0, 0, 2},
      {"skips a non-selectable sibling", 0b101, 2, 2, 0},
      {"only selectable child", 0b010, 1, 1, -1},
      {"unfocused child leaves the focus", 0b111, 2, 0, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    NView root(R(0, 0, 319, 199));
    std::vector<NProbe *> kids = AddChildren(root, 3, c.Selectable);
    kids[c.Focused]->Focus();
    delete kids[c.Destroyed];
    kids[c.Destroyed] = nullptr;
    EXPECT_EQ(root.Current, c.Expected < 0 ? nullptr : kids[c.Expected]);
    int count = 0;
    for (NView *v = root.Children; v; v = v->Next) ++count;
    EXPECT_EQ(count, 2);
  }
}

TEST_F(ViewTest, DestroyingAViewDestroysItsSubtree) {
  int destroyed = 0;
  auto *top = new NProbe(R(0, 0, 99, 99), 0, &destroyed);
  auto *mid = new NProbe(R(0, 0, 9, 9), 0, &destroyed);
  top->Insert(mid);
  mid->Insert(new NProbe(R(0, 0, 1, 1), 0, &destroyed));
  top->Insert(new NProbe(R(0, 0, 9, 9), 0, &destroyed));
  delete top;
  EXPECT_EQ(destroyed, 4);
}

TEST_F(ViewTest, FocusMovingCommands) {
  struct Case {
    const char *Name;
    int Selectable;
    int Focused; // -1: no Current
    uint16_t Command;
    int Expected;
  };
  const Case cases[] = {
      {"next without Current: first selectable", 0b0110, -1, voFocusNext, 1},
      {"prev without Current: last selectable", 0b0110, -1, voFocusPrev, 2},
      {"next wraps", 0b0111, 2, voFocusNext, 0},
      {"prev wraps", 0b1110, 1, voFocusPrev, 3},
      {"next skips labels", 0b1001, 0, voFocusNext, 3},
      {"first", 0b1100, 3, voFocusFirst, 2},
      {"next, nothing selectable", 0, -1, voFocusNext, -1},
      {"prev, nothing selectable", 0, -1, voFocusPrev, -1},
      {"first, nothing selectable", 0, -1, voFocusFirst, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    NView root(R(0, 0, 319, 199));
    std::vector<NProbe *> kids = AddChildren(root, 4, c.Selectable);
    root.Current = c.Focused < 0 ? nullptr : kids[c.Focused];
    root.HandleEvent(evCommand, c.Command);
    EXPECT_EQ(root.Current, c.Expected < 0 ? nullptr : kids[c.Expected]);
  }
}

TEST_F(ViewTest, SetBoundsAppliesGrowModes) {
  struct Case {
    uint8_t Mode;
    NRect Expected;
    bool GrandchildAdjusted;
  };
  // The owner grows by 10 in width and 20 in height.
  const Case cases[] = {
      {3, R(10, 10, 29, 29), false},
      {gmFollowRight, R(20, 10, 39, 29), false},
      {gmFollowRight | gmStretchX, R(10, 10, 39, 29), true},
      {gmFollowBottom, R(10, 30, 29, 49), false},
      {gmFollowBottom | gmStretchY, R(10, 10, 29, 49), true},
      {gmFollowRight | gmFollowBottom, R(20, 30, 39, 49), false},
      {7, R(10, 10, 39, 29), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.Mode));
    NView owner(R(0, 0, 99, 99));
    auto *child = new NView(R(10, 10, 29, 29));
    child->GrowMode = c.Mode;
    owner.Insert(child);
    // Follows both edges of its owner, so any size change of the child moves it.
    auto *grandchild = new NView(R(0, 0, 4, 4));
    grandchild->GrowMode = gmFollowRight | gmFollowBottom;
    child->Insert(grandchild);
    owner.SetBounds(5, 5, 10, 20);
    EXPECT_EQ(owner.Bounds.X1, 5);
    EXPECT_EQ(owner.Bounds.X2, 114);
    EXPECT_EQ(owner.Bounds.Y2, 124);
    EXPECT_EQ(child->Bounds.X1, c.Expected.X1);
    EXPECT_EQ(child->Bounds.Y1, c.Expected.Y1);
    EXPECT_EQ(child->Bounds.X2, c.Expected.X2);
    EXPECT_EQ(child->Bounds.Y2, c.Expected.Y2);
    EXPECT_EQ(grandchild->Bounds.X1 != 0 || grandchild->Bounds.Y1 != 0, c.GrandchildAdjusted);
  }
}

TEST_F(ViewTest, CoordinatesAndHitTests) {
  NView root(R(0, 0, 319, 199));
  auto *win = new NView(R(100, 50, 199, 149));
  root.Insert(win);
  auto *lower = new NView(R(10, 10, 59, 59));
  auto *upper = new NView(R(30, 30, 129, 79)); // reaches beyond the window's right edge
  win->Insert(lower);
  win->Insert(upper);
  EXPECT_EQ(upper->AbsoluteX(), 130);
  EXPECT_EQ(upper->AbsoluteY(), 80);
  EXPECT_EQ(win->ChildAt(135, 85), upper); // the topmost child wins
  EXPECT_EQ(win->ChildAt(115, 65), lower);
  EXPECT_EQ(win->ChildAt(105, 55), nullptr);
  upper->State &= ~sfEnabled;
  EXPECT_EQ(win->ChildAt(135, 85), upper); // state is not looked at
  MouseX = 150, MouseY = 90;
  EXPECT_TRUE(upper->MouseInView());
  MouseX = 210; // inside upper's rectangle but outside its window
  EXPECT_FALSE(upper->MouseInView());
  EXPECT_EQ(upper->RootOf(), &root);
}

// --- event routing ---

class RoutingTest : public ViewTest {
protected:
  void SetUp() override {
    ViewTest::SetUp();
    Root = std::make_unique<NProbe>(R(0, 0, 319, 199), 0);
  }
  NProbe *Add(NView *owner, const NRect &r, uint16_t options) {
    auto *p = new NProbe(r, options);
    owner->Insert(p);
    return p;
  }
  void Mouse(int x, int y, uint16_t data) {
    MouseX = int16_t(x), MouseY = int16_t(y);
    Root->HandleEvent(evMouse, data);
  }
  std::unique_ptr<NProbe> Root;
};

TEST_F(RoutingTest, LeftPressOnAnUnfocusedChildFocusesItAndPassesOnlyWithFirstClick) {
  struct Case {
    const char *Name;
    uint16_t Options;
    bool Focused, Passed;
  };
  const Case cases[] = {
      {"selectable, no first click", ofSelectable, true, false},
      {"selectable with first click", ofSelectable | ofFirstClick, true, true},
      {"not selectable", ofFirstClick, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    Root = std::make_unique<NProbe>(R(0, 0, 319, 199), 0);
    NProbe *other = Add(Root.get(), R(200, 0, 299, 99), ofSelectable);
    NProbe *child = Add(Root.get(), R(0, 0, 99, 99), c.Options);
    other->Focus();
    Mouse(50, 50, mbLeftDown);
    EXPECT_EQ(Root->Current == child, c.Focused);
    EXPECT_EQ(!child->Events.empty(), c.Passed);
  }
}

TEST_F(RoutingTest, OtherEventsOnAnUnfocusedChildArePassedDirectly) {
  NProbe *a = Add(Root.get(), R(0, 0, 99, 99), ofSelectable);
  NProbe *b = Add(Root.get(), R(100, 0, 199, 99), ofSelectable);
  EXPECT_EQ(Root->Current, b);
  Mouse(50, 50, mbMoved);
  Mouse(50, 50, mbRightDown);
  ASSERT_EQ(a->Events.size(), 2u); // no focus change without a left press
  EXPECT_EQ(Root->Current, b);
  Mouse(150, 50, mbLeftDown); // press on the focused child
  EXPECT_EQ(b->Events.back(), NEvent(evMouse, mbLeftDown));
}

TEST_F(RoutingTest, ADisabledChildCountsAsTheOwnersFreeArea) {
  NProbe *child = Add(Root.get(), R(0, 0, 99, 99), ofSelectable);
  NProbe *other = Add(Root.get(), R(200, 0, 299, 99), ofSelectable);
  child->State &= ~sfEnabled;
  Mouse(50, 50, mbLeftDown);
  EXPECT_TRUE(child->Events.empty());
  EXPECT_EQ(Root->Current, other);
  Mouse(50, 50, mbRightDown);
  EXPECT_TRUE(child->Events.empty());
  EXPECT_EQ(Root->RightClicks, 1);
}

TEST_F(RoutingTest, RightClickClimbsUntilAWindowStopsIt) {
  NProbe *panel = Add(Root.get(), R(0, 0, 149, 149), 0);
  NProbe *leaf = Add(panel, R(10, 10, 49, 49), 0);
  Mouse(20, 20, mbRightDown);
  EXPECT_EQ(leaf->RightClicks, 1);
  EXPECT_EQ(panel->RightClicks, 1);
  EXPECT_EQ(Root->RightClicks, 1);

  auto *win = new NWindow(R(160, 0, 309, 149), 0, "");
  Root->Insert(win);
  NProbe *inWindow = Add(win, R(10, 10, 49, 49), 0);
  Mouse(180, 20, mbRightDown);
  EXPECT_EQ(inWindow->RightClicks, 1);
  EXPECT_EQ(Root->RightClicks, 1); // the window kept it
  Mouse(300, 140, mbRightDown);    // the window's own area
  EXPECT_EQ(Root->RightClicks, 1);
  Mouse(315, 190, mbRightDown); // the free desktop
  EXPECT_EQ(Root->RightClicks, 2);
}

TEST_F(RoutingTest, MouseEventsOutsideClimbUnlessTheViewIsModal) {
  NProbe *a = Add(Root.get(), R(0, 0, 99, 99), ofSelectable);
  NProbe *b = Add(Root.get(), R(100, 0, 199, 99), ofSelectable);
  MouseX = 50, MouseY = 50;
  b->HandleEvent(evMouse, mbMoved); // the focused view gets it, the pointer is over a
  EXPECT_EQ(a->Events.size(), 1u);
  EXPECT_EQ(Root->Events.size(), 1u);
  b->Options |= ofModal;
  b->HandleEvent(evMouse, mbMoved);
  EXPECT_EQ(a->Events.size(), 1u);
  EXPECT_EQ(Root->Events.size(), 1u);
}

TEST_F(ViewTest, AModalWindowKeepsOutsideClicksOnlyWhileItsOwnLoopRuns) {
  NTestGadgetImages gadgets;
  NDesktop desk(3);
  auto *a = new NWindow(R(0, 0, 99, 99), "A");
  auto *b = new NWindow(R(150, 0, 249, 99), "B");
  desk.Insert(a);
  desk.Insert(b);
  // Inside b's own loop a click on a is lost; b's close box ends that loop.
  Machine.ScriptClick(100000, 50, 50);
  Machine.ScriptClick(300000, 155, 5);
  b->Execute();
  EXPECT_EQ(desk.Current, b);
  EXPECT_TRUE(b->State & sfClosing);
  b->State &= ~(sfClosing | sfEndModal);
  // In the desktop's loop the same click activates a.
  Machine.ScriptClick(500000, 50, 50);
  Machine.QuitWhenScriptDone(100000);
  desk.Execute();
  EXPECT_EQ(desk.Current, a);
  EXPECT_EQ(desk.LastChild(), a);
}

TEST_F(RoutingTest, KeysTimersAndUnknownKindsClimbToTheRoot) {
  NProbe *mid = Add(Root.get(), R(0, 0, 99, 99), ofSelectable);
  NProbe *leaf = Add(mid, R(0, 0, 9, 9), ofSelectable);
  for (uint16_t kind : {evKey, evTimer, uint16_t(0x2001)}) {
    leaf->HandleEvent(kind, 65);
    EXPECT_EQ(mid->Events.back(), NEvent(kind, 65));
    EXPECT_EQ(Root->Events.back(), NEvent(kind, 65));
  }
  Root->State &= ~sfRedraw;
  Root->HandleEvent(evNotify, 99);
  EXPECT_TRUE(Root->State & sfRedraw);
}

// Closing only marks the view, on the focused path and off it alike (its handlers
// may be on the stack); the idle pass destroys it.
TEST_F(RoutingTest, CloseIsDeferredToTheIdlePassOnAndOffTheFocusedPath) {
  int destroyed = 0;
  auto *a = new NProbe(R(0, 0, 99, 99), ofSelectable, &destroyed);
  auto *b = new NProbe(R(100, 0, 199, 99), ofSelectable, &destroyed);
  Root->Insert(a);
  Root->Insert(b);
  b->HandleEvent(evCommand, voClose);
  a->HandleEvent(evCommand, voClose); // a is not focused
  EXPECT_EQ(destroyed, 0);
  for (NProbe *v : {a, b}) EXPECT_EQ(v->State & (sfEndModal | sfClosing), sfEndModal | sfClosing);
  Root->State &= ~sfRedraw;
  EXPECT_TRUE(Root->ServiceIdle());
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(Root->Children, nullptr);
  EXPECT_EQ(Root->Current, nullptr);
}

TEST_F(RoutingTest, TheIdlePassDestroysClosingViewsDeepInTheTree) {
  int destroyed = 0;
  NProbe *win = Add(Root.get(), R(0, 0, 99, 99), ofSelectable);
  auto *deep = new NProbe(R(0, 0, 9, 9), 0, &destroyed);
  win->Insert(deep);
  win->Insert(new NProbe(R(10, 0, 19, 9), 0, &destroyed));
  deep->State |= sfClosing;
  Root->ServiceIdle();
  EXPECT_EQ(destroyed, 1);
  EXPECT_NE(win->Children, nullptr);
  // The owner was repainted, which also cleared its mark.
  EXPECT_FALSE(win->State & sfRedraw);
}

TEST_F(RoutingTest, TheLoopTargetIsTheDeepestEnabledFocusedView) {
  NProbe *win = Add(Root.get(), R(0, 0, 99, 99), ofSelectable);
  NProbe *field = Add(win, R(0, 0, 9, 9), ofSelectable);
  EXPECT_EQ(Root->ModalTarget(), field);
  field->State &= ~sfEnabled;
  EXPECT_EQ(Root->ModalTarget(), win);
  field->State |= sfEnabled;
  field->State |= sfClosing; // a closing view takes no more events
  EXPECT_EQ(Root->ModalTarget(), win);
  field->State &= ~sfClosing;
  win->DragMode = dmMove;
  EXPECT_EQ(Root->ModalTarget(), win);
  win->DragMode = dmNone;
}

// --- the modal loop ---

TEST_F(ViewTest, OneTimerEventPerTickAndTheLowWordWrap) {
  struct Case {
    uint16_t Last, Now;
    bool Event;
  };
  const Case cases[] = {
      {100, 101, true},        {100, 100, false},
      {100, 99, false},        {0xA001, 0x3FFF, true}, // wrapped past zero
      {0xA000, 0x3FFF, false}, {0xA001, 0x4000, false},
      {0x9000, 0x1000, false}, {0xFFFF, 0x0000, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.Last << " -> " << c.Now);
    NProbe v(R(0, 0, 9, 9), 0);
    Machine.SetTickOrigin(0x50000u + c.Now); // only the low word counts
    v.LastTick = c.Last;
    v.DeliverInput();
    EXPECT_EQ(v.Events.size(), c.Event ? 1u : 0u);
    if (c.Event) {
      EXPECT_EQ(v.Events[0], NEvent(evTimer, c.Now));
      EXPECT_EQ(v.LastTick, c.Now);
    }
  }
}

TEST_F(ViewTest, ExecuteDeliversInputToTheTargetUntilEndModal) {
  NProbe root(R(0, 0, 319, 199), 0);
  auto *field = new NProbe(R(0, 0, 9, 9), ofSelectable);
  root.Insert(field);
  field->OnEvent = [&](uint16_t kind, uint16_t data) {
    if (kind == evKey && data == 27) root.State |= sfEndModal;
  };
  Machine.ScriptKey(100000, 'a');
  Machine.ScriptKey(200000, 256 * 72);
  Machine.ScriptKey(1000000, 27);
  root.Execute();
  std::vector<uint16_t> keys;
  int timers = 0;
  for (const NEvent &e : field->Events) {
    if (e.first == evKey) keys.push_back(e.second);
    if (e.first == evTimer) ++timers;
  }
  EXPECT_EQ(keys, (std::vector<uint16_t>{'a', 256 * 72, 27}));
  // About one second at 18.2 ticks per second, each tick once.
  EXPECT_GE(timers, 17);
  EXPECT_LE(timers, 19);
  // Idle passes wait instead of spinning.
  EXPECT_GT(Machine.IdleWaits, 0);
  EXPECT_LE(Machine.IdleWaits, 2 * timers + 10);
}

// A click that moves the focus and a key arrive in the same poll: the key goes to
// the view the click has just focused, not to the one that lost the focus.
TEST_F(RoutingTest, EachEventGoesToTheTargetThatHoldsWhenItIsDelivered) {
  MouseStart();
  NProbe *a = Add(Root.get(), R(0, 0, 99, 99), ofSelectable | ofFirstClick);
  NProbe *b = Add(Root.get(), R(100, 0, 199, 99), ofSelectable | ofFirstClick);
  a->Focus();
  Machine.ScriptMouse(100000, 150, 50, PlatLeftButton);
  Machine.ScriptKey(100000, 'k');
  Machine.QuitWhenScriptDone(100000);
  Root->Execute();
  auto keys = [](const NProbe *p) {
    std::vector<uint16_t> k;
    for (const NEvent &e : p->Events)
      if (e.first == evKey) k.push_back(e.second);
    return k;
  };
  EXPECT_EQ(Root->Current, b);
  EXPECT_EQ(keys(b), std::vector<uint16_t>{'k'});
  EXPECT_TRUE(keys(a).empty());
  MouseStop();
}

// A view closed while a handler of it is on the stack: its key handler runs the loop
// of its owner (as a Test button runs its window's), and inside that loop the view
// is closed. It is destroyed only after its handler has returned.
TEST_F(RoutingTest, AViewIsDestroyedOnlyWhenNoHandlerOfItIsOnTheStack) {
  int destroyed = 0, destroyedInHandler = -1;
  NProbe *win = Add(Root.get(), R(0, 0, 199, 199), ofSelectable);
  auto *probe = new NProbe(R(10, 10, 49, 49), ofSelectable, &destroyed);
  win->Insert(probe);
  probe->OnEvent = [&](uint16_t kind, uint16_t data) {
    if (kind != evKey) return;
    if (data == 'x') {
      win->Execute();
      destroyedInHandler = destroyed;
    } else if (data == 'c') {
      probe->HandleEvent(evCommand, voClose);
      win->State |= sfEndModal;
    }
  };
  Machine.ScriptKey(100000, 'x');
  Machine.ScriptKey(200000, 'c');
  Machine.QuitWhenScriptDone(100000);
  Root->Execute();
  EXPECT_EQ(destroyedInHandler, 0);
  EXPECT_EQ(destroyed, 1); // by the outer loop's idle pass
  EXPECT_EQ(win->Children, nullptr);
}

TEST_F(ViewTest, ExecuteReturnsTheCommandItsLoopEndedWith) {
  struct Case {
    const char *Name;
    char Key;
    uint16_t Ended;
  };
  // The close command last: the view is closing afterwards.
  const Case cases[] = {
      {"EndModal with a command", 'e', 0x2001},
      {"sfEndModal set without a command", 'p', 0},
      {"EndModal again after a loop without one", 'e', 0x2001},
      {"the close command", 'c', voClose},
  };
  NProbe probe(R(0, 0, 99, 99), 0);
  probe.OnEvent = [&](uint16_t kind, uint16_t data) {
    if (kind != evKey) return;
    if (data == 'e') probe.EndModal(0x2001);
    if (data == 'p') probe.State |= sfEndModal;
    if (data == 'c') probe.HandleEvent(evCommand, voClose);
  };
  for (const Case &c : cases) {
    Machine.ScriptKey(Machine.Now() + 10000, uint16_t(c.Key));
    EXPECT_EQ(probe.Execute(), c.Ended) << c.Name;
  }
  // A loop the end of the program ends returns 0, also after one that ended with a
  // command.
  NProbe other(R(0, 0, 99, 99), 0);
  other.OnEvent = [&](uint16_t kind, uint16_t data) {
    if (kind == evKey && data == 'e') other.EndModal(0x2001);
  };
  Machine.ScriptKey(Machine.Now() + 10000, 'e');
  EXPECT_EQ(other.Execute(), 0x2001);
  Machine.ScriptQuit(Machine.Now() + 10000);
  EXPECT_EQ(other.Execute(), 0);
}

TEST_F(ViewTest, EndingTheProgramEndsEveryNestedLoop) {
  NProbe outer(R(0, 0, 319, 199), 0);
  NProbe inner(R(0, 0, 99, 99), 0);
  int innerRuns = 0;
  outer.OnEvent = [&](uint16_t kind, uint16_t) {
    if (kind == evKey) {
      ++innerRuns;
      inner.Execute();
    }
  };
  Machine.ScriptKey(10000, 'x');
  Machine.ScriptQuit(500000);
  outer.Execute();
  EXPECT_EQ(innerRuns, 1);
  EXPECT_TRUE(inner.State & sfEndModal);
  EXPECT_TRUE(outer.State & sfEndModal);
  EXPECT_GE(Machine.Now(), 500000u);
  EXPECT_LT(Machine.Now(), 700000u);
  // A loop started after the request ends at once.
  inner.Execute();
  EXPECT_TRUE(inner.State & sfEndModal);
}

TEST_F(ViewTest, TheLoopPaintsMarkedViewsAndPresentsThem) {
  NDesktop desk(3);
  auto *v = new NView(R(10, 10, 19, 19));
  v->Colour = 12;
  desk.Insert(v);
  Machine.ScriptQuit(100000);
  desk.Execute();
  EXPECT_EQ(Machine.Framebuffer[15 * 320 + 15], 12);
  EXPECT_EQ(Machine.Framebuffer[5 * 320 + 5], 3);
  EXPECT_GE(Machine.PresentedFrames, 1);
  EXPECT_FALSE(desk.State & sfRedraw);
  EXPECT_FALSE(v->State & sfRedraw);
}

TEST_F(ViewTest, MovingThePointerRepaintsNoView) {
  struct NCountingDesktop : NDesktop {
    NCountingDesktop() : NDesktop(3) {}
    void Draw() override {
      ++Draws;
      NDesktop::Draw();
    }
    int Draws = 0;
  } desk;
  MouseStart();
  for (int i = 1; i <= 20; ++i) Machine.ScriptMouse(uint64_t(i) * 20000, int16_t(10 * i), 50, 0);
  Machine.QuitWhenScriptDone(50000);
  desk.Execute();
  EXPECT_EQ(desk.Draws, 1); // the first paint only
  // Only the pointer's square differs from a clean desktop.
  uint8_t clean = Machine.Framebuffer[150 * 320 + 150];
  for (int x = 0; x < 320; ++x)
    if (x < 200 || x > 207) {
      EXPECT_EQ(Machine.Framebuffer[50 * 320 + x], clean) << x;
    }
  EXPECT_NE(Machine.Framebuffer[50 * 320 + 200], clean);
  MouseStop();
}

// --- the toolkit's fatal-error reporter ---

// The platform a dying test process reports on as it exits.
NHeadlessPlatform *ExitingMachine = nullptr;

TEST_F(ViewTest, AFatalErrorEndsInTextModeWithTheMessageAndExitCodeOne) {
  struct Case {
    const char *Message, *Printed;
  };
  const Case cases[] = {{"Datei kaputt", "^###Datei kaputt\ntext mode\n$"},
                        {"", "^###Es ist ein Laufzeitfehler aufgetreten\ntext mode\n$"}};
  for (const Case &c : cases) {
    EXPECT_EXIT(
        {
          dup2(2, 1); // the line goes to standard output; let the test see it
          ExitingMachine = &Machine;
          std::atexit([] {
            std::fputs(ExitingMachine->GraphicsOpen() ? "graphics\n" : "text mode\n", stderr);
          });
          GuiFatalError(c.Message, true);
        },
        testing::ExitedWithCode(1), c.Printed);
  }
}

TEST_F(ViewTest, AFatalErrorWithoutHaltShowsTheMessageInABarAndReturns) {
  std::memset(Machine.Framebuffer, 7, 320 * 200);
  ClipState.DrawOriginX = 40; // whatever view was being drawn
  SetClipRect(40, 40, 60, 60);
  GuiFatalError("Hinweis", false);
  EXPECT_TRUE(Machine.GraphicsOpen());
  EXPECT_EQ(Machine.Framebuffer[184 * 320 + 0], 7);
  EXPECT_EQ(Machine.Framebuffer[185 * 320 + 0], 0);
  EXPECT_EQ(Machine.Framebuffer[199 * 320 + 319], 0);
  EXPECT_EQ(ClipState.DrawOriginX, 40); // the drawing state is left as it was
  EXPECT_EQ(ClipState.ClipX2, 60);
}

} // namespace

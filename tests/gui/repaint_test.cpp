// Repainting: every visible pixel is painted exactly once, nothing that lies
// above is painted over, and the result equals painting bottom-up.
#include "gfx/datafile.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/gfx_fixture.h"
#include "gfx/sprite.h"
#include "gui/desktop.h"
#include "gui/screen_fixture.h"
#include "gui/view.h"
#include "gui/window.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Pixels = 320 * 200;
constexpr uint8_t Untouched = 0xEE; // no drawing operation writes this (colours are 0..15)
constexpr uint8_t DimColour = 13;   // the colour of the test's disabled views

// Counts, for every screen pixel, in how many paint visits it was written. A visit
// is a run of drawing calls under one clip state: the repaint sets the clip for
// every Draw it makes, so a pixel reached by two Draws, or by one Draw in two
// rectangles, counts twice. The dimming of disabled views is counted on its own.
class NPixelCounter {
public:
  NPixelCounter() : Saved(DrawOps) {
    Active = this;
    DrawOps.PutPixel = [](int16_t x, int16_t y, uint8_t c) {
      Active->Record([&] { Active->Saved.PutPixel(x, y, c); });
    };
    DrawOps.PlotPixel = [](int16_t x, int16_t y) {
      Active->Record([&] { Active->Saved.PlotPixel(x, y); });
    };
    DrawOps.DrawHLine = [](int16_t x1, int16_t y, int16_t x2, uint8_t p, uint8_t c) {
      Active->Record([&] { Active->Saved.DrawHLine(x1, y, x2, p, c); });
    };
    DrawOps.DrawVLine = [](int16_t x, int16_t y1, int16_t y2, uint8_t p, uint8_t c) {
      Active->Record([&] { Active->Saved.DrawVLine(x, y1, y2, p, c); });
    };
    DrawOps.FillRect = [](int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t p, uint8_t c) {
      Active->Record([&] { Active->Saved.FillRect(x1, y1, x2, y2, p, c); },
                     p == CheckerFill && c == DimColour);
    };
    DrawOps.PutImage = [](int16_t x, int16_t y, uint16_t h, NImagePtr image) {
      Active->Record([&] { Active->Saved.PutImage(x, y, h, image); });
    };
    DrawOps.DrawBitmap = [](int16_t x, int16_t y, const uint8_t *bitmap, uint8_t c) {
      int16_t result = 0;
      Active->Record([&] { result = Active->Saved.DrawBitmap(x, y, bitmap, c); });
      return result;
    };
  }
  ~NPixelCounter() {
    DrawOps = Saved;
    Active = nullptr;
  }

  std::array<int, Pixels> Visits{};
  std::array<int, Pixels> DimWrites{};

private:
  // Runs one drawing call on a screen filled with a marker, so that exactly the
  // pixels it wrote are known, then puts the rest of the screen back.
  void Record(const std::function<void()> &call, bool dimming = false) {
    uint8_t *fb = Platform->Framebuffer;
    std::memcpy(Before.data(), fb, Pixels);
    std::memset(fb, 0xFF, Pixels);
    call();
    bool sameClip = HasLast && std::memcmp(&ClipState, &LastClip, sizeof ClipState) == 0;
    if (!dimming && !sameClip) {
      ++VisitId;
      LastClip = ClipState;
      HasLast = true;
    }
    for (int i = 0; i < Pixels; ++i) {
      if (fb[i] == 0xFF) {
        fb[i] = Before[i];
      } else if (dimming) {
        ++DimWrites[i];
      } else if (LastVisit[i] != VisitId) {
        LastVisit[i] = VisitId;
        ++Visits[i];
      }
    }
  }

  static inline NPixelCounter *Active = nullptr;
  NDrawOps Saved;
  std::array<uint8_t, Pixels> Before{};
  std::array<int, Pixels> LastVisit{};
  int VisitId = 0;
  NClipState LastClip;
  bool HasLast = false;
};

class NCountingView : public NView {
public:
  NCountingView(const NRect &r, uint8_t colour) : NView(r) { Colour = colour; }
  void Draw() override {
    Clips.push_back({ClipState.ClipX1, ClipState.ClipY1, ClipState.ClipX2, ClipState.ClipY2});
    NView::Draw();
  }
  std::vector<std::array<int16_t, 4>> Clips;
};

NRect R(int x1, int y1, int x2, int y2) {
  return MakeRect(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
}

// Paints the tree bottom-up, every view over its whole area inside its ancestors:
// the obvious (and slow) way the split repaint must match.
void PaintBottomUp(NView *v, int x1, int y1, int x2, int y2) {
  SetDrawContext(v);
  x1 = std::max<int>(x1, ClipState.ClipX1), y1 = std::max<int>(y1, ClipState.ClipY1);
  x2 = std::min<int>(x2, ClipState.ClipX2), y2 = std::min<int>(y2, ClipState.ClipY2);
  if (x1 > x2 || y1 > y2) return;
  SetClipRect(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
  v->Draw();
  for (NView *c = v->Children; c; c = c->Next) PaintBottomUp(c, x1, y1, x2, y2);
  if (!(v->State & sfEnabled)) {
    SetDrawContext(v);
    SetClipRect(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
    FillRect(0, 0, 16383, 16383, CheckerFill, v->Colour);
  }
}

// The view seen at an absolute pixel: the topmost child containing it, level by level.
NView *TopViewAt(NView *root, int x, int y) {
  NView *v = root;
  for (;;) {
    NView *c = v->ChildAt(int16_t(x), int16_t(y));
    if (!c) return v;
    v = c;
  }
}

bool Below(NView *v, NView *ancestor) {
  for (; v; v = v->Owner)
    if (v == ancestor) return true;
  return false;
}

class RepaintTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (std::filesystem::exists(FindDataFile("system.chr")))
      LoadFont(0, FindDataFile("system.chr"));
  }
  void TearDown() override {
    FreeFont(0);
    ScreenTest::TearDown();
  }

  // Three overlapping windows on a checkered desktop, with a view partly outside its
  // window (and a grandchild outside both), a disabled view with a child, and a view
  // that lies wholly under a window above it.
  void BuildScene() {
    Desk = std::make_unique<NDesktop>(14);
    Desk->Pattern = CheckerFill;
    Desk->Colour2 = 7;
    W1 = new NWindow(R(10, 10, 169, 119), wfClose | wfTitle | wfZoom | wfToBack | wfResize,
                     "Erstes Fenster mit einem sehr langen Titel");
    Desk->Insert(W1);
    auto *panel = new NView(R(100, 60, 199, 139));
    panel->Colour = 9;
    W1->Insert(panel);
    auto *deep = new NView(R(50, 30, 120, 90));
    deep->Colour = 10;
    panel->Insert(deep);

    W2 = new NWindow(R(80, 40, 259, 159), wfClose | wfTitle | wfZoom | wfToBack | wfResize, "Zwei");
    Desk->Insert(W2);
    auto *disabled = new NView(R(20, 30, 89, 79));
    disabled->Colour = DimColour;
    disabled->State &= ~sfEnabled;
    W2->Insert(disabled);
    auto *inDisabled = new NView(R(5, 5, 30, 30));
    inDisabled->Colour = 2;
    disabled->Insert(inDisabled);

    Hidden = new NCountingView(R(170, 120, 200, 150), 5);
    Desk->Insert(Hidden);

    W3 = new NWindow(R(150, 90, 309, 189), "Drei");
    Desk->Insert(W3);
    auto *left = new NView(R(-20, 20, 40, 60));
    left->Colour = 11;
    W3->Insert(left);

    // A small window whose children reach out over the free desktop: one partly
    // (with a grandchild further out), one wholly outside.
    auto *w4 = new NWindow(R(270, 5, 315, 38), wfTitle, "Vier");
    Desk->Insert(w4);
    auto *reaching = new NView(R(-30, 18, 20, 30));
    reaching->Colour = 12;
    w4->Insert(reaching);
    auto *further = new NView(R(-10, 2, 40, 8));
    further->Colour = 1;
    reaching->Insert(further);
    auto *outside = new NView(R(-60, 5, -40, 15));
    outside->Colour = 6;
    w4->Insert(outside);
  }

  // Every view of the tree, owners before their children.
  static void Collect(NView *v, std::vector<NView *> &all) {
    all.push_back(v);
    for (NView *c = v->Children; c; c = c->Next) Collect(c, all);
  }

  std::array<uint8_t, Pixels> Reference() {
    std::array<uint8_t, Pixels> saved;
    std::memcpy(saved.data(), Machine.Framebuffer, Pixels);
    std::memset(Machine.Framebuffer, Untouched, Pixels);
    PaintBottomUp(Desk.get(), 0, 0, 319, 199);
    std::array<uint8_t, Pixels> ref;
    std::memcpy(ref.data(), Machine.Framebuffer, Pixels);
    std::memcpy(Machine.Framebuffer, saved.data(), Pixels);
    ResetClip();
    return ref;
  }

  NTestGadgetImages Gadgets;
  std::unique_ptr<NDesktop> Desk;
  NWindow *W1 = nullptr, *W2 = nullptr, *W3 = nullptr;
  NCountingView *Hidden = nullptr;
};

TEST_F(RepaintTest, AFullRepaintPaintsEveryPixelOnceAndMatchesBottomUpPainting) {
  BuildScene();
  auto ref = Reference();
  Hidden->Clips.clear(); // painting bottom-up draws it, of course
  std::memset(Machine.Framebuffer, Untouched, Pixels);
  {
    NPixelCounter counter;
    RedrawView(Desk.get());
    int wrong = 0;
    for (int i = 0; i < Pixels; ++i)
      if (counter.Visits[i] != 1) ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels not painted exactly once";
    // The dimming lies over the disabled view and its child only, once per pixel.
    int dimmed = 0;
    for (int i = 0; i < Pixels; ++i) {
      EXPECT_LE(counter.DimWrites[i], 1);
      dimmed += counter.DimWrites[i];
      if (counter.DimWrites[i]) {
        NView *top = TopViewAt(Desk.get(), i % 320, i / 320);
        EXPECT_EQ(top->Owner == W2 ? top->Colour : top->Owner->Colour, DimColour);
      }
    }
    EXPECT_GT(dimmed, 0);
  }
  EXPECT_EQ(std::memcmp(ref.data(), Machine.Framebuffer, Pixels), 0);
  EXPECT_TRUE(Hidden->Clips.empty()) << "a view wholly under a window was painted";
  for (NView *v = Desk->Children; v; v = v->Next) EXPECT_FALSE(v->State & sfRedraw);
}

TEST_F(RepaintTest, RepaintingOneViewPaintsOnlyWhereItAndItsSubtreeAreVisible) {
  BuildScene();
  auto ref = Reference();
  std::vector<NView *> all;
  Collect(Desk.get(), all);
  for (NView *target : all) {
    SCOPED_TRACE(testing::Message()
                 << "view at " << target->AbsoluteX() << "," << target->AbsoluteY());
    std::memset(Machine.Framebuffer, Untouched, Pixels);
    NPixelCounter counter;
    RedrawView(target);
    int wrong = 0;
    for (int i = 0; i < Pixels; ++i) {
      bool mine = Below(TopViewAt(Desk.get(), i % 320, i / 320), target);
      if (counter.Visits[i] != (mine ? 1 : 0)) ++wrong;
      if ((Machine.Framebuffer[i] == Untouched) == mine) ++wrong;
      if (mine && Machine.Framebuffer[i] != ref[i]) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(RepaintTest, ALeafIsDrawnOncePerVisibleRectangleWithTheClipSetToIt) {
  Desk = std::make_unique<NDesktop>(1);
  auto *leaf = new NCountingView(R(0, 0, 99, 99), 4);
  Desk->Insert(leaf);
  Desk->Insert(new NView(R(40, 40, 59, 59)));
  RedrawView(leaf);
  using C = std::array<int16_t, 4>;
  EXPECT_EQ(leaf->Clips,
            (std::vector<C>{{0, 0, 99, 39}, {0, 60, 99, 99}, {0, 40, 39, 59}, {60, 40, 99, 59}}));
}

TEST_F(RepaintTest, AnOwnerIsDrawnOnlyWhereNoChildCoversIt) {
  Desk = std::make_unique<NDesktop>(1);
  auto *owner = new NCountingView(R(10, 10, 109, 109), 4);
  Desk->Insert(owner);
  owner->Insert(new NView(R(0, 0, 99, 49)));
  owner->Insert(new NView(R(0, 50, 49, 99)));
  RedrawView(owner);
  using C = std::array<int16_t, 4>;
  EXPECT_EQ(owner->Clips, (std::vector<C>{{60, 60, 109, 109}}));
}

// Repainting keeps nothing per tree level on the clip stack: a tree twelve levels
// deep (the stack holds ten) is painted, and a caller's own level is left as it was.
TEST_F(RepaintTest, ATreeDeeperThanTheClipStackIsPainted) {
  constexpr int Levels = 12;
  FatalErrorProc savedHook = FatalErrorHook;
  FatalErrorHook = ThrowFatalError;
  NDesktop desk(14);
  NView *v = &desk;
  for (int k = 1; k <= Levels; ++k) { // each level 2 pixels inside its owner
    auto *c = new NView(R(2, 2, v->Bounds.Width() - 3, v->Bounds.Height() - 3));
    c->Colour = uint8_t(k);
    v->Insert(c);
    v = c;
  }
  PushClip(); // the caller's own level
  EXPECT_EQ(FatalMessageOf([&] { RedrawView(&desk); }), "");
  EXPECT_EQ(ClipStack.Depth, 1);
  PopClip();
  FatalErrorHook = savedHook;
  for (int k = 1; k <= Levels; ++k) {
    EXPECT_EQ(Machine.Framebuffer[100 * 320 + 2 * k], k) << k;
    EXPECT_EQ(Machine.Framebuffer[100 * 320 + 319 - 2 * k], k) << k;
  }
  EXPECT_EQ(Machine.Framebuffer[100 * 320 + 160], Levels);
  EXPECT_EQ(Machine.Framebuffer[0], 14);
}

// An owner whose Draw changes what its child shows and marks the child or itself,
// as a page refilling its list does.
class NChangingView : public NView {
public:
  NChangingView(const NRect &r, uint8_t colour) : NView(r), NewColour(colour) { Colour = 1; }
  void Draw() override {
    if (Children && Children->Colour != NewColour) {
      Children->Colour = NewColour;
      (MarksItself ? static_cast<NView *>(this) : Children)->State |= sfRedraw;
    }
    NView::Draw();
  }
  uint8_t NewColour;
  bool MarksItself = false;
};

TEST_F(RepaintTest, AViewMarkedWhilePaintingIsPaintedInTheSamePass) {
  for (bool marksItself : {false, true}) {
    SCOPED_TRACE(marksItself ? "the owner marks itself" : "the owner marks its child");
    Desk = std::make_unique<NDesktop>(14);
    auto *owner = new NChangingView(R(10, 10, 109, 109), 12);
    owner->MarksItself = marksItself;
    Desk->Insert(owner);
    auto *child = new NView(R(0, 0, 49, 49));
    child->Colour = 2;
    owner->Insert(child);
    RedrawView(Desk.get());
    EXPECT_EQ(Machine.Framebuffer[20 * 320 + 20], 12) << "the child";
    EXPECT_EQ(Machine.Framebuffer[100 * 320 + 100], 1) << "the owner";
    EXPECT_FALSE(owner->State & sfRedraw);
    EXPECT_FALSE(child->State & sfRedraw);
  }

  // A view that marks itself whenever it is drawn is left marked for the next
  // pass: the repaint ends.
  struct NRestless : NView {
    using NView::NView;
    void Draw() override {
      State |= sfRedraw;
      NView::Draw();
    }
  };
  Desk = std::make_unique<NDesktop>(14);
  auto *restless = new NRestless(R(10, 10, 19, 19));
  Desk->Insert(restless);
  RedrawView(Desk.get());
  EXPECT_TRUE(restless->State & sfRedraw);
}

TEST_F(RepaintTest, ThePointerStaysOnTopAndWhatLiesUnderItIsPainted) {
  BuildScene();
  auto ref = Reference();
  MouseStart();
  Machine.ScriptMouse(0, 120, 100, 0);
  PollMouse();
  RedrawView(Desk.get());
  EXPECT_EQ(Machine.Framebuffer[100 * 320 + 120], 15); // the arrow's white tip
  EXPECT_EQ(Machine.Framebuffer[100 * 320 + 121], 0);  // and its black edge
  Machine.ScriptMouse(0, 300, 10, 0);
  PollMouse();
  for (int y = 100; y < 108; ++y)
    for (int x = 120; x < 128; ++x) EXPECT_EQ(Machine.Framebuffer[y * 320 + x], ref[y * 320 + x]);
  MouseStop();
}

} // namespace

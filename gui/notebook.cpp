/*
 * Lays out, draws and switches pages behind a row of tab headers. SetTabs takes over a doubly
 * linked chain of tabs, gives each header its place and each view its owner, and ends in Show,
 * which moves view lists between the tabs and the notebook. A press on a header or an arrow key
 * goes through SwitchTo, which finishes with the old page before Show swaps the lists. Drawing and
 * hit testing share the coordinates stored in the tabs and must agree on which header lies on top.
 */
#include "gui/notebook.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/keyboard.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "support/mouse.h"

#include <algorithm>

namespace {

constexpr int16_t HeaderHeight = 16;
constexpr uint8_t DottedLine = 10; // every other pixel

NTab *LastTab(NTab *t) {
  while (t && t->NextTab) t = t->NextTab;
  return t;
}

// Destroys the views of a page that is not shown; each takes its Next before it goes.
void DestroyPage(NView *v) {
  while (v) {
    NView *next = v->Next;
    delete v;
    v = next;
  }
}

} // namespace

NTab *NewTab(const std::string &title, NView *pages, uint8_t colour, NTab *next) {
  NTab *t = new NTab;
  t->Title = title;
  t->TabColour = colour;
  t->Pages = pages;
  t->NextTab = next;
  // The back link lets LastTab's callers walk the chain from its end, and Left find the previous
  // tab.
  if (next) next->PrevTab = t;
  return t;
}

NNotebook::NNotebook(const NRect &bounds, uint16_t tabLayout, int16_t minTabWidth, int16_t tabStep,
                     NTab *tabs)
    : NView(bounds), TabLayout(tabLayout), MinTabWidth(minTabWidth), TabStep(tabStep) {
  SetTabs(tabs);
}

NNotebook::~NNotebook() {
  DisposeTabs();
}

// Show left the shown tab's Pages null, so its views go once, through Children, and DestroyPage
// finds nothing there.
void NNotebook::DisposeTabs() {
  Current = nullptr;
  while (Children) delete Children; // the shown page; each view unlinks itself
  for (NTab *t = LastTab(Tabs); t;) {
    NTab *prev = t->PrevTab;
    DestroyPage(t->Pages);
    delete t;
    t = prev;
  }
  Tabs = CurrentTab = nullptr;
}

NView *NNotebook::PageViews(const NTab *t) const {
  return t == CurrentTab ? Children : t->Pages;
}

// Storing before loading makes t == CurrentTab harmless: the list goes into Pages and straight
// back out. Current is cleared since it may point into the page put away.
void NNotebook::Show(NTab *t) {
  if (CurrentTab) CurrentTab->Pages = Children;
  CurrentTab = t;
  Children = t ? t->Pages : nullptr;
  if (t) t->Pages = nullptr;
  Current = nullptr;
}

// With nullptr the loops have nothing to walk, so headers keep their places and TabStep its value.
// Passing the installed chain lays it out again without destroying it.
void NNotebook::SetTabs(NTab *tabs) {
  if (tabs && tabs != Tabs) {
    DisposeTabs();
    Tabs = tabs;
  }
  uint16_t font = UiFont();
  int16_t w = Bounds.Width();
  int16_t widest = MinTabWidth;
  int n = 0, sum = 0;
  NTab *last = nullptr;
  for (NTab *t = tabs; t; t = t->NextTab) {
    t->TabWidth = std::max<int16_t>(int16_t(TextWidth(t->Title, font) + 6), MinTabWidth);
    widest = std::max(widest, t->TabWidth);
  }
  if (TabLayout & tlSameWidth) {
    // A positive MinTabWidth overrides the widest title here; longer titles are then cut by
    // DrawHeader.
    if (MinTabWidth > 0) widest = MinTabWidth;
    for (NTab *t = tabs; t; t = t->NextTab) t->TabWidth = widest;
  }
  for (NTab *t = tabs; t; t = t->NextTab) {
    ++n;
    sum += t->TabWidth;
    last = t;
  }
  if ((TabLayout & tlFitWidth) && last) {
    // At least 1, so a single tab does not divide by zero.
    int gaps = std::max(1, n - 1);
    if (TabLayout & tlFixedStep) {
      // For w 200 and three tabs, the last 60 wide, the step is 138 / 2 = 69: headers start at 1,
      // 70 and 139, and the last ends at 199.
      TabStep = int16_t((w - last->TabWidth - 2) / gaps);
    } else {
      // Without tlFixedStep, TabStep is the overlap of neighbours, negative for a gap. Three
      // headers of 80 in w 200 give 42 / 2 = 21, made 22 because the division may have rounded
      // down.
      TabStep = int16_t((sum + 2 - w) / gaps);
      if (TabStep > 0) ++TabStep;
    }
  }
  int16_t x = 1;
  for (NTab *t = tabs; t; t = t->NextTab) {
    t->TabX = x;
    t->TabY = 0;
    x = int16_t((TabLayout & tlFixedStep) ? x + TabStep : x + t->TabWidth - TabStep);
    // x is already the next header's start; the last header stretches to one pixel before the
    // right edge.
    if (TabLayout & tlStretch) t->TabWidth = int16_t(t->NextTab ? x - t->TabX : w - t->TabX - 1);
  }
  // PageViews is needed because, when the installed chain is laid out again, the shown page is
  // still in Children.
  for (NTab *t = tabs; t; t = t->NextTab)
    for (NView *v = PageViews(t); v; v = v->Next) v->Owner = this;
  Show(Tabs);
}

void NNotebook::DrawHeader(const NTab &t) const {
  int16_t right = int16_t(t.TabX + t.TabWidth);
  FillRect(int16_t(t.TabX + 1), int16_t(t.TabY + 1), int16_t(right - 2), int16_t(t.TabY + 15),
           SolidFill, t.TabColour);
  PushClip();
  // A title longer than its header is cut three pixels before the header's edge.
  ClipState.ClipX2 =
      std::min<int16_t>(ClipState.ClipX2, int16_t(ClipState.DrawOriginX + right - 3));
  DrawText(int16_t(t.TabX + 3), int16_t(t.TabY + 3), t.Title, UiFont(), t.TextColour);
  PopClip();
  DrawHLine(int16_t(t.TabX + 1), t.TabY, int16_t(right - 2), SolidLine, t.DarkEdge);
  DrawVLine(t.TabX, int16_t(t.TabY + 1), int16_t(t.TabY + 15), SolidLine, t.DarkEdge);
  DrawVLine(int16_t(right - 1), int16_t(t.TabY + 1), int16_t(t.TabY + 15), SolidLine, t.LightEdge);
}

void NNotebook::Draw() {
  int16_t w = Bounds.Width(), h = Bounds.Height();
  FillRect(0, 0, int16_t(w - 1), int16_t(h - 1), SolidFill, BackColour);
  const NTab *c = CurrentTab;
  // Last to first, so an earlier header covers a later one where they overlap.
  for (const NTab *t = LastTab(Tabs); t; t = t->PrevTab)
    if (t != c) DrawHeader(*t);
  if (!c) return;
  FillRect(1, 15, int16_t(w - 2), int16_t(h - 2), SolidFill, c->TabColour);
  DrawHLine(1, 14, int16_t(w - 2), SolidLine, c->DarkEdge);
  DrawVLine(0, 15, int16_t(h - 2), SolidLine, c->DarkEdge);
  DrawHLine(1, int16_t(h - 1), int16_t(w - 2), SolidLine, c->LightEdge);
  DrawVLine(int16_t(w - 1), 15, int16_t(h - 2), SolidLine, c->LightEdge);
  DrawHLine(1, 15, int16_t(w - 3), DottedLine, c->DarkEdge);
  DrawVLine(1, 16, int16_t(h - 3), DottedLine, c->DarkEdge);
  DrawHLine(2, int16_t(h - 2), int16_t(w - 2), DottedLine, c->LightEdge);
  DrawVLine(int16_t(w - 2), 16, int16_t(h - 3), DottedLine, c->LightEdge);
  // Drawn after the page frame, its fill wipes the top edge below it and joins header and page.
  DrawHeader(*c);
  int16_t right = int16_t(c->TabX + c->TabWidth);
  DrawHLine(int16_t(c->TabX + 1), int16_t(c->TabY + 1), int16_t(right - 3), DottedLine,
            c->DarkEdge);
  DrawVLine(int16_t(c->TabX + 1), int16_t(c->TabY + 2), int16_t(c->TabY + 14), DottedLine,
            c->DarkEdge);
  DrawVLine(int16_t(right - 2), int16_t(c->TabY + 2), int16_t(c->TabY + 14), DottedLine,
            c->LightEdge);
}

void NNotebook::SwitchTo(NTab *t) {
  // Leaving a page ends the editing on it, so what was typed there takes effect.
  EndEditing(this);
  // Must come before Show, while Children still holds the old page; an empty page has nothing to
  // unfocus.
  if (Children) Children->Unfocus();
  Show(t);
  State |= sfRedraw;
}

void NNotebook::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMouse && (data & mbLeftDown)) {
    // Measured from the notebook's own corner (not the screen-clipped one), so the
    // headers are hit right also when the window reaches over a screen edge.
    int16_t ax = AbsoluteX(), ay = AbsoluteY();
    if (MouseX >= ax && MouseX < ax + Bounds.Width() && MouseY >= ay &&
        MouseY < ay + HeaderHeight) {
      auto onHeader = [&](const NTab *t) {
        return MouseX >= ax + t->TabX && MouseX < ax + t->TabX + t->TabWidth;
      };
      // The current header is on top, so it is tested first, then the others in chain order,
      // matching Draw. A press anywhere in the header strip stops here.
      if (CurrentTab && onHeader(CurrentTab)) return;
      for (NTab *t = Tabs; t; t = t->NextTab)
        if (onHeader(t)) {
          SwitchTo(t);
          return;
        }
      return;
    }
  }
  NView::HandleEvent(kind, data);
}

uint8_t NNotebook::TabStop() const {
  return tsStop | tsInside;
}

bool NNotebook::KeyAction(uint16_t key) {
  // With a view of the page focused, the arrows are that view's.
  if ((key != kbLeft && key != kbRight) || Current) return false;
  // True is returned even at either end of the row, where the page stays: the arrows do not wrap
  // around.
  if (!CurrentTab) return true;
  NTab *t = key == kbLeft ? CurrentTab->PrevTab : CurrentTab->NextTab;
  if (t) {
    SwitchTo(t);
    Focus(); // the page's views had the focus only below the notebook
  }
  return true;
}

// Dots around the title of the tab shown.
void NNotebook::DrawFocusMark() {
  if (!CurrentTab || Current) return;
  const NTab &t = *CurrentTab;
  DrawRect(int16_t(t.TabX + 2), int16_t(t.TabY + 2), int16_t(t.TabX + t.TabWidth - 3),
           int16_t(t.TabY + 13), 5, 0);
}

void NNotebook::SetBounds(int16_t dx, int16_t dy, int16_t dw, int16_t dh) {
  // The far edges take the move plus the growth: dx 5 and dw 10 pass 15.
  Bounds.Grow(dx, dy, int16_t(dx + dw), int16_t(dy + dh));
  SetTabs(nullptr);
}

#include "gui/keyboard.h"

#include "gfx/draw.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/window.h"
#include "platform/platform.h"

#include <algorithm>

bool KeyExtras = false;

// The focus was last moved by key; a mouse press clears it.
static bool MarkShown = false;

static bool Enabled(const NView *v) {
  for (; v; v = v->Owner)
    if (!(v->State & sfEnabled)) return false;
  return true;
}

static void CollectStops(NView *v, std::vector<NView *> &stops) {
  for (NView *c = v->Children; c; c = c->Next) {
    if (!(c->State & sfEnabled)) continue;
    uint8_t t = c->TabStop();
    if (t & tsStop) stops.push_back(c);
    if (t & tsInside) CollectStops(c, stops);
  }
}

std::vector<NView *> TabStops(NView *window) {
  std::vector<NView *> stops;
  CollectStops(window, stops);
  auto top = [](const NView *v) { return v->AbsoluteY(); };
  std::stable_sort(stops.begin(), stops.end(),
                   [&](const NView *a, const NView *b) { return top(a) < top(b); });
  // Rows: a control whose top lies above the middle of the row's first control
  // stands beside it (controls of a row differ in height); each row left to right.
  for (auto row = stops.begin(); row != stops.end();) {
    const int middle = top(*row) + (*row)->Bounds.Height() / 2;
    auto end = std::find_if(row, stops.end(), [&](const NView *v) { return top(v) > middle; });
    std::stable_sort(
        row, end, [](const NView *a, const NView *b) { return a->AbsoluteX() < b->AbsoluteX(); });
    row = end;
  }
  return stops;
}

// The enabled stops on window's focused path, outermost first (a combo box and its
// input line, a notebook and a view of its page).
static std::vector<NView *> StopsOnPath(NView *window) {
  std::vector<NView *> path;
  for (NView *v = window->Current; v && (v->State & sfEnabled); v = v->Current)
    if (v->TabStop() & tsStop) path.push_back(v);
  return path;
}

NView *FocusedStop(NView *window) {
  std::vector<NView *> path = StopsOnPath(window);
  return path.empty() ? nullptr : path.back();
}

void MoveKeyFocus(NView *window, bool forward) {
  std::vector<NView *> stops = TabStops(window);
  if (stops.empty()) return;
  // The innermost stop with the focus that Tab itself goes to.
  std::vector<NView *> path = StopsOnPath(window);
  auto at = stops.end();
  for (auto p = path.rbegin(); p != path.rend() && at == stops.end(); ++p)
    at = std::find(stops.begin(), stops.end(), *p);
  size_t n = stops.size(), next;
  if (at == stops.end())
    next = forward ? 0 : n - 1;
  else
    next = (size_t(at - stops.begin()) + (forward ? 1 : n - 1)) % n;
  for (NView *v : path) v->State |= sfRedraw;
  MarkShown = true;
  NView *stop = stops[next];
  stop->Focus();
  // A stop with stops inside (a notebook) takes the focus itself, from its views.
  if (stop->TabStop() & tsInside) {
    EndEditing(stop);
    stop->Current = nullptr;
  }
  stop->State |= sfRedraw;
}

bool ShowsFocusMark(const NView *v) {
  return MarkShown && (v->TabStop() & tsStop) && v->IsFocusedPath();
}

// Marks the stops on the focused path of v's tree for repainting.
static void RepaintFocusedStops(NView *v) {
  for (NView *f = v->RootOf(); f; f = f->Current)
    if (f->TabStop() & tsStop) f->State |= sfRedraw;
}

void HideFocusMark(NView *v) {
  if (!MarkShown) return;
  MarkShown = false;
  RepaintFocusedStops(v);
  // The mark may stand in a tree under a box of its own (a message box over a
  // window): that tree is repainted when its loop goes on.
  for (NView *loop : DeliveringLoops()) RepaintFocusedStops(loop);
}

void DrawDottedFrame(const NView *v, uint8_t colour) {
  DrawRect(0, 0, int16_t(v->Bounds.Width() - 1), int16_t(v->Bounds.Height() - 1), 5, colour);
}

bool PressButton(NButton *b) {
  if (!b || !b->Owner || !Enabled(b)) return false;
  b->Owner->HandleEvent(evCommand, b->Command);
  return true;
}

bool WindowKey(NWindow *window, uint16_t key) {
  if (key == kbTab || key == kbShiftTab) {
    MoveKeyFocus(window, key == kbTab);
    return true;
  }
  // The message and input boxes take Enter and Escape only with the extensions.
  bool enterEscape = key == kbEnter || key == kbEscape;
  if (enterEscape && window->EnterEscapeNeedExtras && !KeyExtras) return false;
  // The innermost control with the focus first, then the ones around it.
  std::vector<NView *> path = StopsOnPath(window);
  for (auto p = path.rbegin(); p != path.rend(); ++p)
    if ((*p)->KeyAction(key)) return true;
  if (key == kbEnter) {
    // An input line has its own use for Enter, unless it was given to the window.
    auto *line = dynamic_cast<NInputLine *>(FocusedStop(window));
    if (line && !line->EnterPressesDefault) return false;
    return PressButton(window->DefaultButton);
  }
  if (key == kbEscape) {
    if (PressButton(window->CancelButton)) return true;
    if (window->Closable) {
      window->HandleEvent(evCommand, voClose);
      return true;
    }
  }
  return false;
}

// --- the base view's share ---

uint8_t NView::TabStop() const {
  return tsInside;
}

bool NView::KeyAction(uint16_t) {
  return false;
}

void NView::DrawFocusMark() {}

// Repainting by rectangle splitting: the area to paint is cut around every view
// that lies above, and each view's Draw runs once per visible rectangle of it, with
// the clip set to that rectangle. So every visible pixel is painted exactly once.
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gui/keyboard.h"
#include "gui/view.h"

#include <algorithm>

namespace {

struct NArea {
  int16_t X1, Y1, X2, Y2;
  bool Empty() const { return X1 > X2 || Y1 > Y2; }
};

NArea CurrentClip() {
  return {ClipState.ClipX1, ClipState.ClipY1, ClipState.ClipX2, ClipState.ClipY2};
}

NArea Intersect(const NArea &a, const NArea &b) {
  return {std::max(a.X1, b.X1), std::max(a.Y1, b.Y1), std::min(a.X2, b.X2), std::min(a.Y2, b.Y2)};
}

int16_t Before(int16_t v) {
  return static_cast<int16_t>(v - 1);
}
int16_t After(int16_t v) {
  return static_cast<int16_t>(v + 1);
}

// The view being painted and its drawing origin.
struct NPaintJob {
  NView *View;
  int16_t OriginX, OriginY;

  void RestoreOrigin() const {
    ClipState.DrawOriginX = OriginX;
    ClipState.DrawOriginY = OriginY;
  }
};

// Paints job.View's own content in the parts of r that no child from c downwards covers.
void PaintBelow(const NPaintJob &job, NView *c, NArea r) {
  if (r.Empty()) return;
  if (!c) {
    SetClipRect(r.X1, r.Y1, r.X2, r.Y2);
    job.RestoreOrigin();
    job.View->Draw();
    return;
  }
  SetDrawContext(c);
  NArea i = Intersect(r, CurrentClip());
  if (i.Empty()) {
    PaintBelow(job, c->Prev, r);
    return;
  }
  SetClipRect(i.X1, i.Y1, i.X2, i.Y2);
  PaintTree(c);
  if (i.Y1 > r.Y1) PaintBelow(job, c->Prev, {r.X1, r.Y1, r.X2, Before(i.Y1)});
  if (i.Y2 < r.Y2) PaintBelow(job, c->Prev, {r.X1, After(i.Y2), r.X2, r.Y2});
  if (i.X1 > r.X1) PaintBelow(job, c->Prev, {r.X1, i.Y1, Before(i.X1), i.Y2});
  if (i.X2 < r.X2) PaintBelow(job, c->Prev, {After(i.X2), i.Y1, r.X2, i.Y2});
}

// A view inside a disabled view looks dimmed when its owner is painted; repainted on
// its own, it gets the same checkerboard of every disabled ancestor, innermost first.
void DimLikeAncestors(const NView *v) {
  for (const NView *a = v->Owner; a; a = a->Owner)
    if (!(a->State & sfEnabled)) FillRect(0, 0, 16383, 16383, CheckerFill, a->Colour);
}

// Paints the part of r that no view above w covers (w starts as the view itself).
void ClipDraw(const NPaintJob &job, NView *w, NArea r) {
  while (!w->Next && w->Owner) {
    w = w->Owner;
    SetDrawContext(w);
    r = Intersect(r, CurrentClip());
  }
  w = w->Next;
  if (!w) {
    if (r.Empty()) return; // SetClipRect would turn a reversed rectangle into a valid one
    job.RestoreOrigin();
    SetClipRect(r.X1, r.Y1, r.X2, r.Y2);
    PaintTree(job.View);
    DimLikeAncestors(job.View);
    return;
  }
  SetDrawContext(w);
  NArea c = CurrentClip();
  if (c.Y1 > r.Y1) ClipDraw(job, w, {r.X1, r.Y1, r.X2, std::min(r.Y2, Before(c.Y1))});
  if (c.Y2 < r.Y2) ClipDraw(job, w, {r.X1, std::max(r.Y1, After(c.Y2)), r.X2, r.Y2});
  if (c.Y1 <= r.Y2 && c.Y2 >= r.Y1) {
    int16_t top = std::max(c.Y1, r.Y1), bottom = std::min(c.Y2, r.Y2);
    if (c.X1 > r.X1) ClipDraw(job, w, {r.X1, top, std::min(r.X2, Before(c.X1)), bottom});
    if (c.X2 < r.X2) ClipDraw(job, w, {std::max(r.X1, After(c.X2)), top, r.X2, bottom});
  }
}

void ClearRedraw(NView *v) {
  v->State &= ~sfRedraw;
  for (NView *c = v->Children; c; c = c->Next) ClearRedraw(c);
}

} // namespace

void PaintTree(NView *v) {
  {
    NClipSaver saved;
    if (!v->Children)
      v->Draw();
    else
      PaintBelow({v, ClipState.DrawOriginX, ClipState.DrawOriginY}, v->LastChild(), CurrentClip());
  }
  if (!(v->State & sfEnabled))
    FillRect(0, 0, 16383, 16383, CheckerFill, v->Colour);
  else if (ShowsFocusMark(v))
    v->DrawFocusMark();
}

namespace {

// Repaints v and its subtree where visible; the marks are cleared first, so that a
// mark made while painting stays.
void Repaint(NView *v) {
  ClearRedraw(v);
  SetDrawContext(v);
  NPaintJob job{v, ClipState.DrawOriginX, ClipState.DrawOriginY};
  HideOverlays();
  ClipDraw(job, v, CurrentClip());
  ShowOverlays();
}

// Repaints the topmost-level views of v's subtree that are marked.
void RepaintMarked(NView *v) {
  if (v->State & sfRedraw) {
    Repaint(v);
    return;
  }
  for (NView *c = v->Children; c; c = c->Next) RepaintMarked(c);
}

} // namespace

void RedrawView(NView *v) {
  Repaint(v);
  // An owner's Draw runs after its children were painted and may change what they
  // show (a list refilled) and mark them: they are painted again in the same pass.
  // What that second painting marks waits for the next pass, so that a view that
  // marks itself whenever it is drawn cannot hold the loop.
  RepaintMarked(v);
}

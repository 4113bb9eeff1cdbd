#include "gui/view.h"

#include "gfx/draw.h"
#include "gfx/graphics.h"
#include "gui/keyboard.h"
#include "gui/window.h"
#include "platform/platform.h"
#include "support/mouse.h"
#include "support/utils.h"

#include <vector>

uint16_t LastKey = 0;

// The loops whose handling of an event is on the stack right now, innermost last.
static std::vector<NView *> Dispatching;

// A modal view keeps mouse events that miss it only while the loop delivering them
// runs on the view or inside it: windows that merely live in an outer loop (the
// desktop's) stay reachable, so the user can click beside them.
static bool KeepsOutsideClicks(const NView *v) {
  if (!(v->Options & ofModal)) return false;
  const NView *loop = Dispatching.empty() ? nullptr : Dispatching.back();
  for (const NView *o = v->Owner; o; o = o->Owner)
    if (o == loop) return false;
  return true;
}

// Handlers run by a loop reach only views of that loop's tree; a loop of another
// tree (a free-standing box opened by a handler) cannot have them on the stack.
static bool HandlerOfTreeOnStack(NView *root) {
  for (NView *loop : Dispatching)
    if (loop->RootOf() == root) return true;
  return false;
}

// Set by a key that ends the program; it stays set, as the platform's quit does.
static bool EndKeyPressed = false;

void PollKey() {
  LastKey = Platform->PollKey();
  if (LastKey == kbCtrlQ || LastKey == kbAltF4) {
    EndKeyPressed = true;
    LastKey = 0;
  }
}

bool EndRequested() {
  return EndKeyPressed || Platform->QuitRequested();
}

void ForgetEndKey() {
  EndKeyPressed = false;
}

const std::vector<NView *> &DeliveringLoops() {
  return Dispatching;
}

NView *DeliveringLoop() {
  return Dispatching.empty() ? nullptr : Dispatching.back();
}

// --- NRect ---

void NRect::Assign(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  X1 = x1;
  Y1 = y1;
  X2 = x2;
  Y2 = y2;
}

void NRect::Grow(int16_t a, int16_t b, int16_t c, int16_t d) {
  X1 += a;
  Y1 += b;
  X2 += c;
  Y2 += d;
}

void NRect::ClipToRect() const {
  SetClipRect(X1, Y1, X2, Y2);
}

// One axis of PlaceRandomly: a random start when the size fits, else the full range.
static void PlaceSpan(int16_t &lo, int16_t &hi, int16_t size, int16_t screen) {
  if (size < screen) {
    lo = static_cast<int16_t>(RandomBelow(screen - size + 1));
    hi = static_cast<int16_t>(lo + size - 1);
  } else {
    lo = 0;
    hi = static_cast<int16_t>(screen - 1);
  }
}

void NRect::PlaceRandomly(int16_t w, int16_t h) {
  PlaceSpan(X1, X2, w, ScreenWidth);
  PlaceSpan(Y1, Y2, h, ScreenHeight);
}

NRect MakeRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  NRect r;
  r.Assign(x1, y1, x2, y2);
  return r;
}

// --- construction and destruction ---

void EndEditing(NView *v) {
  NView *leaf = v;
  while (leaf->Current) leaf = leaf->Current;
  if (leaf != v) leaf->Unfocus();
}

// Destroys a view of the tree. The control being edited in it is committed first,
// while the view and its owners are still whole, so that their own handlers learn
// the value (a destructor could reach only the base class's Unfocus).
static void DestroyView(NView *v) {
  EndEditing(v);
  delete v;
}

NView::NView(const NRect &bounds)
    : Bounds(bounds), MaxWidth(static_cast<int16_t>(ScreenWidth - 1)),
      MaxHeight(static_cast<int16_t>(ScreenHeight - 1)) {}

NView::~NView() {
  // Only the base class is left: its children are not told that the focus goes.
  Current = nullptr;
  if (Owner && Owner->Current == this) {
    Owner->HandleEvent(evCommand, voFocusPrev);
    if (Owner->Current == this) Unfocus();
  }
  for (NView *c = Children; c;) {
    NView *next = c->Next;
    DestroyView(c);
    c = next;
  }
  // A view may belong to its owner without being in its Children (the views of a
  // notebook page that is not shown): then it unlinks from its own list only.
  if (Prev)
    Prev->Next = Next;
  else if (Owner && Owner->Children == this)
    Owner->Children = Next;
  if (Next) Next->Prev = Prev;
}

// --- tree ---

void NView::Insert(NView *child) {
  child->Prev = LastChild();
  child->Next = nullptr;
  child->Owner = this;
  if (child->Prev)
    child->Prev->Next = child;
  else
    Children = child;
  if (child->Options & ofSelectable) child->Focus();
}

void NView::BringToFront() {
  if (!Next || !Owner) return;
  if (Prev)
    Prev->Next = Next;
  else
    Owner->Children = Next;
  Next->Prev = Prev;
  NView *last = Owner->LastChild();
  last->Next = this;
  Prev = last;
  Next = nullptr;
}

NView *NView::LastChild() const {
  NView *c = Children;
  while (c && c->Next) c = c->Next;
  return c;
}

NView *NView::RootOf() {
  NView *v = this;
  while (v->Owner) v = v->Owner;
  return v;
}

int16_t NView::AbsoluteX() const {
  int x = 0;
  for (const NView *v = this; v; v = v->Owner) x += v->Bounds.X1;
  return static_cast<int16_t>(x);
}

int16_t NView::AbsoluteY() const {
  int y = 0;
  for (const NView *v = this; v; v = v->Owner) y += v->Bounds.Y1;
  return static_cast<int16_t>(y);
}

NView *NView::ChildAt(int16_t x, int16_t y) const {
  int16_t lx = static_cast<int16_t>(x - AbsoluteX());
  int16_t ly = static_cast<int16_t>(y - AbsoluteY());
  for (NView *c = LastChild(); c; c = c->Prev)
    if (c->Bounds.Contains(lx, ly)) return c;
  return nullptr;
}

bool NView::MouseInView() const {
  for (const NView *v = this; v; v = v->Owner) {
    int ax = v->AbsoluteX(), ay = v->AbsoluteY();
    if (MouseX < ax || MouseX >= ax + v->Bounds.Width() || MouseY < ay ||
        MouseY >= ay + v->Bounds.Height())
      return false;
  }
  return true;
}

bool NView::IsFocusedPath() const {
  for (const NView *v = this; v->Owner; v = v->Owner)
    if (v->Owner->Current != v) return false;
  return true;
}

// --- focus ---

void NView::Focus() {
  if (Owner) {
    if (Owner->Current && Owner->Current != this) Owner->Current->Unfocus();
    if (Owner->Current != this) {
      Owner->Current = this;
      if (Options & ofTopSelect) BringToFront();
      State |= sfRedraw;
    }
    Owner->Focus();
  }
  if (Options & ofFocusRedraw) State |= sfRedraw;
}

void NView::Unfocus() {
  // A group that loses the focus loses it down to the control inside it, so that a
  // line being edited there reports what was typed (a combo box left by Tab or a
  // click). A window keeps its focused control for when it comes to the front again.
  if (Current && !(Options & ofTopSelect)) Current->Unfocus();
  if (Owner && Owner->Current == this) {
    Owner->Current = nullptr;
    State |= sfRedraw;
  }
  if (Options & ofUnfocusRedraw) State |= sfRedraw;
}

// First selectable view from start on, stepping forward (Next) or backward (Prev).
static NView *FindSelectable(NView *start, bool forward) {
  for (NView *c = start; c; c = forward ? c->Next : c->Prev)
    if (c->Options & ofSelectable) return c;
  return nullptr;
}

// Focuses c, or leaves the view without a focused child when there is none.
static void FocusOrClear(NView *owner, NView *c) {
  if (c)
    c->Focus();
  else
    owner->Current = nullptr;
}

// --- events ---

void NView::HandleEvent(uint16_t kind, uint16_t data) {
  switch (kind) {
  case evCommand:
    switch (data) {
    case voFocusFirst: FocusOrClear(this, FindSelectable(Children, true)); break;
    case voFocusNext: {
      NView *c = FindSelectable(Current ? Current->Next : nullptr, true);
      FocusOrClear(this, c ? c : FindSelectable(Children, true));
      break;
    }
    case voFocusPrev: {
      NView *c = FindSelectable(Current ? Current->Prev : nullptr, false);
      FocusOrClear(this, c ? c : FindSelectable(LastChild(), false));
      break;
    }
    case voClose:
      // Also off the focused path the view is only marked: handlers of it may be
      // on the stack (this one, too). A loop running on it ends; the idle pass of
      // a loop on an ancestor destroys it, or the caller of its Execute when it
      // stands free.
      EndModal(voClose);
      State |= sfClosing;
      break;
    case voToBack: ToBack(); break;
    case voZoom: Zoom(); break;
    case voResize: StartDrag(dmResize); break;
    case voMove: StartDrag(dmMove); break;
    default: break;
    }
    break;
  case evMouse:
    if (DragMode != dmNone) {
      DragStep();
    } else if (MouseInView()) {
      NView *c = ChildAt(MouseX, MouseY);
      if (c && (c->State & sfEnabled)) {
        if (c != Current && (c->Options & ofSelectable) && (data & mbLeftDown)) {
          c->Focus();
          if (c->Options & ofFirstClick) c->HandleEvent(evMouse, data);
        } else {
          c->HandleEvent(evMouse, data);
        }
      } else if (data & mbRightDown) {
        RightClick();
      }
    } else if (Owner && !KeepsOutsideClicks(this)) {
      Owner->HandleEvent(evMouse, data);
    }
    break;
  case evNotify: State |= sfRedraw; break;
  default:
    if (Owner) Owner->HandleEvent(kind, data);
    break;
  }
}

void NView::RightClick() {
  if (Owner) Owner->RightClick();
}

void NView::SetBounds(int16_t dx, int16_t dy, int16_t dw, int16_t dh) {
  Bounds.Grow(dx, dy, static_cast<int16_t>(dx + dw), static_cast<int16_t>(dy + dh));
  for (NView *c = Children; c; c = c->Next) {
    if (c->GrowMode & gmFollowRight) {
      if (c->GrowMode & gmStretchX)
        c->SetBounds(0, 0, dw, 0);
      else
        c->Bounds.Grow(dw, 0, dw, 0);
    }
    if (c->GrowMode & gmFollowBottom) {
      if (c->GrowMode & gmStretchY)
        c->SetBounds(0, 0, 0, dh);
      else
        c->Bounds.Grow(0, dh, 0, dh);
    }
  }
}

// --- modal loop ---

uint16_t NView::Execute() {
  NModalScope scope(this);
  if (!scope.Entered) return 0;
  BeginModal();
  while (ModalRunning()) ModalPass();
  return EndCommand;
}

void NView::ModalPass() {
  FinishPass(DeliverInput());
}

void NView::BeginModal() {
  // A loop that starts holds up every loop outside it, a sounding Morse window's
  // too: the tone it left on would sound on until this loop ends.
  Platform->ToneOff();
  State &= ~sfEndModal;
  EndCommand = 0;
  LastTick = static_cast<uint16_t>(Platform->TickCount());
}

bool NView::ModalRunning() {
  if (EndRequested()) State |= sfEndModal;
  return !(State & sfEndModal);
}

void NView::EndModal(uint16_t command) {
  State |= sfEndModal;
  EndCommand = command;
}

NView *NView::ModalTarget() {
  NView *t = this;
  while (t->Current && (t->Current->State & sfEnabled) && !(t->Current->State & sfClosing) &&
         t->DragMode == dmNone)
    t = t->Current;
  return t;
}

bool NView::DeliverInput() {
  bool busy = false;
  PollMouse();
  if (MouseEvent != 0) {
    // A press is mouse operation: the keyboard's focus mark goes.
    if (MouseEvent & (mbLeftDown | mbRightDown | mbMiddleDown)) HideFocusMark(this);
    Deliver(evMouse, MouseEvent);
    busy = true;
  }
  PollKey();
  if (LastKey != 0) {
    Deliver(evKey, LastKey);
    busy = true;
  }
  // One timer event per tick; a low word that wrapped past zero counts as newer.
  uint16_t t = static_cast<uint16_t>(Platform->TickCount());
  if (t > LastTick || (t < 0x4000 && LastTick > 0xA000)) {
    LastTick = t;
    Deliver(evTimer, t);
    busy = true;
  }
  return busy;
}

void NView::Deliver(uint16_t kind, uint16_t data) {
  // Noted for as long as the handler runs, however it is left.
  struct NDispatch {
    explicit NDispatch(NView *loop) { Dispatching.push_back(loop); }
    ~NDispatch() { Dispatching.pop_back(); }
  } dispatch(this);
  ModalTarget()->HandleEvent(kind, data);
}

void NView::FinishPass(bool busy) {
  if (ServiceIdle()) busy = true;
  Platform->Present();
  if (!busy && !(State & sfEndModal) && !EndRequested()) Platform->IdleWait();
}

// Destroys the closing views below v (marking their owners for repainting).
static bool DestroyClosing(NView *v) {
  bool any = false;
  for (NView *c = v->Children; c;) {
    NView *next = c->Next;
    if (c->State & sfClosing) {
      v->State |= sfRedraw;
      DestroyView(c);
      any = true;
    } else if (DestroyClosing(c)) {
      any = true;
    }
    c = next;
  }
  return any;
}

// Repaints the topmost-level views marked for repainting below v.
static bool RedrawMarked(NView *v) {
  bool any = false;
  for (NView *c = v->Children; c; c = c->Next) {
    if (c->State & sfRedraw) {
      RedrawView(c);
      any = true;
    } else if (RedrawMarked(c)) {
      any = true;
    }
  }
  return any;
}

bool NView::ServiceIdle() {
  NView *root = RootOf();
  bool any = !HandlerOfTreeOnStack(root) && DestroyClosing(this);
  if (root->State & sfRedraw) {
    RedrawView(root);
    return true;
  }
  return RedrawMarked(root) || any;
}

// --- drawing context ---

void SetDrawContext(const NView *v) {
  int16_t ax = v->AbsoluteX(), ay = v->AbsoluteY();
  ClipState.DrawOriginX = ax;
  ClipState.DrawOriginY = ay;
  SetClipRect(ax, ay, static_cast<int16_t>(ax + v->Bounds.Width() - 1),
              static_cast<int16_t>(ay + v->Bounds.Height() - 1));
}

void NView::Draw() {
  FillRect(0, 0, 16383, 16383, SolidFill, Colour);
}

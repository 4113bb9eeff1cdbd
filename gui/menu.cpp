#include "gui/menu.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/toolkit.h"
#include "gui/window.h"
#include "platform/platform.h"
#include "support/mouse.h"

#include <algorithm>

// --- NMenuItem ---

NMenuItem::NMenuItem(const NRect &bounds, uint16_t command, const std::string &text,
                     uint8_t textColour)
    : NView(bounds), Command(command), Text(text), TextColour(textColour) {}

void NMenuItem::Draw() {
  auto *box = dynamic_cast<const NMenuBox *>(Owner);
  FillRect(0, 0, 16383, 16383, SolidFill, box ? box->FaceColour : Colour);
  DrawText(2, 2, Text, UiFont(), TextColour);
  if (IsFocusedPath())
    DrawRect(0, 0, Bounds.Width() - 1, Bounds.Height() - 1, SolidLine, TextColour);
}

void NMenuItem::HandleEvent(uint16_t kind, uint16_t data) {
  // The loop hands its events to the framed entry; the box decides.
  if (kind == evMouse && Owner)
    Owner->HandleEvent(kind, data);
  else
    NView::HandleEvent(kind, data);
}

// --- NMenuBox ---

NMenuBox::NMenuBox(const NRect &bounds) : NView(bounds) {}

void NMenuBox::Draw() {
  int16_t w = Bounds.Width(), h = Bounds.Height();
  // Double frame: black outside top/left and inside bottom/right, light grey the
  // other way round, a ring of the face colour between.
  DrawHLine(0, 0, w - 2, SolidLine, 0);
  DrawVLine(0, 1, h - 2, SolidLine, 0);
  DrawHLine(2, h - 3, w - 3, SolidLine, 0);
  DrawVLine(w - 3, 2, h - 4, SolidLine, 0);
  DrawRect(1, 1, w - 2, h - 2, SolidLine, FaceColour);
  DrawHLine(2, 2, w - 4, SolidLine, 7);
  DrawVLine(2, 3, h - 4, SolidLine, 7);
  DrawHLine(0, h - 1, w - 1, SolidLine, 7);
  DrawVLine(w - 1, 0, h - 2, SolidLine, 7);
  FillRect(3, 3, w - 4, h - 4, SolidFill, FaceColour);
}

// Frames the entry under the pointer, or none.
static void FrameAtPointer(NMenuBox *box) {
  if (NView *e = box->ChildAt(MouseX, MouseY))
    e->Focus();
  else if (box->Current)
    box->Current->Unfocus();
}

static void MenuKey(NMenuBox *box, uint16_t key) {
  NView *first = box->Children, *last = box->LastChild();
  NView *c = box->Current;
  switch (key) {
  case kbDown: c = c && c->Next ? c->Next : first; break;
  case kbUp: c = c && c->Prev ? c->Prev : last; break;
  case kbHome: c = first; break;
  case kbEnd: c = last; break;
  case kbEnter:
    if (c) box->State |= sfEndModal;
    return;
  case kbEscape:
    if (c) c->Unfocus();
    box->State |= sfEndModal;
    return;
  default:
    if (key < '1' || key > '9') return;
    c = first;
    for (int i = '1'; c && i < key; ++i) c = c->Next;
    if (!c) return;
    box->State |= sfEndModal;
    break;
  }
  if (c) c->Focus();
}

void NMenuBox::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evKey) MenuKey(this, data);
  if (kind != evMouse) return;
  if (data & mbMoved) FrameAtPointer(this);
  if (data & mbRightUp) State |= sfEndModal;
  if (ByKeys && (data & mbLeftUp)) {
    FrameAtPointer(this);
    State |= sfEndModal;
  }
}

uint16_t NMenuBox::Execute() {
  // Mouse and keys, no timer events.
  NModalScope scope(this);
  if (!scope.Entered) return 0;
  ExecuteOnSavedScreen(Bounds, [this] {
    BeginModal();
    while (ModalRunning()) {
      PollMouse();
      if (MouseEvent) Deliver(evMouse, MouseEvent);
      PollKey();
      if (LastKey && !(State & sfEndModal)) Deliver(evKey, LastKey);
      FinishPass(MouseEvent != 0 || LastKey != 0);
    }
  });
  return EndCommand;
}

// --- building and running a menu ---

NMenuItem *NewMenuItem(const std::string &text, uint16_t command, NMenuItem *next) {
  int16_t tw = TextWidth(text, UiFont());
  auto *item = new NMenuItem(MakeRect(0, 0, int16_t(tw + 1), 11), command, text, 7);
  item->Next = next;
  if (next) next->Prev = item;
  return item;
}

NRect LayoutMenu(NMenuItem *first) {
  return LayoutMenuAt(first, MouseX, MouseY);
}

NRect LayoutMenuAt(NMenuItem *first, int16_t px, int16_t py) {
  int16_t w = 0;
  for (NView *e = first; e; e = e->Next) w = std::max(w, e->Bounds.Width());
  // Stack the entries from y = 5, all of the same width.
  int16_t y = 5;
  for (NView *e = first; e; e = e->Next) {
    e->Bounds.Grow(5, y, 5, y);
    e->Bounds.X2 = int16_t(e->Bounds.X1 + w);
    y = int16_t(y + e->Bounds.Height());
  }
  int16_t boxW = int16_t(w + 10), boxH = int16_t(y + 5);

  // Open at the point; flip above or to the left of it where the box would reach
  // the bottom or right edge of the screen.
  int16_t top = py, left = px;
  if (py + boxH >= ScreenHeight) top = int16_t(std::max(0, py + 1 - boxH));
  if (px + boxW >= ScreenWidth) left = int16_t(std::max(0, px + 1 - boxW));
  return MakeRect(left, top, int16_t(left + boxW), int16_t(top + boxH));
}

// Runs the menu of the chain in a box over r; byKeys: opened by key, the first
// entry framed.
static uint16_t RunMenu(NMenuItem *first, const NRect &r, bool byKeys) {
  auto *box = new NMenuBox(r);
  for (NView *e = first; e; e = e->Next) e->Owner = box;
  box->Children = first;
  box->ByKeys = byKeys;
  if (byKeys && first) box->Current = first;
  box->Execute();
  uint16_t result = 0;
  // Ending the program while the menu is open chooses nothing.
  if (box->Current && !EndRequested()) result = static_cast<NMenuItem *>(box->Current)->Command;
  delete box;
  return result;
}

uint16_t PopupMenu(NMenuItem *first) {
  return RunMenu(first, LayoutMenu(first), false);
}

uint16_t PopupMenuByKeys(NMenuItem *first, int16_t x, int16_t y) {
  return RunMenu(first, LayoutMenuAt(first, x, y), true);
}

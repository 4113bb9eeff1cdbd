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

void NMenuBox::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind != evMouse) return;
  if (data & mbMoved) {
    if (NView *e = ChildAt(MouseX, MouseY))
      e->Focus();
    else if (Current)
      Current->Unfocus();
  }
  if (data & mbRightUp) State |= sfEndModal;
}

uint16_t NMenuBox::Execute() {
  // Mouse only, no timer events. Keys typed meanwhile are taken and dropped: they
  // have no effect, and a waiting key would keep the loop from ever idling.
  NModalScope scope(this);
  if (!scope.Entered) return 0;
  ExecuteOnSavedScreen(Bounds, [this] {
    BeginModal();
    while (ModalRunning()) {
      PollMouse();
      if (MouseEvent) Deliver(evMouse, MouseEvent);
      PollKey();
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

  // Open at the pointer; flip above or to the left of it where the box would reach
  // the bottom or right edge of the screen.
  int16_t top = MouseY, left = MouseX;
  if (MouseY + boxH >= ScreenHeight) top = int16_t(std::max(0, MouseY + 1 - boxH));
  if (MouseX + boxW >= ScreenWidth) left = int16_t(std::max(0, MouseX + 1 - boxW));
  return MakeRect(left, top, int16_t(left + boxW), int16_t(top + boxH));
}

uint16_t PopupMenu(NMenuItem *first) {
  auto *box = new NMenuBox(LayoutMenu(first));
  for (NView *e = first; e; e = e->Next) e->Owner = box;
  box->Children = first;
  box->Execute();
  uint16_t result = 0;
  // Ending the program while the menu is open chooses nothing.
  if (box->Current && !Platform->QuitRequested())
    result = static_cast<NMenuItem *>(box->Current)->Command;
  delete box;
  return result;
}

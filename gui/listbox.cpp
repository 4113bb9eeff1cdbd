#include "gui/listbox.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "gfx/sprite.h"
#include "gui/inputline.h"
#include "gui/keyboard.h"
#include "gui/scrollbar.h"
#include "gui/toolkit.h"
#include "gui/window.h"
#include "platform/platform.h"
#include "support/collection.h"
#include "support/mouse.h"

#include <algorithm>
#include <memory>

namespace {

// Notification codes of the controls inside a list and a combo box.
constexpr uint16_t ScrollBarMoved = 1, LineEdited = 1;

int16_t ItemCount(const NCollection *items) {
  return items ? int16_t(items->Count()) : 0;
}

int16_t RowsFor(int16_t height) {
  return int16_t((height + 8) / ListRowHeight);
}

// The visible rows of a list control: item top + i in row i, the selected item as a
// bar in textColour with its text in the background colour. The rows are drawn after
// the frame and under the control's own clip, so the last visible row may reach over
// the bottom frame line (a highlighted row's descenders land on it in the background
// colour) and a long text over the right one. Only items the collection holds now
// are read.
void DrawRows(const NCollection *items, int16_t top, int16_t rows, int16_t selected,
              const NRect &bounds, uint8_t textColour, uint8_t background) {
  uint16_t font = UiFont();
  int16_t width = bounds.Width();
  int16_t count = ItemCount(items);
  for (int16_t i = 0; i < rows && top + i < count; ++i) {
    int16_t k = int16_t(top + i);
    int16_t y = int16_t(ListRowHeight * i);
    const std::string &text = items->StringAt(k);
    if (k == selected) {
      FillRect(1, int16_t(y + 1), int16_t(width - 2), int16_t(y + 10), SolidFill, textColour);
      DrawText(2, int16_t(y + 2), text, font, background);
    } else {
      DrawText(2, int16_t(y + 2), text, font, textColour);
    }
  }
}

// Index of the row under the pointer for a list whose top edge is at screen row
// top, limited to the items; the division truncates toward zero.
int16_t RowAt(int16_t top, int16_t topIndex, int16_t count) {
  int16_t row = int16_t((MouseY - top - 1) / ListRowHeight + topIndex);
  return std::max<int16_t>(0, std::min<int16_t>(int16_t(count - 1), row));
}

// The index a list key moves the highlight to, from selected (-1: none) among count
// items of which page rows are shown at a time; -1 when the key moves nothing.
int16_t RowAfterKey(uint16_t key, int16_t selected, int16_t count, int16_t page) {
  int16_t last = int16_t(count - 1);
  int32_t row;
  switch (key) {
  case kbUp: row = selected < 0 ? 0 : selected - 1; break;
  case kbDown: row = selected + 1; break;
  case kbPageUp: row = selected - std::max<int16_t>(1, int16_t(page - 1)); break;
  case kbPageDown:
    row = std::max<int16_t>(selected, 0) + std::max<int16_t>(1, int16_t(page - 1));
    break;
  case kbHome: row = 0; break;
  case kbEnd: row = last; break;
  default: return -1;
  }
  return int16_t(std::clamp<int32_t>(row, 0, std::max<int16_t>(last, 0)));
}

// Moves top so that row lies among the page rows shown from it.
int16_t TopShowing(int16_t row, int16_t top, int16_t page) {
  if (row < top) return row;
  if (row >= top + page) return int16_t(row - page + 1);
  return top;
}

// Rows wholly inside a list of that height (the last of VisibleRows may be cut by
// the frame).
int16_t WholeRows(int16_t height) {
  return std::max<int16_t>(1, int16_t((height - 2) / ListRowHeight));
}

} // namespace

// --- NListBox ---

NListBox::NListBox(const NRect &bounds, NCollection *items, uint16_t command)
    : NView(bounds), Command(command), Items(items), VisibleRows(RowsFor(bounds.Height())) {
  ScrollBar = new NScrollBar(int16_t(Bounds.Width() - 16), 0, Bounds.Height(), int16_t(Count() - 1),
                             true, ScrollBarMoved);
  ScrollBar->LiveNotify = true; // the rows follow the thumb while it is dragged
  Insert(ScrollBar);
}

int16_t NListBox::Count() const {
  return ItemCount(Items);
}

void NListBox::Draw() {
  FitToItems();
  FillRect(1, 1, 16383, 16383, SolidFill, Colour);
  DrawRect(0, 0, int16_t(Bounds.Width() - 1), int16_t(Bounds.Height() - 1), SolidLine, TextColour);
  DrawRows(Items, TopIndex, VisibleRows, Selected, Bounds, TextColour, Colour);
}

void NListBox::HandleEvent(uint16_t kind, uint16_t data) {
  FitToItems();
  if (kind == evNotify && data == ScrollBarMoved) {
    TopIndex = ScrollBar->Position;
    State |= sfRedraw;
  } else if (kind == evMouse && (data & mbLeftDown) && MouseInView() && !ScrollBar->MouseInView()) {
    // Rows count from the list's own top edge, also when it reaches above the screen.
    Selected = RowAt(AbsoluteY(), TopIndex, Count());
    if (Count() == 0) Selected = -1;
    State |= sfRedraw;
    if (Owner) Owner->HandleEvent(evNotify, Command);
  } else {
    NView::HandleEvent(kind, data);
  }
}

uint8_t NListBox::TabStop() const {
  return tsStop;
}

bool NListBox::KeyAction(uint16_t key) {
  FitToItems();
  int16_t page = WholeRows(Bounds.Height());
  int16_t row = RowAfterKey(key, Selected, Count(), page);
  if (row < 0) return false;
  if (Count() == 0) return true;
  Selected = row;
  TopIndex = TopShowing(row, TopIndex, page);
  ScrollBar->Position = TopIndex;
  State |= sfRedraw;
  if (Owner) Owner->HandleEvent(evNotify, Command);
  return true;
}

void NListBox::DrawFocusMark() {
  DrawDottedFrame(this, Colour);
}

void NListBox::SetItems(NCollection *items) {
  Items = items;
  VisibleRows = RowsFor(Bounds.Height());
  FitToItems();
  ScrollBar->Position = TopIndex;
  State |= sfRedraw;
}

void NListBox::FitToItems() {
  int16_t last = int16_t(Count() - 1), top = std::max<int16_t>(0, last);
  ScrollBar->Max = last;
  TopIndex = std::min(TopIndex, top);
  ScrollBar->Position = std::min(ScrollBar->Position, top);
  Selected = std::min(last, Selected);
}

// --- NPopupList ---

NPopupList::NPopupList(const NRect &bounds, NCollection *items)
    : NView(bounds), Items(items), VisibleRows(RowsFor(bounds.Height())) {
  // A scroll bar when the items do not fit; its highest position shows the last item
  // in the last whole row.
  if (Count() > VisibleRows) {
    ScrollBar = new NScrollBar(int16_t(Bounds.Width() - 16), 0, Bounds.Height(),
                               int16_t(Count() - WholeRows(bounds.Height())), true, ScrollBarMoved);
    Insert(ScrollBar);
  }
}

int16_t NPopupList::Count() const {
  return ItemCount(Items);
}

void NPopupList::Draw() {
  int16_t w = Bounds.Width(), h = Bounds.Height();
  DrawRect(0, 0, int16_t(w - 1), int16_t(h - 1), SolidLine, TextColour);
  FillRect(1, 1, int16_t(w - 2), int16_t(h - 2), SolidFill, Colour);
  DrawRows(Items, TopIndex, VisibleRows, Selected, Bounds, TextColour, Colour);
}

void NPopupList::HandleEvent(uint16_t kind, uint16_t data) {
  HandleInput(kind, data);
  ShowTopOnBar();
}

void NPopupList::ShowTopOnBar() {
  // However the rows moved, the thumb shows where they stand.
  if (!ScrollBar) return;
  TopIndex = std::clamp<int16_t>(TopIndex, 0, std::max<int16_t>(0, ScrollBar->Max));
  if (ScrollBar->Position != TopIndex) {
    ScrollBar->Position = TopIndex;
    State |= sfRedraw;
  }
}

bool NPopupList::OnScrollBar(int &part) const {
  if (!ScrollBar) return false;
  const int16_t x = ScrollBar->AbsoluteX(), y = ScrollBar->AbsoluteY();
  if (MouseX < x || MouseX > x + 15) return false;
  part = MouseY < y + 16 ? -1 : MouseY > y + ScrollBar->Bounds.Height() - 17 ? 1 : 0;
  return true;
}

void NPopupList::FollowScrollBar(int part, bool step) {
  if (part == 0) {
    TopIndex = ScrollBar->PositionUnderPointer();
  } else if (step) {
    TopIndex = int16_t(TopIndex + part);
  }
  State |= sfRedraw;
}

void NPopupList::HandleInput(uint16_t kind, uint16_t data) {
  if (kind == evTimer && ArrowHeld != 0) {
    int part;
    if ((MouseButtons & PlatLeftButton) && OnScrollBar(part) && part == ArrowHeld)
      FollowScrollBar(part, true);
    else
      ArrowHeld = 0;
    return;
  }
  if (kind == evKey) {
    if (data == kbEnter || data == kbEscape) {
      if (data == kbEscape) Selected = -1;
      State |= sfEndModal;
    } else if (int16_t row = RowAfterKey(data, Selected, Count(), WholeRows(Bounds.Height()));
               row >= 0 && Count() > 0) {
      Selected = row;
      TopIndex = TopShowing(row, TopIndex, WholeRows(Bounds.Height()));
      State |= sfRedraw;
    }
    return;
  }
  if (kind != evMouse) {
    NView::HandleEvent(kind, data);
    return;
  }
  if (int part; OnScrollBar(part)) {
    // No row is under the pointer; a release here ends nothing.
    if (Selected != -1) {
      Selected = -1;
      State |= sfRedraw;
    }
    if (MouseButtons & PlatLeftButton) {
      // An arrow steps once when the pointer comes onto it, then with the clock.
      FollowScrollBar(part, part != ArrowHeld);
      ArrowHeld = part;
    } else {
      ArrowHeld = 0;
    }
    return;
  }
  ArrowHeld = 0;
  if (data & mbMoved) {
    SetDrawContext(this);
    int16_t row = -1;
    if (ClipState.ClipX1 <= MouseX && MouseX <= ClipState.ClipX2) {
      row = RowAt(ClipState.ClipY1, TopIndex, Count());
      // Scrolling puts the pointer back by the distance scrolled, so it stays on
      // the same row of the screen.
      if (row < TopIndex) {
        SetMousePos(MouseX, int16_t(MouseY + ListRowHeight * (TopIndex - row)));
        TopIndex = row;
      } else if (row >= TopIndex + VisibleRows) {
        SetMousePos(MouseX, int16_t(MouseY - ListRowHeight * (row - TopIndex - VisibleRows + 1)));
        TopIndex = int16_t(row - VisibleRows + 1);
      }
    }
    if (row != Selected) {
      Selected = row;
      State |= sfRedraw;
    }
  }
  if (data & mbLeftUp) State |= sfEndModal;
}

uint16_t NPopupList::Execute() {
  ShowTopOnBar(); // the caller may have scrolled it before
  uint16_t ended = 0;
  ExecuteOnSavedScreen(Bounds, [&] { ended = NView::Execute(); });
  return ended;
}

// --- NComboBox ---

NComboBox::NComboBox(const NRect &bounds, std::string *text, NCollection *items, uint16_t command)
    : NView(bounds), Command(command), Items(items), Text(text) {
  int16_t w = Bounds.Width(), h = Bounds.Height();
  InputLine =
      new NInputLine(MakeRect(0, 0, int16_t(w - 17), int16_t(h - 1)), 255, text, true, LineEdited);
  InputLine->GrowMode = gmStretchX | gmStretchY | gmFollowRight; // stretches with the width
  Insert(InputLine);
  Button = new NIconButton(GuiImages[DropDownImage], cmDropDown, int16_t(w - 16), 0);
  Button->GrowMode = gmStretchY | gmFollowRight; // moves with the right edge
  Insert(Button);
}

NRect NComboBox::ListBounds() const {
  SetDrawContext(this);
  const NClipState &c = ClipState;
  int32_t y1 = c.ClipY1, y2 = c.ClipY1 + int32_t(ListRowHeight) * ItemCount(Items) + 2;
  while (y2 >= ScreenHeight) {
    if (y1 >= ListRowHeight) y1 -= ListRowHeight;
    y2 -= ListRowHeight;
  }
  return MakeRect(c.ClipX1, int16_t(y1), c.ClipX2, int16_t(y2));
}

void NComboBox::DropDown(bool byKeys) {
  auto popup = std::make_unique<NPopupList>(ListBounds(), Items);
  if (byKeys) {
    popup->Selected = 0;
    for (int16_t i = 0; i < ItemCount(Items); ++i)
      if (Items->StringAt(i) == *Text) popup->Selected = i;
    popup->TopIndex = TopShowing(popup->Selected, 0, WholeRows(popup->Bounds.Height()));
    if (popup->ScrollBar) popup->ScrollBar->Position = popup->TopIndex;
  }
  popup->Execute();
  if (popup->Selected != -1) *Text = Items->StringAt(popup->Selected).substr(0, 255);
  popup.reset();
  InputLine->CursorPos = 0;
  InputLine->State |= sfRedraw;
  if (Owner) Owner->HandleEvent(evNotify, Command);
}

uint8_t NComboBox::TabStop() const {
  return tsStop;
}

bool NComboBox::KeyAction(uint16_t key) {
  if (key != kbDown && key != kbF4) return false;
  if (ItemCount(Items) > 0) DropDown(true);
  return true;
}

void NComboBox::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evCommand && data == cmDropDown && ItemCount(Items) > 0) {
    // The arrow sends its code at the press: the list runs while the button is held.
    DropDown(false);
  } else if (kind == evNotify && data == LineEdited) {
    if (Owner) Owner->HandleEvent(evNotify, Command);
  } else {
    NView::HandleEvent(kind, data);
  }
}

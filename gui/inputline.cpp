#include "gui/inputline.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gui/keyboard.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "support/mouse.h"

#include <algorithm>

namespace {

constexpr uint8_t KeyEnter = 13, KeyBackspace = 8;
constexpr uint8_t ScanHome = 71, ScanLeft = 75, ScanRight = 77, ScanEnd = 79, ScanDel = 83;

// The cursor blinks with bit 2 of the tick count: 4 ticks on, 4 off.
bool CursorPhaseOn() {
  return Platform->TickCount() & 4;
}

} // namespace

NInputLine::NInputLine(const NRect &bounds, uint8_t maxLen, std::string *text, bool framed,
                       uint16_t command)
    : NView(bounds), Command(command), Text(text), MaxLen(maxLen), Framed(framed),
      TextY(uint8_t(std::max(0, Bounds.Height() - 10) >> 1)) {
  Options |= ofSelectable | ofFocusRedraw | ofUnfocusRedraw;
}

int16_t NInputLine::CursorOffset() const {
  return Text ? TextWidth(Text->substr(0, CursorPos), UiFont()) : 0;
}

void NInputLine::DrawCursor(uint8_t colour) const {
  int16_t x = int16_t(CursorOffset() - ScrollX + 1);
  DrawVLine(x, TextY, int16_t(TextY + 9), SolidLine, colour);
}

void NInputLine::Draw() {
  bool focused = IsFocusedPath();
  // Without the focus the line shows the start of its text.
  if (!focused) CursorPos = 0;
  int16_t cw = CursorOffset();
  // Keep the cursor between the left edge and 5 pixels before the right edge.
  int16_t w = Bounds.Width();
  while (cw > w + ScrollX - 5) ScrollX = int16_t(ScrollX + 5);
  while (ScrollX >= 0 && cw < ScrollX) ScrollX = int16_t(ScrollX - 5);

  FillRect(0, 0, w - 1, Bounds.Height() - 1, SolidFill, Colour);
  if (Framed) DrawRect(0, 0, w - 1, Bounds.Height() - 1, SolidLine, TextColour);
  if (Text) DrawText(int16_t(2 - ScrollX), int16_t(TextY + 2), *Text, UiFont(), TextColour);
  CursorShown = focused && CursorPhaseOn();
  if (CursorShown) DrawCursor(TextColour);
}

void NInputLine::HandleEvent(uint16_t kind, uint16_t data) {
  switch (kind) {
  case evMouse:
    if ((data & mbLeftDown) && MouseInView()) {
      // Cursor at the clicked character. The view's own left edge is used (not the
      // clipped one), so a line partly off the screen still hits the right character.
      int16_t d = int16_t(MouseX - AbsoluteX() + ScrollX);
      CursorPos = (d <= 0 || !Text) ? 0 : size_t(TextFit(*Text, d, UiFont()));
      Focus();
      return;
    }
    break;
  case evKey:
    if ((data & 0xFF) == KeyEnter) {
      if (Owner) Owner->HandleEvent(evNotify, Command);
    } else if (Text) {
      EditString(*Text, CursorPos, MaxLen, data);
      State |= sfRedraw;
    }
    break; // the window sees every key after the line has applied it
  case evTimer: {
    bool on = CursorPhaseOn();
    if (on != CursorShown) {
      SetDrawContext(this);
      HideOverlays();
      DrawCursor(CursorShown ? Colour : TextColour);
      ShowOverlays();
      CursorShown = on;
    }
    return;
  }
  }
  NView::HandleEvent(kind, data);
}

uint8_t NInputLine::TabStop() const {
  return Text ? tsStop : 0;
}

void NInputLine::Focus() {
  if (!Text) return;
  NView::Focus();
  // The caller may have shortened the string meanwhile.
  CursorPos = std::min(CursorPos, Text->size());
}

void NInputLine::Unfocus() {
  // The owner learns first that editing of this line has ended.
  if (Owner) Owner->HandleEvent(evNotify, Command);
  NView::Unfocus();
  // The bar stands in the blank column after a glyph, so erasing it is all that is
  // needed; nothing is drawn when it is not on the screen.
  if (CursorShown) {
    SetDrawContext(this);
    HideOverlays();
    DrawCursor(Colour);
    ShowOverlays();
    CursorShown = false;
  }
}

void EditString(std::string &s, size_t &pos, size_t maxLen, uint16_t key) {
  uint8_t c = key & 0xFF, k = key >> 8;
  if (pos > s.size()) pos = s.size();
  if (c >= 32) {
    if (s.size() >= maxLen) return;
    s.insert(s.begin() + pos, char(c));
    ++pos;
  } else if (c == KeyBackspace) {
    if (pos == 0) return;
    s.erase(pos - 1, 1);
    --pos;
  } else if (c == 0) {
    switch (k) {
    case ScanHome: pos = 0; break;
    case ScanLeft:
      if (pos > 0) --pos;
      break;
    case ScanRight:
      if (pos < s.size()) ++pos;
      break;
    case ScanEnd: pos = s.size(); break;
    case ScanDel:
      if (pos < s.size()) s.erase(pos, 1);
      break;
    }
  }
}

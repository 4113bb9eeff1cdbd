#include "gui/button.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gui/keyboard.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "support/mouse.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace {

constexpr int16_t ButtonHeight = 20;

NRect ButtonBounds(int16_t x, int16_t y, int16_t captionWidth) {
  // Widths in steps of 40 with room for the caption; the rectangle includes both ends.
  int16_t w = std::max(80, (captionWidth + 47) / 40 * 40);
  return MakeRect(x, y, int16_t(x + w), int16_t(y + ButtonHeight - 1));
}

NRect LabelBounds(int16_t x, int16_t y, const std::string &text, uint16_t font) {
  return MakeRect(x, y, int16_t(x + TextWidth(text, font)), int16_t(y + CharHeight('A', font)));
}

bool LeftHeld() {
  return MouseButtons & 1;
}

// The group functions take the plain radio buttons only.
bool IsGroupMember(const NView *v) {
  return typeid(*v) == typeid(NRadioButton);
}

// Creates a labelled check box or radio button; Control is constructed from
// (bounds, glyphX, glyphY, command).
template <class Control>
Control *NewLabelledControl(int16_t x, int16_t y, const std::string &text, int16_t width,
                            uint8_t flags, uint16_t command) {
  uint16_t font = UiFont();
  int16_t tw = TextWidth(text, font);
  if (width == 0) width = int16_t(tw + 15);
  NRect bounds = MakeRect(x, y, int16_t(x + width), int16_t(y + 9));
  int16_t glyphX = 0, labelX = 12;
  if (flags & lfGlyphRight) {
    glyphX = int16_t(width - 9);
    labelX = 0;
    width = int16_t(width - 12);
  }
  if (flags & lfTextRight) labelX = int16_t(width - tw);
  auto *control = new Control(bounds, glyphX, 0, command);
  control->Insert(new NLabel(labelX, 0, text, font));
  return control;
}

} // namespace

// --- NButton ---

NButton::NButton(int16_t x, int16_t y, const std::string &caption, uint16_t command)
    : NView(ButtonBounds(x, y, TextWidth(caption, UiFont()))), Command(command), Caption(caption),
      CaptionWidth(TextWidth(caption, UiFont())), Font(UiFont()) {}

void NButton::Draw() {
  int16_t w = Bounds.Width(), h = Bounds.Height();
  FillRect(0, 0, w - 1, h - 1, SolidFill, Colour);
  // A pressed button has a dotted outer frame and no inner one.
  uint8_t s = Pressed ? 5 : 15;
  DrawHLine(0, 0, w - 2, s, 8);
  DrawVLine(0, 1, h - 2, s, 8);
  DrawHLine(1, h - 1, w - 1, s, 15);
  DrawVLine(w - 1, 1, h - 2, s, 15);
  if (!Pressed) {
    DrawHLine(1, 1, w - 3, 10, 8);
    DrawVLine(1, 2, h - 3, 10, 8);
    DrawHLine(2, h - 2, w - 2, 10, 15);
    DrawVLine(w - 2, 2, h - 3, 10, 15);
  }
  int16_t x = (w - CaptionWidth) / 2;
  if (Pressed)
    DrawText(x + 1, 6, Caption, Font, TextColour);
  else
    DrawText(x, 5, Caption, Font, TextColour);
}

void NButton::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind != evMouse) {
    NView::HandleEvent(kind, data);
    return;
  }
  if (LeftHeld() && MouseInView()) {
    if (!Pressed) {
      Pressed = true;
      Focus();
      State |= sfRedraw;
    }
  } else if (Pressed) {
    Pressed = false;
    State |= sfRedraw;
    // Released inside: the click. Still held: the pointer left the button, and the
    // move belongs to the owner.
    if (!LeftHeld()) {
      // Shown released before the command runs: the command may open a box that
      // saves the screen under it, and the button would stay pressed in that copy.
      RedrawView(this);
      Owner->HandleEvent(evCommand, Command);
    } else
      Owner->HandleEvent(evMouse, data);
  } else {
    NView::HandleEvent(kind, data);
  }
}

uint8_t NButton::TabStop() const {
  return tsStop;
}

bool NButton::KeyAction(uint16_t key) {
  if (key != kbSpace && key != kbEnter) return false;
  PressButton(this);
  return true;
}

// Dotted, inside the bevel and around the caption.
void NButton::DrawFocusMark() {
  DrawRect(3, 3, int16_t(Bounds.Width() - 4), int16_t(Bounds.Height() - 4), 5, 0);
}

// --- NLabel ---

NLabel::NLabel(int16_t x, int16_t y, const std::string &text, uint16_t font)
    : NView(LabelBounds(x, y, text, font)), Text(text), Font(font) {}

void NLabel::Draw() {
  FillRect(0, 0, 16383, 16383, SolidFill, Colour);
  DrawText(0, 0, Text, Font, TextColour);
}

// --- NCheckBox ---

NCheckBox::NCheckBox(const NRect &bounds, int16_t glyphX, int16_t glyphY, uint16_t command)
    : NView(bounds), Command(command), GlyphX(glyphX), GlyphY(glyphY) {}

void NCheckBox::Draw() {
  FillRect(0, 0, 16383, 16383, SolidFill, Colour);
  DrawText(GlyphX, GlyphY, std::string(1, char(Marked ? OnGlyph : OffGlyph)), UiFont(),
           GlyphColour);
}

void NCheckBox::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMouse && (data & mbLeftDown) && MouseInView()) {
    Marked = !Marked;
    State |= sfRedraw;
    Owner->HandleEvent(evNotify, Command);
  } else {
    NView::HandleEvent(kind, data);
  }
}

uint8_t NCheckBox::TabStop() const {
  return tsStop;
}

bool NCheckBox::KeyAction(uint16_t key) {
  if (key != kbSpace) return false;
  Marked = !Marked;
  State |= sfRedraw;
  Owner->HandleEvent(evNotify, Command);
  return true;
}

// A dotted line under the glyph and the text.
void NCheckBox::DrawFocusMark() {
  DrawHLine(0, int16_t(Bounds.Height() - 1), int16_t(Bounds.Width() - 1), 5, 0);
}

// --- NRadioButton ---

NRadioButton::NRadioButton(const NRect &bounds, int16_t glyphX, int16_t glyphY, uint16_t command)
    : NCheckBox(bounds, glyphX, glyphY, command) {
  OnGlyph = RadioOnGlyph;
  OffGlyph = RadioOffGlyph;
}

void NRadioButton::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMouse && (data & mbLeftDown) && MouseInView())
    Choose();
  else
    NView::HandleEvent(kind, data);
}

uint8_t NRadioButton::TabStop() const {
  if (Marked) return tsStop;
  if (RadioIndex(Owner) != 0) return 0;
  for (const NView *v = Owner->Children; v; v = v->Next)
    if (IsGroupMember(v)) return v == this ? tsStop : 0;
  return 0;
}

bool NRadioButton::KeyAction(uint16_t key) {
  bool back = key == kbUp || key == kbLeft;
  if (key == kbSpace) {
    Choose();
    return true;
  }
  if (!back && key != kbDown && key != kbRight) return false;
  // The group's enabled members in list order, this one among them.
  std::vector<NRadioButton *> group;
  for (NView *v = Owner->Children; v; v = v->Next)
    if (IsGroupMember(v) && ((v->State & sfEnabled) || v == this))
      group.push_back(static_cast<NRadioButton *>(v));
  size_t i = size_t(std::find(group.begin(), group.end(), this) - group.begin());
  size_t n = group.size();
  if (i == n) return false; // not of the plain class: no group
  NRadioButton *next = group[(i + (back ? n - 1 : 1)) % n];
  State |= sfRedraw;
  next->Choose();
  return true;
}

void NRadioButton::Choose() {
  Focus();
  if (Marked) return;
  // The group of a pressed button is its siblings of exactly its own class.
  for (NView *v = Owner->Children; v; v = v->Next) {
    if (v == this || typeid(*v) != typeid(*this)) continue;
    auto *r = static_cast<NRadioButton *>(v);
    if (r->Marked) {
      r->Marked = false;
      r->State |= sfRedraw;
    }
  }
  Marked = true;
  State |= sfRedraw;
  Owner->HandleEvent(evNotify, Command);
}

// --- labelled controls and radio groups ---

NCheckBox *NewCheckBox(int16_t x, int16_t y, const std::string &text, int16_t width, uint8_t flags,
                       uint16_t command) {
  return NewLabelledControl<NCheckBox>(x, y, text, width, flags, command);
}

NRadioButton *NewRadioButton(int16_t x, int16_t y, const std::string &text, int16_t width,
                             uint8_t flags, uint16_t command) {
  return NewLabelledControl<NRadioButton>(x, y, text, width, flags, command);
}

uint8_t RadioIndex(const NView *owner) {
  uint8_t i = 0;
  for (const NView *v = owner->Children; v; v = v->Next) {
    if (!IsGroupMember(v)) continue;
    ++i;
    if (static_cast<const NRadioButton *>(v)->Marked) return i;
  }
  return 0;
}

void SetRadioIndex(NView *owner, uint8_t n) {
  uint8_t i = 0;
  for (NView *v = owner->Children; v; v = v->Next) {
    if (!IsGroupMember(v)) continue;
    auto *r = static_cast<NRadioButton *>(v);
    ++i;
    r->Marked = (i == n);
    r->State |= sfRedraw;
    owner->HandleEvent(evNotify, r->Command);
  }
}

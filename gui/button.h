// The simple controls dialogs are built from: push buttons with a caption, static
// labels, check boxes and radio buttons (with helpers that give them a label and
// read or set the marked member of a radio group).
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <string>

// A push button, 20 pixels high and 81, 121, 161 ... pixels wide. A click (press and
// release inside) sends evCommand with Command to the owner.
class NButton : public NView {
public:
  NButton(int16_t x, int16_t y, const std::string &caption, uint16_t command);
  void Draw() override;
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // With the keyboard's focus, Space and Enter press the button.
  uint8_t TabStop() const override;
  bool KeyAction(uint16_t key) override;
  void DrawFocusMark() override;

  uint16_t Command;
  bool Pressed = false;
  std::string Caption;
  int16_t CaptionWidth;
  uint8_t TextColour = 0;
  uint16_t Font;
};

// A line of static text; its rectangle is as large as the text.
class NLabel : public NView {
public:
  NLabel(int16_t x, int16_t y, const std::string &text, uint16_t font);
  void Draw() override;

  std::string Text;
  uint16_t Font;
  uint8_t TextColour = 0;
};

// Font glyphs of the two marked controls.
constexpr uint8_t CheckOffGlyph = 176, CheckOnGlyph = 177;
constexpr uint8_t RadioOffGlyph = 178, RadioOnGlyph = 179;

// A check box: a left press anywhere in it toggles Marked and sends evNotify with
// Command to the owner. It does not take the focus.
class NCheckBox : public NView {
public:
  NCheckBox(const NRect &bounds, int16_t glyphX, int16_t glyphY, uint16_t command);
  void Draw() override;
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // With the keyboard's focus, Space toggles the box as a click does.
  uint8_t TabStop() const override;
  bool KeyAction(uint16_t key) override;
  void DrawFocusMark() override;

  uint16_t Command;
  bool Marked = false;
  uint8_t OnGlyph = CheckOnGlyph;
  uint8_t OffGlyph = CheckOffGlyph;
  uint8_t GlyphColour = 0;
  int16_t GlyphX, GlyphY;
};

// A radio button: the same fields and look as a check box with round glyphs. The
// NRadioButton children of one owner (exactly this class, not descendants) form its
// radio group; pressing an unmarked one marks it and clears the others.
class NRadioButton : public NCheckBox {
public:
  NRadioButton(const NRect &bounds, int16_t glyphX, int16_t glyphY, uint16_t command);
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // A group is one stop: its marked button (the first one while none is marked).
  // Space marks the focused button; the arrows mark and focus the previous or
  // next enabled one of the group, as a click on it does.
  uint8_t TabStop() const override;
  bool KeyAction(uint16_t key) override;
  // Focuses and marks the button, clearing the others of its group; the owner is
  // told when the mark moved.
  void Choose();
};

// Layout flags of the labelled controls.
constexpr uint8_t lfGlyphRight = 1; // glyph at the right end instead of the left
constexpr uint8_t lfTextRight = 2;  // text right-aligned (before the glyph)

// A check box or radio button, 10 pixels high, with its text as an NLabel child, so
// a click on the text works the control. width 0: as wide as the text needs. The
// control is returned, not inserted.
NCheckBox *NewCheckBox(int16_t x, int16_t y, const std::string &text, int16_t width, uint8_t flags,
                       uint16_t command);
NRadioButton *NewRadioButton(int16_t x, int16_t y, const std::string &text, int16_t width,
                             uint8_t flags, uint16_t command);

// 1-based position of the marked radio button among owner's radio buttons, 0 if none.
uint8_t RadioIndex(const NView *owner);
// Marks the n-th radio button of owner's group (none for 0) and clears the others;
// every member is repainted and notifies the owner.
void SetRadioIndex(NView *owner, uint8_t n);

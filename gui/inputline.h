// The one-line text editor: edits a string that belongs to its creator in place,
// shows a blinking bar cursor while focused, scrolls the text in 5-pixel steps to
// keep the cursor visible, and tells its owner (evNotify with Command) when Enter
// is pressed and when it loses the focus.
#pragma once

#include "gui/view.h"

#include <cstddef>
#include <cstdint>
#include <string>

class NInputLine : public NView {
public:
  // text stays owned by the caller and must outlive the line; nullptr gives a line
  // that cannot take the focus.
  NInputLine(const NRect &bounds, uint8_t maxLen, std::string *text, bool framed, uint16_t command);
  void Draw() override;
  void HandleEvent(uint16_t kind, uint16_t data) override;
  void Focus() override;
  void Unfocus() override;
  // A stop when it has a string to edit; its cursor marks the focus.
  uint8_t TabStop() const override;

  uint16_t Command;
  std::string *Text;
  size_t CursorPos = 0; // characters before the cursor (a path set from outside may be
                        // longer than typing makes it)
  uint8_t MaxLen;       // longest string typing may produce
  uint8_t TextColour = 0;
  int16_t ScrollX = 0; // pixels scrolled out at the left, a multiple of 5
  bool CursorShown = false;
  bool Framed;
  uint8_t TextY; // top row of the 10-pixel text band
  // Enter here goes on to press the window's default button (after the owner was
  // told). Off, Enter only tells the owner, as the line always did.
  bool EnterPressesDefault = false;

private:
  int16_t CursorOffset() const; // pixel offset of the cursor in the text
  void DrawCursor(uint8_t colour) const;
};

// Applies one key word (character code, or 256 * scan code) to s with the cursor at
// pos: printable characters are inserted (never making s longer than maxLen),
// Backspace, Del, Home, End, Left and Right edit or move; other keys do nothing.
void EditString(std::string &s, size_t &pos, size_t maxLen, uint16_t key);

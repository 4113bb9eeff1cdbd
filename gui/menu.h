// Pop-up menus worked with the right mouse button: the list opens at the pointer,
// the entry under the pointer is framed while the button is held, and releasing the
// button chooses the framed entry. The menu runs its own loop outside the view tree
// and puts back the screen under it when it closes.
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <string>

// One entry; painted in its box's FaceColour, framed in TextColour while it is the
// box's Current.
class NMenuItem : public NView {
public:
  NMenuItem(const NRect &bounds, uint16_t command, const std::string &text, uint8_t textColour);
  void Draw() override;
  // Mouse events go to the box.
  void HandleEvent(uint16_t kind, uint16_t data) override;

  uint16_t Command;
  std::string Text;
  uint8_t TextColour;
};

// The free-standing box that holds the entries while the menu is open.
class NMenuBox : public NView {
public:
  explicit NMenuBox(const NRect &bounds);
  void Draw() override;
  // Pointer moves frame the entry under the pointer; the right button's release
  // ends the loop (and the left one's in a menu opened by key). Up and Down move
  // the frame, Home and End to the first and last entry, Enter chooses the
  // framed entry, Escape chooses nothing, a digit 1 to 9 chooses that entry.
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // Saves the screen under the box, runs on mouse events and keys, restores the
  // screen.
  uint16_t Execute() override;

  uint8_t FaceColour = 8;
  bool ByKeys = false; // opened by key: no mouse button is held
};

// A new entry, 12 pixels high and as wide as its text, put in front of next (which
// may be nullptr): chains are built from the last entry to the first.
NMenuItem *NewMenuItem(const std::string &text, uint16_t command, NMenuItem *next);

// Stacks the entries of the chain (relative to the box) and gives the box's
// rectangle at the pointer, moved back inside the screen at its edges.
NRect LayoutMenu(NMenuItem *first);
// The same with the box's corner at (x, y) instead of the pointer.
NRect LayoutMenuAt(NMenuItem *first, int16_t x, int16_t y);

// Opens the menu of the chain starting at first at the pointer, runs it and destroys
// it with its entries. Returns the chosen entry's Command, or 0 when the right button
// was released elsewhere.
uint16_t PopupMenu(NMenuItem *first);
// Opens the menu by key with its corner at (x, y) and its first entry framed; the
// keys of NMenuBox work it, and so does the mouse (a release of either button
// chooses the entry under the pointer, or nothing outside the entries).
uint16_t PopupMenuByKeys(NMenuItem *first, int16_t x, int16_t y);

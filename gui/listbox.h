// Three controls that show a collection of strings as rows of text, 10 pixels per
// row: the list box (framed, with a scroll bar; a press selects a row), the pop-up
// list (runs its own loop while the left button is held) and the combo box (an
// input line with a drop-down arrow that opens a pop-up list of choices).
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <string>

class NCollection;
class NScrollBar;
class NInputLine;
class NIconButton;

constexpr int16_t ListRowHeight = 10;
// Image of the combo box's drop-down arrow in GuiImages, and the command it sends.
constexpr int DropDownImage = 14;
constexpr uint16_t cmDropDown = 4097;

class NListBox : public NView {
public:
  // items stays the caller's (nullptr shows nothing); the owner is told with
  // evNotify and command when a row is pressed and reads Selected.
  NListBox(const NRect &bounds, NCollection *items, uint16_t command);
  void Draw() override;
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // Takes a new or changed collection; the scroll position and the selection are
  // kept within it.
  void SetItems(NCollection *items);
  // With the keyboard's focus, Up, Down, Page Up, Page Down, Home and End select
  // a row, scrolled into view, and tell the owner as a press on it does.
  uint8_t TabStop() const override;
  bool KeyAction(uint16_t key) override;
  void DrawFocusMark() override;
  // The number of items the collection holds now. The collection may change
  // behind the list's back (another list over it, or its owner); every paint and
  // every event fits the rows, the selection and the bar to it first.
  int16_t Count() const;

  uint16_t Command;
  NCollection *Items;
  int16_t TopIndex = 0;  // first visible row
  int16_t Selected = -1; // -1: none
  int16_t VisibleRows;
  uint8_t TextColour = 0; // text, frame and highlight
  NScrollBar *ScrollBar;

private:
  // The clamping of SetItems for the collection as it is now.
  void FitToItems();
};

class NPopupList : public NView {
public:
  // bounds in screen coordinates; items stays the caller's. When the items are more
  // than the rows, a scroll bar at the right edge reaches every one of them.
  NPopupList(const NRect &bounds, NCollection *items);
  void Draw() override;
  // The row under the pointer is highlighted; moving beyond the top or bottom
  // scrolls; the left button's release ends the loop. With the button held on the
  // scroll bar, its arrows scroll a row a clock tick and its track puts the rows
  // where the thumb under the pointer shows; a release there keeps the list open
  // (a row is then chosen by a click on it). Up, Down, Page Up, Page Down, Home
  // and End move the highlight, Enter ends the loop, Escape too with nothing
  // chosen.
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // Saves the screen under the list, runs until the release, puts the screen back.
  // Selected then holds the chosen index or -1.
  uint16_t Execute() override;
  // The number of items the collection holds now.
  int16_t Count() const;

  NCollection *Items;
  int16_t TopIndex = 0;
  int16_t Selected = -1;
  int16_t VisibleRows;
  uint8_t TextColour = 0;
  NScrollBar *ScrollBar = nullptr; // only when the items are more than the rows

private:
  void HandleInput(uint16_t kind, uint16_t data);
  void ShowTopOnBar();
  // The pointer on the scroll bar: its part (-1 the up arrow, 1 the down arrow, 0
  // the track), or false when it is elsewhere.
  bool OnScrollBar(int &part) const;
  void FollowScrollBar(int part, bool step);
  int ArrowHeld = 0; // the arrow the button is held on: -1 up, 1 down, 0 none
};

class NComboBox : public NView {
public:
  // text stays the caller's and must outlive the box; items likewise.
  NComboBox(const NRect &bounds, std::string *text, NCollection *items, uint16_t command);
  // The arrow opens the pop-up list of the items; a row chosen there replaces the
  // text. The owner is told with evNotify and command after the list closes and
  // when the input line reports.
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // Where the drop-down list opens (screen coordinates): the box's width, from its
  // top row, tall enough for every item, moved up (or, near the top, cut) until it
  // ends above the screen's bottom.
  NRect ListBounds() const;
  // Runs the drop-down list and takes the row chosen there; byKeys: opened by key,
  // with the row of the present text (or the first) highlighted.
  void DropDown(bool byKeys);
  // With the keyboard's focus, Down and F4 open the list.
  uint8_t TabStop() const override;
  bool KeyAction(uint16_t key) override;

  uint16_t Command;
  NCollection *Items;
  NInputLine *InputLine;
  NIconButton *Button;
  std::string *Text;
};

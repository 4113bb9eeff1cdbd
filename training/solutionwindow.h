// The solution window ("Lösungstext"): shows the text a run sent, word-wrapped and
// scrollable, and asks for the number of errors the user counted in the copy.
// "OK" keeps the run's test with that count; any other close discards it.
#pragma once

#include "gui/window.h"
#include "training/typedcopy.h"

#include <cstdint>
#include <string>
#include <vector>

class NInputLine;
class NNumberField;
class NScrollBar;

class NSolutionWindow : public NWindow {
public:
  // 300 x 200 pixels at a random place; text is copied. testId is the identity of
  // the test the run appended (LastTestId right after AddTest).
  NSolutionWindow(const char *text, uint32_t testId);
  // Without "OK" the window's test is removed from TestList (if it is still there).
  ~NSolutionWindow() override;
  void Draw() override;
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // Re-wraps the text for a new width.
  void SetBounds(int16_t dx, int16_t dy, int16_t dw, int16_t dh) override;

  NScrollBar *TextScroll; // Position: the first line shown
  std::string SolutionText;
  NNumberField *ErrorsField;
  uint32_t TestId; // identity of the test to complete
  bool Kept = false;
  // With the extensions on, typed copy: the line where the learner types what they
  // copied (nullptr while they are off). Checked, the copy fills in the errors and
  // the text shows what was wrong, missing and extra; left empty, the copy is on paper.
  NInputLine *CopyLine = nullptr;
  std::string Copy;
  bool Checked = false;
  NCopyCheck Check;

private:
  // Aligns Copy with the text (or, for an empty copy, shows the text as sent again).
  void CheckTypedCopy();
  // The text drawn: the sent one, or with the extra characters of a checked copy.
  const std::string &Shown() const { return Checked ? Check.Shown : SolutionText; }
  int16_t TextBottom() const; // bottom of the text area, from the window's bottom
  int16_t LastLine();         // highest scroll position for the current width
  // Makes LineStarts hold where each wrapped line of the text starts, for the text
  // area's width and the font now in use, so that a repaint starts at the first
  // line shown instead of stepping over every line above it.
  void IndexLines();
  std::vector<uint32_t> LineStarts;
  int16_t IndexWidth = -1;
  uint16_t IndexFont = 0;
};

// The solution window ("Lösungstext"): shows the text a run sent, word-wrapped and
// scrollable, and asks for the number of errors the user counted in the copy.
// "OK" keeps the run's test with that count; any other close discards it.
#pragma once

#include "gui/window.h"

#include <cstdint>
#include <string>
#include <vector>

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

private:
  int16_t LastLine(); // highest scroll position for the current width
  // Makes LineStarts hold where each wrapped line of the text starts, for the text
  // area's width and the font now in use, so that a repaint starts at the first
  // line shown instead of stepping over every line above it.
  void IndexLines();
  std::vector<uint32_t> LineStarts;
  int16_t IndexWidth = -1;
  uint16_t IndexFont = 0;
};

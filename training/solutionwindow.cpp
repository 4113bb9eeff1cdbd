#include "training/solutionwindow.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/numberfield.h"
#include "gui/scrollbar.h"
#include "gui/toolkit.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "training/training.h"

#include <algorithm>

namespace {

constexpr int16_t WindowWidth = 300, WindowHeight = 200;
constexpr uint16_t Scrolled = 1, ErrorsEdited = 2;
// The text starts this far below the window's top and keeps this far from the right
// edge (the scroll bar) and from the bottom (the row of controls).
constexpr int16_t TextTop = 18, TextMargin = 26, BottomRow = 23;

} // namespace

NSolutionWindow::NSolutionWindow(const char *text, uint32_t testId)
    : NWindow(RandomPlace(WindowWidth, WindowHeight), Tr("Lösungstext")),
      SolutionText(text ? text : ""), TestId(testId) {
  MinWidth = 290;
  MinHeight = 80;
  const int16_t w = Bounds.Width(), h = Bounds.Height();
  auto *corner =
      new NIconButton(GuiImages[ResizeImage], voResize, int16_t(w - 16), int16_t(h - 16));
  corner->GrowMode = gmFollowRight | gmFollowBottom;
  Insert(corner);
  TextScroll = new NScrollBar(int16_t(w - 16), 16, int16_t(h - 32), LastLine(), true, Scrolled);
  Insert(TextScroll);
  auto *label = new NLabel(2, int16_t(h - 14), Tr("Fehler:"), UiFont());
  label->GrowMode = gmStretchX | gmFollowBottom;
  Insert(label);
  ErrorsField = new NNumberField(MakeRect(50, int16_t(h - 20), 80, int16_t(h - 3)), 0, 0, 32767, 0,
                                 1, 9, ErrorsEdited);
  ErrorsField->GrowMode = gmStretchX | gmFollowRight | gmFollowBottom;
  // Typing replaces nothing: the cursor stands behind the "0".
  ErrorsField->CursorPos = ErrorsField->DigitText.size();
  Insert(ErrorsField);
  auto *ok = new NButton(100, int16_t(h - 21), Tr("OK"), cmSolutionOK);
  ok->GrowMode = gmFollowRight | gmFollowBottom;
  Insert(ok);
  auto *cancel = new NButton(190, int16_t(h - 21), Tr("Abbruch"), voClose);
  cancel->GrowMode = gmFollowRight | gmFollowBottom;
  Insert(cancel);
  DefaultButton = ok;
  CancelButton = cancel;
}

NSolutionWindow::~NSolutionWindow() {
  if (Kept) return;
  if (int i = TestIndexOf(TestId); i >= 0) RemoveTest(i);
}

void NSolutionWindow::IndexLines() {
  const int16_t width = int16_t(Bounds.Width() - TextMargin);
  const uint16_t font = UiFont();
  if (width == IndexWidth && font == IndexFont && !LineStarts.empty()) return;
  IndexWidth = width;
  IndexFont = font;
  LineStarts.clear();
  // The scroll range ends at line INT16_MAX; lines beyond the 20 that a window of
  // the screen's height shows there are never drawn, so a long text is indexed no
  // further.
  constexpr size_t indexed = size_t(INT16_MAX) + 20;
  const char *text = SolutionText.c_str();
  const char *p = text;
  do {
    LineStarts.push_back(uint32_t(p - text));
    p = FindLineEnd(p, width, font);
  } while (NextLine(p) && LineStarts.size() < indexed);
}

int16_t NSolutionWindow::LastLine() {
  IndexLines();
  return static_cast<int16_t>(std::min<size_t>(LineStarts.size(), INT16_MAX) - 1);
}

void NSolutionWindow::Draw() {
  NWindow::Draw();
  IndexLines();
  PushClip();
  ClipState.ClipY2 =
      std::min<int16_t>(ClipState.ClipY2, int16_t(AbsoluteY() + Bounds.Height() - BottomRow));
  // Only the lines from the first one shown down to the bottom of the text area.
  const uint16_t font = UiFont();
  const size_t first = size_t(std::max<int16_t>(TextScroll->Position, 0));
  const int32_t bottom = Bounds.Height() - BottomRow;
  for (size_t line = first; line < LineStarts.size(); ++line) {
    const int32_t y = TextTop + TextLineHeight * int32_t(line - first);
    if (y > bottom) break;
    const char *p = SolutionText.c_str() + LineStarts[line];
    DrawChars(5, int16_t(y), p, FindLineEnd(p, IndexWidth, font), font, 0);
  }
  PopClip();
}

void NSolutionWindow::SetBounds(int16_t dx, int16_t dy, int16_t dw, int16_t dh) {
  NWindow::SetBounds(dx, dy, dw, dh);
  if (dw != 0) TextScroll->SetMax(LastLine());
}

void NSolutionWindow::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evNotify && data == Scrolled) {
    State |= sfRedraw;
  } else if (kind == evCommand && data == cmSolutionOK) {
    if (int i = TestIndexOf(TestId); i >= 0) {
      TestList[i].Errors = ErrorsField->Value();
      NoteTestChange();
    }
    Kept = true;
    State |= sfClosing;
  } else {
    NWindow::HandleEvent(kind, data);
  }
}

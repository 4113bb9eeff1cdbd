#include "training/solutionwindow.h"

#include "course/recent.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/numberfield.h"
#include "gui/scrollbar.h"
#include "gui/toolkit.h"
#include "stats/sidefile.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "training/training.h"

#include <algorithm>

namespace {

constexpr int16_t WindowWidth = 300, WindowHeight = 200;
constexpr uint16_t Scrolled = 1, ErrorsEdited = 2, CopyEdited = 3;
// The text starts this far below the window's top and keeps this far from the right
// edge (the scroll bar) and from the bottom (the row of controls; with typed copy the
// copy's row above it).
constexpr int16_t TextTop = 18, TextMargin = 26, BottomRow = 23, CopyRow = 18;

// The colours of a checked copy's marks on the window's light grey.
uint8_t MarkColour(NCopyMark mark) {
  switch (mark) {
  case NCopyMark::Wrong: return 4;     // red
  case NCopyMark::Missing: return 1;   // blue
  case NCopyMark::Extra: return 5;     // magenta
  case NCopyMark::Unsounded: return 8; // dark grey: dimmed
  default: return 0;
  }
}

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
  if (CourseExtras) {
    const int16_t top = int16_t(h - BottomRow - CopyRow + 2);
    auto *copyLabel = new NLabel(2, int16_t(top + 3), Tr("Abschrift:"), UiFont());
    copyLabel->GrowMode = gmFollowBottom;
    Insert(copyLabel);
    CopyLine = new NInputLine(MakeRect(64, top, int16_t(w - 20), int16_t(top + 15)), 255, &Copy,
                              true, CopyEdited);
    CopyLine->GrowMode = gmStretchX | gmFollowRight | gmFollowBottom;
    Insert(CopyLine);
    TextScroll->SetMax(LastLine());
  }
}

int16_t NSolutionWindow::TextBottom() const {
  return CopyLine ? BottomRow + CopyRow : BottomRow;
}

void NSolutionWindow::CheckTypedCopy() {
  Checked = !Copy.empty();
  Check = Checked ? CheckCopy(SolutionText, Copy) : NCopyCheck{};
  if (Checked) {
    ErrorsField->DigitText = std::to_string(std::min(Check.Errors, int(INT16_MAX)));
    ErrorsField->CursorPos = ErrorsField->DigitText.size();
  }
  LineStarts.clear(); // the shown text changed
  TextScroll->SetMax(LastLine());
  State |= sfRedraw;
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
  const char *text = Shown().c_str();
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
      std::min<int16_t>(ClipState.ClipY2, int16_t(AbsoluteY() + Bounds.Height() - TextBottom()));
  // Only the lines from the first one shown down to the bottom of the text area.
  const uint16_t font = UiFont();
  const size_t first = size_t(std::max<int16_t>(TextScroll->Position, 0));
  const int32_t bottom = Bounds.Height() - TextBottom();
  const char *text = Shown().c_str();
  for (size_t line = first; line < LineStarts.size(); ++line) {
    const int32_t y = TextTop + TextLineHeight * int32_t(line - first);
    if (y > bottom) break;
    const char *p = text + LineStarts[line];
    const char *end = FindLineEnd(p, IndexWidth, font);
    // The blanks a line ends with show nothing; a text of millions of them (a file
    // of empty sections) is one line.
    while (end > p && end[-1] == ' ') --end;
    if (!Checked) {
      DrawChars(5, int16_t(y), p, end, font, 0);
      continue;
    }
    // Runs of one mark in its colour.
    int16_t x = 5;
    while (p < end) {
      const NCopyMark mark = Check.Marks[size_t(p - text)];
      const char *run = p;
      while (run < end && Check.Marks[size_t(run - text)] == mark) ++run;
      x = DrawChars(x, int16_t(y), p, run, font, MarkColour(mark));
      p = run;
    }
  }
  PopClip();
}

void NSolutionWindow::SetBounds(int16_t dx, int16_t dy, int16_t dw, int16_t dh) {
  NWindow::SetBounds(dx, dy, dw, dh);
  // Only a new width changes the wrapping and so the line count. The base call comes first because
  // LastLine reads the updated Bounds.
  if (dw != 0) TextScroll->SetMax(LastLine());
}

void NSolutionWindow::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evNotify && data == Scrolled) {
    State |= sfRedraw;
  } else if (kind == evNotify && data == CopyEdited) {
    CheckTypedCopy();
  } else if (kind == evCommand && data == cmSolutionOK) {
    if (int i = TestIndexOf(TestId); i >= 0) {
      TestList[i].Errors = ErrorsField->Value();
      NoteTestChange();
      // The count stays the learner's; the confusions are those of the copy typed.
      if (!Copy.empty()) {
        const std::string *kept = FindSideRecord(ConfusionTag);
        PutSideRecord(ConfusionTag,
                      AddConfusions(kept ? *kept : "", CheckCopy(SolutionText, Copy).Confusions));
      }
    }
    Kept = true;
    State |= sfClosing;
  } else {
    NWindow::HandleEvent(kind, data);
  }
}

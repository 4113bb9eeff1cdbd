#include "gui/msgbox.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/toolkit.h"
#include "support/catalogue.h"
#include "support/utils.h"

#include <algorithm>
#include <memory>

const std::array<const char *, 16> ButtonCaptions = {TrLater("OK"),
                                                     TrLater("Abbrechen"),
                                                     TrLater("Ja"),
                                                     TrLater("Nein"),
                                                     TrLater("Öffnen"),
                                                     TrLater("Schliessen"),
                                                     TrLater("Beenden"),
                                                     TrLater("Sichern"),
                                                     TrLater("Ignorieren"),
                                                     TrLater("Überschreiben"),
                                                     TrLater("Löschen"),
                                                     "",
                                                     "",
                                                     "",
                                                     "",
                                                     TrLater("Hilfe")};

namespace {

constexpr int16_t ButtonPitch = 90;             // horizontal distance of the buttons in a row
constexpr int CaptionCancel = 1, CaptionNo = 3; // "Abbrechen", "Nein"
constexpr int16_t RowPitch = 30;                // vertical distance of the button rows

// A width x height window centred on the screen; one pixel larger than asked for
// in a dimension where the size is even.
NRect CentredBounds(int width, int height) {
  // Halving the sum and the difference separately keeps the middle of the box on the middle of the
  // screen.
  return MakeRect(int16_t((ScreenWidth - width) >> 1), int16_t((ScreenHeight - height) >> 1),
                  int16_t((ScreenWidth + width) >> 1), int16_t((ScreenHeight + height) >> 1));
}

} // namespace

// --- NMessageBox ---

NMessageBox::Layout NMessageBox::ComputeLayout(int16_t width, const std::string &text,
                                               const uint8_t *icon, uint16_t buttons) {
  Layout l;
  // A box without a button could never be closed: it gets "OK".
  l.Buttons = buttons ? buttons : ButtonsOK;
  int n = CountBits(l.Buttons);
  // One or two buttons give 300 pixels, three give 3 * 100 + 20 = 320; the screen width less 10 is
  // the upper limit.
  if (width == 0) width = int16_t(std::min<int>(ScreenWidth - 10, std::max(300, n * 100 + 20)));
  int iw = ImageWidth(0, icon), ih = ImageHeight(0, icon);
  // Room for the icon is taken off on both sides: a box of 300 with an icon 32 wide leaves 300 -
  // 64 - 40 = 196 for the text.
  l.BlockWidth = int16_t(width - 2 * iw - 40);
  // Each text line takes 10 pixels; a short text still gets the icon's height less 10, so the
  // buttons stay below the pictures.
  l.TextHeight =
      int16_t(std::max<int>(ih - 10, CountTextLines(l.BlockWidth, text.c_str(), UiFont()) * 10));
  // At least one button per row, even in a box too narrow for one.
  l.PerRow = std::max(1, std::min((width - 20) / ButtonPitch, n));
  // Rounded up: five buttons in a box of 300 go 280 / 90 = 3 to a row and need (5 + 2) / 3 = 2
  // rows. PerRow being at least 1 also keeps this division valid.
  int rows = (n + l.PerRow - 1) / l.PerRow;
  l.Bounds = CentredBounds(width, l.TextHeight + 40 + rows * RowPitch);
  return l;
}

// Delegates so that the layout is complete before the NWindow base needs its bounds.
NMessageBox::NMessageBox(int16_t width, const std::string &title, const std::string &text,
                         const uint8_t *icon, uint16_t buttons)
    : NMessageBox(ComputeLayout(width, text, icon, buttons), title, text, icon) {}

NMessageBox::NMessageBox(const Layout &l, const std::string &title, const std::string &text,
                         const uint8_t *icon)
    : NWindow(l.Bounds, wfTitle, title), Text(text), BlockWidth(l.BlockWidth) {
  int16_t w = Bounds.Width();
  if (icon) {
    // Pictures only: their code 0 means nothing to the box.
    Insert(new NIconButton(icon, 0, 10, 20));
    Insert(new NIconButton(icon, 0, int16_t(w - ImageWidth(0, icon) - 10), 20));
  }
  int n = CountBits(l.Buttons);
  int16_t x = 0, y = int16_t(l.TextHeight + 10);
  int k = 0;
  for (int i = 0; i < 16; ++i) {
    if (!(l.Buttons & (1u << i))) continue;
    if (k % l.PerRow == 0) { // a new row, centred
      int r = std::min(l.PerRow, n - k);
      x = int16_t(((w - r * ButtonPitch) >> 1) + 5);
      y = int16_t(y + RowPitch);
    }
    auto *b = new NButton(x, y, Tr(ButtonCaptions[i]), uint16_t(FirstButtonCommand + i));
    Insert(b);
    // Enter: the first button ("OK", "Ja"); Escape: "Nein" or "Abbrechen", or the
    // only button there is.
    if (!DefaultButton) DefaultButton = b;
    if (i == CaptionNo || i == CaptionCancel || n == 1) CancelButton = b;
    x = int16_t(x + ButtonPitch);
    ++k;
  }
  EnterEscapeNeedExtras = true;
  Options |= ofModal;
}

void NMessageBox::Draw() {
  NWindow::Draw();
  // Centring puts the text 10 pixels inside the icons: (300 - 196) / 2 = 52, where a 32 pixel icon
  // starting at 10 ends before 42.
  DrawTextBlock(int16_t((Bounds.Width() - BlockWidth) >> 1), 20, BlockWidth, Text.c_str(), UiFont(),
                TextColour);
}

void NMessageBox::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evCommand && data >= FirstButtonCommand && data < FirstButtonCommand + 16) {
    EndModal(data);
  } else {
    NWindow::HandleEvent(kind, data);
  }
}

uint8_t MessageBox(int16_t width, const std::string &text, const uint8_t *icon, uint16_t buttons,
                   bool enterEscape) {
  auto box = std::make_unique<NMessageBox>(width, Tr("Meldung"), text, icon, buttons);
  if (enterEscape) box->EnterEscapeNeedExtras = false;
  const uint16_t ended = ExecuteOnSavedScreen(*box);
  return ended >= FirstButtonCommand ? uint8_t(ended - FirstButtonCommand + 1) : 0;
}

// --- NInputBox ---

namespace {

constexpr int16_t InputBoxWidth = 300;
// Notification code of the input box's line; the box does nothing on it.
constexpr uint16_t LineEdited = 0;

// The 20 pixels taken off here must match PromptWidth, or the prompt would wrap into a different
// number of lines than was counted.
int16_t PromptHeight(int16_t width, const std::string &prompt) {
  return int16_t(CountTextLines(int16_t(width - 20), prompt.c_str(), UiFont()) * 10);
}

} // namespace

// The default width is resolved in both arguments, because the prompt's height depends on it too.
NInputBox::NInputBox(int16_t width, const std::string &title, const std::string &prompt,
                     uint8_t maxLen)
    : NInputBox(width ? width : InputBoxWidth, PromptHeight(width ? width : InputBoxWidth, prompt),
                title, prompt, maxLen) {}

NInputBox::NInputBox(int16_t width, int16_t textHeight, const std::string &title,
                     const std::string &prompt, uint8_t maxLen)
    : NWindow(CentredBounds(width, textHeight + 80), wfClose | wfTitle, title), Prompt(prompt),
      PromptWidth(int16_t(width - 20)) {
  int16_t w = Bounds.Width();
  // Being selectable, the line takes the focus and receives the keys; its Enter is
  // "OK" (with the extensions on).
  auto *line = new NInputLine(
      MakeRect(10, int16_t(textHeight + 30), int16_t(w - 10), int16_t(textHeight + 45)), maxLen,
      &EditBuffer, true, LineEdited);
  line->EnterPressesDefault = true;
  Insert(line);
  DefaultButton =
      new NButton(int16_t(w / 2 - 90), int16_t(textHeight + 50), Tr("OK"), FirstButtonCommand);
  Insert(DefaultButton);
  CancelButton = new NButton(int16_t(w / 2 + 10), int16_t(textHeight + 50), Tr("Abbruch"), voClose);
  Insert(CancelButton);
  EnterEscapeNeedExtras = true;
  Options |= ofModal;
}

void NInputBox::Draw() {
  NWindow::Draw();
  // The prompt is wrapped to the same width its height was counted for, with equal
  // margins inside the frame.
  DrawTextBlock(10, 30, PromptWidth, Prompt.c_str(), UiFont(), TextColour);
}

void NInputBox::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evCommand && data == FirstButtonCommand) {
    EndModal(data);
    State |= sfClosing;
  } else {
    NWindow::HandleEvent(kind, data);
  }
}

std::string InputBox(int16_t width, const std::string &prompt, uint8_t maxLen) {
  auto box = std::make_unique<NInputBox>(width, Tr("Eingabe"), prompt, maxLen);
  return ExecuteOnSavedScreen(*box) == FirstButtonCommand ? box->EditBuffer : "";
}

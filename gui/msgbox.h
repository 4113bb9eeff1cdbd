// Two ready-made modal dialogs: the message box (a text, an optional icon on both
// sides and a set of standard buttons) and the input box (a prompt, one input line,
// "OK" and "Abbruch"). Both are centred on the screen, run outside the view tree and
// put back the screen under them when they close.
#pragma once

#include "gui/window.h"

#include <array>
#include <cstdint>
#include <string>

// The standard captions, in German (shown through the catalogue); bit 2^i of a
// button set selects caption i, and the message box then answers i + 1.
extern const std::array<const char *, 16> ButtonCaptions;
constexpr uint16_t ButtonsOK = 1;
constexpr uint16_t ButtonsYesNo = 4 | 8;
// Answers for those buttons.
constexpr uint8_t ResultOK = 1, ResultYes = 3, ResultNo = 4;
// The command of caption i's button is FirstButtonCommand + i.
constexpr uint16_t FirstButtonCommand = 4097;
// Image in GuiImages the program's messages show as their icon.
constexpr int InfoImage = 9;

class NMessageBox : public NWindow {
public:
  // width 0: 300 pixels, or wider for more than two buttons; icon may be nullptr. An
  // empty button set shows "OK"; a width of less than 110 pixels still gets one
  // button per row.
  NMessageBox(int16_t width, const std::string &title, const std::string &text, const uint8_t *icon,
              uint16_t buttons);
  void Draw() override;
  // A button's command ends the loop with that command.
  void HandleEvent(uint16_t kind, uint16_t data) override;

  std::string Text; // CR (optionally followed by LF) forces a line break
  int16_t BlockWidth;
  uint8_t TextColour = 0;

private:
  struct Layout {
    NRect Bounds;
    int16_t BlockWidth, TextHeight;
    int PerRow;       // buttons per row
    uint16_t Buttons; // the button set actually shown
  };
  static Layout ComputeLayout(int16_t width, const std::string &text, const uint8_t *icon,
                              uint16_t buttons);
  NMessageBox(const Layout &layout, const std::string &title, const std::string &text,
              const uint8_t *icon);
};

class NInputBox : public NWindow {
public:
  // width 0 means 300; maxLen limits the entry.
  NInputBox(int16_t width, const std::string &title, const std::string &prompt, uint8_t maxLen);
  void Draw() override;
  // "OK" ends the loop with FirstButtonCommand.
  void HandleEvent(uint16_t kind, uint16_t data) override;

  std::string Prompt;
  uint8_t TextColour = 0;
  std::string EditBuffer; // edited by the input line

private:
  NInputBox(int16_t width, int16_t textHeight, const std::string &title, const std::string &prompt,
            uint8_t maxLen);
  int16_t PromptWidth; // wrap width of the prompt
};

// Shows a message titled "Meldung" and returns the pressed button's caption index + 1.
// enterEscape: a box of the program's own beyond the specified ones, which takes
// Enter and Escape also with the extensions off.
uint8_t MessageBox(int16_t width, const std::string &text, const uint8_t *icon, uint16_t buttons,
                   bool enterEscape = false);
// Asks for a text under the title "Eingabe"; the entry after "OK" (possibly empty), or
// an empty string when cancelled.
std::string InputBox(int16_t width, const std::string &prompt, uint8_t maxLen);

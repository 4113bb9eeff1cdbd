// The main object: the full-screen desktop whose right-button menu is the
// program's main menu.
#pragma once

#include "gui/desktop.h"

#include <cstdint>
#include <string>

// Command codes of the main menu's entries, top to bottom.
constexpr uint16_t cmMemoryTraining = 1;
constexpr uint16_t cmRandomGroups = 2;
constexpr uint16_t cmTextPractice = 3;
constexpr uint16_t cmSettings = 4;
constexpr uint16_t cmStatistics = 5;
constexpr uint16_t cmInfo = 6;
constexpr uint16_t cmQuit = 7;
// The extensions' entries below them (MenuExtensions), while they are on.
constexpr uint16_t cmFirstExtension = 100;

// Told once when the platform has no sound output.
const std::string &NoSoundText();
// The first start's welcome: how to open the menu, what the modes are for.
const std::string &WelcomeText();

class NMainDesktop : public NDesktop {
public:
  // The whole screen in a yellow and grey checker.
  NMainDesktop();
  // Shows the main menu at the pointer and carries out the chosen entry.
  void RightClick() override;
  // F10 and the Menu key, when no window used them and the desktop's own loop
  // runs (not a training run's), open the main menu by key: at the pointer when
  // it is over the desktop's free area, else at the top left corner. Ctrl+E,
  // wherever the focus is, is the extensions' switch.
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // Carries out one entry of the main menu (0: nothing chosen).
  void RunCommand(uint16_t code);
  // The desktop's loop; tells the user once when there is no sound output.
  uint16_t Execute() override;
  bool ToldNoSound = false;
};

// Creates the main desktop, runs its loop until "Programmende" (or the user closes
// the program's window) and disposes it with every window still inside it. A notice
// (if not empty) is shown in a message box over the desktop before its loop starts.
// welcome: the program's very first start as a desktop program: a message box then
// tells how to open the menu and what its modes are for (after the notice).
void RunMainDesktop(const std::string &notice = {}, bool welcome = false);

// Random groups ("Zufällige Gruppen"): groups of random characters of CharSet are
// sounded; afterwards the test is recorded and the solution window shows the text.
#pragma once

#include "engine/morsewindow.h"

#include <cstdint>
#include <string>

class NButton;
class NMaterialBox;
class NNumberField;

class NGroupTraining : public NMorseWindow {
public:
  // 210 x 110 pixels at a random place; every window starts with 5 characters per
  // group and 30 groups. With the material choice (the extensions on) the window
  // is 25 pixels taller for it: calls or words instead of characters, as many as
  // groups are asked for.
  explicit NGroupTraining(bool materialChoice = false);
  void HandleEvent(uint16_t kind, uint16_t data) override;

  NNumberField *GroupLenField;   // characters per group, 0 = random 1..9
  NNumberField *GroupCountField; // number of groups
  std::string GroupText;         // the text of the last run
  NButton *StartButton;
  NButton *StopButton;
  NMaterialBox *MaterialBox = nullptr; // only with the material choice

private:
  void Run();
  void ShowRunning(bool running);
  bool Running = false;
};

// count groups (count >= 1) of length random characters of CharSet (length 0: a
// random length 1..9 for each group), separated by single blanks. CharSet must not
// be empty.
std::string MakeGroups(int count, int length);

// The character page of the settings window: the characters to train (CharSet),
// typed into a line or chosen from the named combinations, which can be saved
// under a name and deleted.
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <string>

class NListBox;

constexpr uint16_t cmSaveCombo = 0x2005;
constexpr uint16_t cmDeleteCombo = 0x2006;

class NCharSetPage : public NView {
public:
  // The line starts with the current CharSet, the list shows CharSetNames.
  explicit NCharSetPage(const NRect &bounds);
  void HandleEvent(uint16_t kind, uint16_t data) override;

  std::string SetText; // the text of the line, kept as typed
  NListBox *ComboList;

private:
  void SaveCombination();
  void DeleteCombination();

  std::string SetSeen; // SetText as the page last showed or read it
};

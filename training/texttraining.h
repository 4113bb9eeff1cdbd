// Text practice ("Text üben"): a text file sounded whole or in sections cut at the
// chosen separators (all sections once in random order, or a number of random
// picks); afterwards the test is recorded and the solution window shows the text.
#pragma once

#include "engine/morsewindow.h"

#include <cstdint>
#include <string>
#include <vector>

class NButton;
class NCheckBox;
class NInputLine;
class NNumberField;
class NRadioButton;

// Text modes: the whole text, or sections of it.
constexpr int16_t tmWhole = 1, tmSections = 2;

class NTextTraining : public NMorseWindow {
public:
  // 260 x 190 pixels at a random place, "Ganzen Text morsen" selected.
  NTextTraining();
  void HandleEvent(uint16_t kind, uint16_t data) override;

  // Reads FileName into TextBuf (whole text) or Sections, in the mode the window's
  // options choose now, which LoadedMode keeps. False (after a message) when the name
  // is no file that can be read.
  bool LoadTextFile();

  std::string TextBuf;               // the text of the last run
  std::vector<std::string> Sections; // the file's sections while a run is prepared
  std::string FileName;              // as typed or chosen, CP437
  NView *OptionsPanel = nullptr;     // the section options
  NCheckBox *ReturnBox, *SemicolonBox, *SpaceBox;
  int16_t LoadedMode = tmWhole;
  NNumberField *SectionCountField;
  NInputLine *FileLine;
  NRadioButton *WholeRadio, *SectionsRadio;
  NButton *BrowseButton, *StartButton, *StopButton;

private:
  void Browse();
  void Run();
  // The text of a sections run from Sections.
  std::string SectionText();
  void ShowRunning(bool running);
  void EnableOptions();
  bool Running = false;
};

// The file's bytes as the text of the trainer: valid UTF-8 converted to CP437,
// anything else taken as CP437, and a line feed not preceded by a carriage return
// taken as one (files written on Linux end their lines with it alone).
std::string TextFileContents(const std::string &bytes);

// Cuts a text into sections: a carriage return (with ret) or ";" (with semicolon)
// ends a section even when it is empty; a blank (with space) ends a section that is
// not empty. Other characters stay in the section when they can be sounded and are
// dropped otherwise. A non-empty rest at the end is the last section.
std::vector<std::string> CutSections(const std::string &text, bool ret, bool semicolon, bool space);

// The indexes 0..n - 1, each once, in an order drawn uniformly from all n! orders.
std::vector<int> RandomOrder(int n);

// Text practice ("Text üben"): a text file sounded whole or in sections cut at the
// chosen separators (all sections once in random order, or a number of random
// picks); afterwards the test is recorded and the solution window shows the text.
#pragma once

#include "engine/morsewindow.h"
#include "material/material.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NButton;
class NCheckBox;
class NInputLine;
class NMaterialBox;
class NNumberField;
class NRadioButton;

// Text modes: the whole text, or sections of it.
constexpr int16_t tmWhole = 1, tmSections = 2;

// The largest text file a run takes (far beyond any practice text); a larger one is
// refused. The text a run sends is kept within it too.
constexpr uint32_t MaxTextFileBytes = 16 * 1024 * 1024;

// The sections of a text, compactly: their characters one after another and where
// each one lies among them (a file of single letters between blanks holds millions).
struct NSection {
  uint32_t Start, Length;
};
struct NSections {
  std::string Chars;
  std::vector<NSection> Spans;
  size_t Count() const { return Spans.size(); }
  std::string_view At(size_t i) const {
    return std::string_view(Chars).substr(Spans[i].Start, Spans[i].Length);
  }
};

class NTextTraining : public NMorseWindow {
public:
  // 260 x 190 pixels at a random place, "Ganzen Text morsen" selected. With the
  // material choice (the extensions on) the window is 25 pixels taller for it: the
  // text file or a QSO text of a number of overs made anew for each run.
  explicit NTextTraining(bool materialChoice = false);
  void HandleEvent(uint16_t kind, uint16_t data) override;

  // Reads FileName into TextBuf (whole text) or Sections, in the mode the window's
  // options choose now, which LoadedMode keeps. False (after a message) when the name
  // is no file that can be read.
  bool LoadTextFile();

  std::string TextBuf;           // the text of the last run
  NSections Sections;            // the file's sections while a run is prepared
  std::string FileName;          // as typed or chosen, CP437
  NView *OptionsPanel = nullptr; // the section options
  NCheckBox *ReturnBox, *SemicolonBox, *SpaceBox;
  int16_t LoadedMode = tmWhole;
  NNumberField *SectionCountField;
  NInputLine *FileLine;
  NRadioButton *WholeRadio, *SectionsRadio;
  NButton *BrowseButton, *StartButton, *StopButton;
  NMaterialBox *MaterialBox = nullptr; // only with the material choice
  NNumberField *OversField = nullptr;  // the QSO's overs, likewise

private:
  void Browse();
  void Run();
  // A run of generated material instead of the file.
  void RunMaterial(NMaterial material);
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

// How reading a text file ended.
enum class NTextRead { Read, Missing, Unreadable, TooLarge };
// The text of the file a name stands for (its bytes as they are, or the file its
// CP437 form names in UTF-8), through TextFileContents: Missing when there is no
// such entry, Unreadable when it is no regular file that can be read, TooLarge when
// it holds more than MaxTextFileBytes (nothing larger is read).
NTextRead ReadTextFile(const std::string &name, std::string &text);

// Cuts a text into sections: a carriage return (with ret) or ";" (with semicolon)
// ends a section even when it is empty; a blank (with space) ends a section that is
// not empty. Other characters stay in the section when they can be sounded and are
// dropped otherwise. A non-empty rest at the end is the last section.
NSections CutSections(std::string_view text, bool ret, bool semicolon, bool space);

// The text a sections run sends, each section followed by a blank: every section
// once, in an order drawn uniformly from all orders (picks 0), or that many
// independent random picks, as many as fit into MaxTextFileBytes.
std::string SectionRunText(NSections sections, int picks);

// Text practice ("Text üben"): a text file sounded whole or in sections cut at the
// chosen separators (all sections once in random order, or a number of random
// picks); afterwards the test is recorded and the solution window shows the text.
#pragma once

#include "engine/morsewindow.h"
#include "material/material.h"

#include <cstdint>
#include <optional>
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

// The sections of a text, compactly: their characters one after another, each one
// ended by a NUL (no section holds one), and where each one starts among them (a
// file of single letters between blanks holds millions).
struct NSections {
  std::string Chars;
  std::vector<uint32_t> Starts;
  size_t Count() const { return Starts.size(); }
  std::string_view At(size_t i) const { return Chars.data() + Starts[i]; }
};

// The text a sections run sends, each section followed by a blank: every section
// once, in an order drawn uniformly from all orders (picks 0), or that many
// independent random picks, as many as fit into MaxTextFileBytes. The order is
// drawn when the run is made; the text is put together as far as it is asked for,
// so that the keyer can start on the first sections while millions wait.
class NSectionRun {
public:
  NSectionRun(NSections sections, int picks);
  // The text at its whole length from the start: NUL where it is not put together
  // yet, so a keyer reading it never runs past what is there.
  const std::string &Text() const { return Sent; }
  // Characters put together so far (all of Text when Complete).
  size_t Ready() const { return Filled; }
  bool Complete() const { return Filled == Sent.size(); }
  // Puts sections together until at least `size` characters are there, or all.
  void Reach(size_t size);
  // The whole text, taken out of the run.
  std::string Finish();

private:
  NSections Sections; // Starts in the order they are sent
  std::string Sent;
  size_t Next = 0, Filled = 0; // the next section to put in, and where
};
// How far a run's text is put together ahead of the keyer: far more than the keyer
// takes in a unit, and done in no time.
constexpr size_t SectionRunAhead = 64 * 1024;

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
  void ShowRunning(bool running);
  void EnableOptions();
  bool Running = false;
  // The sections run sounding, its text put together ahead of the keyer.
  std::optional<NSectionRun> Pending;
};

// The file's bytes as the text of the trainer: valid UTF-8 converted to CP437,
// anything else taken as CP437, and a line feed not preceded by a carriage return
// taken as one (files written on Linux end their lines with it alone).
std::string TextFileContents(std::string bytes);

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
// dropped otherwise. A non-empty rest at the end is the last section. The sections
// are made in the text's own memory.
NSections CutSections(std::string text, bool ret, bool semicolon, bool space);

// The whole text of a sections run, put together at once.
std::string SectionRunText(NSections sections, int picks);

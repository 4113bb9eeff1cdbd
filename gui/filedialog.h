// The file dialog: a full-screen window to pick a file by browsing directories with
// the mouse. Left: the file name above the list of the shown directory's files that
// match the filter; right: the directory above a tree of the branch from "/" down to
// it, with the subdirectories of every directory on that branch; at the bottom the
// filter selector, "OK" and "Abbruch".
//
// Paths are file-system paths, byte for byte (names are UTF-8 on disk); what the
// dialog shows is their CP437 form. Directories are read by absolute path: the
// process's current directory never changes.
#pragma once

#include "gui/window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NCollection;
class NComboBox;
class NInputLine;
class NLabel;
class NListBox;
class NScrollBar;

constexpr uint16_t cmFileOK = 0x1001;

// The filters offered by the dialog: a pattern, optionally followed by ";" and a
// description. Created empty by InitFileDialog; the trainer's start-up fills it.
extern std::unique_ptr<NCollection> FileFilters;
constexpr int FileFilterCapacity = 16;

// Start-up of the file dialog (after the toolkit, before the trainer): FileFilters
// created empty.
void InitFileDialog();

// Lets the user choose a file. dir is the directory to start in ("" or a relative
// path: taken from the current directory) and afterwards the directory last shown.
// result is the chosen file's full path after "OK" with a name, "" otherwise.
void RunFileDialog(std::string &result, std::string &dir, const std::string &title);

// --- the pieces, for callers that need more than RunFileDialog ---

// A DOS wildcard pattern ("*" any run of characters, "?" one character) matched
// against a CP437 name without regard to case. Trailing blanks of the pattern do not
// count; a final ".*" also matches a name without a dot ("*.*" matches every name);
// an empty pattern matches every name.
bool MatchesPattern(const std::string &pattern, const std::string &name);

// The name as the dialog shows it: CP437, "?" for a character CP437 lacks.
std::string DisplayName(const std::string &name);
// The end of text that fits into width pixels in the interface's font, "..." in
// front when cut ("" when not even that fits).
std::string FitTail(const std::string &text, int16_t width);

// One line of the directory tree: Level 1 is "/", 2 a directory in "/", and so on.
// Name holds the real bytes.
struct DirEntry {
  int16_t Level;
  std::string Name;
};

class NDirTree : public NView {
public:
  // dir stays the caller's; the tree shows it and changes it on a click. A directory
  // of its branch that cannot be read gives "I/O Error" and the nearest readable
  // directory above it is shown instead.
  NDirTree(const NRect &bounds, std::string &dir, uint16_t notifyCode);
  void Draw() override;
  // A left press on a line shows that directory (the owner is told with evNotify and
  // NotifyCode); the scroll bar moves the lines.
  void HandleEvent(uint16_t kind, uint16_t data) override;
  void SetBounds(int16_t dx, int16_t dy, int16_t dw, int16_t dh) override;
  // With the keyboard's focus, Up and Down show the directory of the line above or
  // below the shown one, as a click on it does.
  uint8_t TabStop() const override;
  bool KeyAction(uint16_t key) override;
  void DrawFocusMark() override;
  // The line of the shown directory, -1 when there is none.
  int32_t ShownLine() const;

  // Shows path (absolute, no trailing "/" unless it is "/"); one that cannot be read
  // gives "I/O Error" and leaves the directory as it was.
  void ChangeDir(const std::string &path);
  // Rebuilds the lines from the directory; report = false gives no message for a
  // fall-back (the caller has told the user already).
  void BuildTree(bool report = true);
  // The path of line i, built from the names of its ancestors.
  std::string LinePath(size_t i) const;

  uint16_t NotifyCode;
  std::vector<DirEntry> DirEntries;
  int16_t TopLine = 0;
  NScrollBar *TreeScrollBar;
  uint8_t TextColour = 0;
  int16_t VisibleLines;
  int16_t CurrentDepth = 0;
  std::string &DirVar;
};

class NFileDialog : public NWindow {
public:
  // Fills the screen; dir (absolute) stays the caller's and follows the tree.
  NFileDialog(std::string &dir, const std::string &title);
  ~NFileDialog() override;
  // Backspace while the name line is empty shows the parent directory.
  void HandleEvent(uint16_t kind, uint16_t data) override;

  // Lists the files of DirVar that match FilterText (its part before the first ";").
  void FillFileList();
  // The file's full path for FileName: the real name of the listed file it names, or
  // the typed name in the file system's encoding; "" for an empty name.
  std::string ChosenPath() const;

  NInputLine *NameLine;
  NListBox *FileListBox;
  NLabel *DirLabel;
  NDirTree *DirTree;
  NComboBox *FilterBox;
  std::unique_ptr<NCollection> FileList; // shown names of the matching files, sorted
  std::vector<std::string> FileNames;    // their real names, in the same order
  int16_t ChosenIndex = -1;              // the list entry last copied into FileName
  std::string FileName;                  // CP437, as shown and typed
  std::string FilterText;
  std::string &DirVar;
  bool NameWasEmpty = true; // FileName before the key now handled

private:
  void ShowDir();
};

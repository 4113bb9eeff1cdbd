#include "gui/filedialog.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/graphics.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/keyboard.h"
#include "gui/listbox.h"
#include "gui/msgbox.h"
#include "gui/scrollbar.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "support/catalogue.h"
#include "support/collection.h"
#include "support/mouse.h"
#include "support/utils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::unique_ptr<NCollection> FileFilters;

void InitFileDialog() {
  FileFilters = std::make_unique<NCollection>(FileFilterCapacity);
}

namespace {

constexpr int16_t TreeLineHeight = 10;
// Notification code of the tree's scroll bar.
constexpr uint16_t TreeScrolled = 1;
const char *const IoErrorText = TrLater("I/O Error");

// --- names and patterns ---

// Upper case of a CP437 character, the accented letters included.
uint8_t FoldCase(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 'A');
  static constexpr uint8_t pairs[][2] = {{129, 154}, {130, 144}, {132, 142}, {134, 143},
                                         {135, 128}, {145, 146}, {148, 153}, {164, 165}};
  for (const auto &p : pairs)
    if (c == p[0]) return p[1];
  return c;
}

bool SameChar(char a, char b) {
  return FoldCase(uint8_t(a)) == FoldCase(uint8_t(b));
}

// "*" and "?" wildcards over the whole name, with backtracking to the last "*".
bool Glob(const std::string &pattern, const std::string &name) {
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameChar(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Orders names as a user reads them: letters without regard to case, then by bytes.
bool NameBefore(const std::string &a, const std::string &b) {
  const std::string da = DisplayName(a), db = DisplayName(b);
  auto folded = [](const std::string &s) {
    std::string f = s;
    for (char &c : f) c = char(FoldCase(uint8_t(c)));
    return f;
  };
  const std::string fa = folded(da), fb = folded(db);
  return fa != fb ? fa < fb : a < b;
}

// --- directories ---

// The entries of an absolute directory in one pass: visible subdirectories and
// visible regular files (links count as what they point to). False when the
// directory cannot be read at all.
bool ReadDir(const std::string &path, std::vector<std::string> *dirs,
             std::vector<std::string> *files) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    if (dirs && it->is_directory(typeError)) dirs->push_back(name);
    if (files && it->is_regular_file(typeError)) files->push_back(name);
  }
  // An entry that failed to read ends the listing with what was read so far.
  return true;
}

bool Readable(const std::string &path) {
  std::error_code ec;
  std::filesystem::directory_iterator it(path, ec);
  return !ec;
}

// dir as an absolute path without a trailing "/" (except "/" itself); "" or a
// relative path is taken from the current directory.
std::string AbsoluteDir(const std::string &dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = dir;
  if (p.is_relative()) {
    fs::path cwd = fs::current_path(ec);
    p = ec ? fs::path("/") / p : cwd / p;
  }
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "/" : s;
}

// A path as the dialog shows it, each name converted on its own.
std::string DisplayPath(const std::string &path) {
  std::string shown;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    shown += DisplayName(path.substr(start, slash - start));
    if (slash == std::string::npos) return shown;
    shown += '/';
    start = slash + 1;
  }
}

void IoErrorMessage() {
  MessageBox(0, Tr(IoErrorText), nullptr, ButtonsOK);
}

} // namespace

std::string FitTail(const std::string &text, int16_t width) {
  const uint16_t font = UiFont();
  if (TextWidth(text, font) <= width) return text;
  // The tail narrows as the cut moves on: the first cut that fits, found by halving
  // (a name can be thousands of characters long).
  const auto fits = [&](size_t cut) { return TextWidth("..." + text.substr(cut), font) <= width; };
  size_t low = 1, high = text.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (fits(mid))
      high = mid;
    else
      low = mid + 1;
  }
  return low < text.size() && fits(low) ? "..." + text.substr(low) : "";
}

bool MatchesPattern(const std::string &pattern, const std::string &name) {
  std::string p = pattern;
  while (!p.empty() && p.back() == ' ') p.pop_back();
  if (p.empty()) return true;
  if (Glob(p, name)) return true;
  // As under DOS, "NAME.*" also stands for NAME without any extension.
  return p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 &&
         Glob(p.substr(0, p.size() - 2), name);
}

std::string DisplayName(const std::string &name) {
  return ExternalToCp437(name, '?');
}

// --- NDirTree ---

NDirTree::NDirTree(const NRect &bounds, std::string &dir, uint16_t notifyCode)
    : NView(bounds), NotifyCode(notifyCode),
      VisibleLines(int16_t((bounds.Height() + 8) / TreeLineHeight)), DirVar(dir) {
  TreeScrollBar =
      new NScrollBar(int16_t(Bounds.Width() - 16), 0, Bounds.Height(), 0, true, TreeScrolled);
  Insert(TreeScrollBar);
  BuildTree();
}

void NDirTree::SetBounds(int16_t dx, int16_t dy, int16_t dw, int16_t dh) {
  NView::SetBounds(dx, dy, dw, dh);
  VisibleLines = int16_t((Bounds.Height() + 8) / TreeLineHeight);
}

void NDirTree::ChangeDir(const std::string &path) {
  const bool ok = Readable(path);
  if (ok)
    DirVar = path;
  else
    IoErrorMessage();
  BuildTree(ok);
}

void NDirTree::BuildTree(bool report) {
  const std::string dir = AbsoluteDir(DirVar);
  const int16_t depth = PathDepth(dir);
  // The shown directory must be readable (its files are listed): otherwise the
  // nearest readable one above it is shown.
  int16_t shown = depth;
  while (shown > 1 && !Readable(PathPrefix(dir, shown))) --shown;
  if (shown < depth && report) IoErrorMessage();
  DirVar = PathPrefix(dir, shown);

  // subdirs[k]: the subdirectories of the branch's directory of level k + 1. A
  // directory above the shown one may be unreadable or hidden and still lead to
  // it, so the branch's own next directory is always among them.
  std::vector<std::vector<std::string>> subdirs(static_cast<size_t>(shown));
  for (int16_t k = 1; k <= shown; ++k) {
    std::vector<std::string> &names = subdirs[size_t(k - 1)];
    ReadDir(PathPrefix(DirVar, k), &names, nullptr);
    if (k < shown) {
      const std::string next = PathLevelName(DirVar, int16_t(k + 1));
      if (std::find(names.begin(), names.end(), next) == names.end()) names.push_back(next);
    }
    std::sort(names.begin(), names.end(), NameBefore);
  }

  CurrentDepth = shown;
  DirEntries.clear();
  DirEntries.push_back({1, "/"});
  int32_t top = -1;
  // The subdirectories of the branch's directory of level k, each followed by its
  // own when it lies on the branch.
  auto append = [&](auto &self, int16_t k) -> void {
    const std::string next = k < shown ? PathLevelName(DirVar, int16_t(k + 1)) : "";
    for (const std::string &name : subdirs[size_t(k - 1)]) {
      DirEntries.push_back({int16_t(k + 1), name});
      if (k < shown && name == next) {
        if (k + 1 == shown)
          top = std::max<int32_t>(0, int32_t(DirEntries.size()) - VisibleLines / 2);
        self(self, int16_t(k + 1));
      }
    }
  };
  append(append, 1);

  const int32_t last = int32_t(DirEntries.size()) - 1;
  TreeScrollBar->SetMax(int16_t(std::min<int32_t>(last, INT16_MAX)));
  if (top >= 0) {
    TopLine = int16_t(std::min<int32_t>(top, TreeScrollBar->Max));
    TreeScrollBar->Position = TopLine;
  }
  TopLine = std::min(TopLine, TreeScrollBar->Max);
  State |= sfRedraw;
}

std::string NDirTree::LinePath(size_t i) const {
  std::vector<const std::string *> names{&DirEntries[i].Name};
  int16_t level = DirEntries[i].Level;
  for (size_t j = i; j-- > 0 && level > 1;) {
    if (DirEntries[j].Level < level) {
      names.push_back(&DirEntries[j].Name);
      level = DirEntries[j].Level;
    }
  }
  // names ends with the root line "/".
  std::string path = "/";
  for (size_t k = names.size() - 1; k-- > 0;) {
    path += *names[k];
    if (k > 0) path += '/';
  }
  return path;
}

void NDirTree::Draw() {
  const int16_t w = Bounds.Width(), h = Bounds.Height();
  const uint16_t font = UiFont();
  DrawRect(0, 0, int16_t(w - 1), int16_t(h - 1), SolidLine, TextColour);
  FillRect(1, 1, int16_t(w - 17), int16_t(h - 2), SolidFill, Colour);
  const int32_t count = int32_t(DirEntries.size());
  const int32_t lastShown = std::min<int32_t>(count - 1, int32_t(TopLine) + VisibleLines - 1);
  const std::string current = PathLastName(DirVar);
  int16_t deepest = 0;
  for (int32_t i = TopLine; i <= lastShown; ++i) {
    const DirEntry &e = DirEntries[size_t(i)];
    const int16_t x = int16_t(e.Level * 10 - 4), y = int16_t((i - TopLine) * TreeLineHeight + 2);
    DrawText(x, y, "-" + DisplayName(e.Name), font, TextColour);
    if (e.Level == CurrentDepth && e.Name == current) DrawText(x, y, ">", font, TextColour);
    deepest = std::max(deepest, e.Level);
  }
  // A vertical line joins the first and the last line of each level; lines far
  // outside the view are cut to just beyond its edges.
  for (int16_t level = 1; level <= deepest; ++level) {
    int32_t a = -1, b = -1;
    for (int32_t i = 0; i < count; ++i)
      if (DirEntries[size_t(i)].Level == level) {
        if (a < 0) a = i;
        b = i;
      }
    if (a < 0) continue;
    auto row = [&](int32_t y) { return int16_t(std::clamp<int32_t>(y, -1, h)); };
    DrawVLine(int16_t(level * 10 - 5), row((a - TopLine) * TreeLineHeight),
              row((b - TopLine) * TreeLineHeight + 5), SolidLine, TextColour);
  }
}

int32_t NDirTree::ShownLine() const {
  const std::string current = PathLastName(DirVar);
  for (size_t i = 0; i < DirEntries.size(); ++i)
    if (DirEntries[i].Level == CurrentDepth && DirEntries[i].Name == current) return int32_t(i);
  return -1;
}

uint8_t NDirTree::TabStop() const {
  return tsStop;
}

bool NDirTree::KeyAction(uint16_t key) {
  if (key != kbUp && key != kbDown) return false;
  const int32_t line = ShownLine() + (key == kbUp ? -1 : 1);
  if (ShownLine() < 0 || line < 0 || line >= int32_t(DirEntries.size())) return true;
  ChangeDir(LinePath(size_t(line)));
  // The shown directory's line stays in view.
  const int32_t shown = ShownLine();
  if (shown >= 0 && shown < TopLine) TopLine = int16_t(shown);
  if (shown >= TopLine + VisibleLines - 1) TopLine = int16_t(shown - VisibleLines + 2);
  TreeScrollBar->Position = TopLine;
  State |= sfRedraw;
  if (Owner) Owner->HandleEvent(evNotify, NotifyCode);
  return true;
}

void NDirTree::DrawFocusMark() {
  DrawDottedFrame(this, Colour);
}

void NDirTree::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evNotify && data == TreeScrolled) {
    TopLine = TreeScrollBar->Position;
    State |= sfRedraw;
  } else if (kind == evMouse && (data & mbLeftDown) && MouseInView() &&
             !TreeScrollBar->MouseInView()) {
    int32_t line = (MouseY - AbsoluteY() - 2) / TreeLineHeight + TopLine;
    line = std::clamp<int32_t>(line, 0, int32_t(DirEntries.size()) - 1);
    ChangeDir(LinePath(size_t(line)));
    State |= sfRedraw;
    if (Owner) Owner->HandleEvent(evNotify, NotifyCode);
  } else {
    NView::HandleEvent(kind, data);
  }
}

// --- NFileDialog ---

namespace {
// Notification codes of the dialog's controls; the dialog does nothing on the name line's.
constexpr uint16_t NameLineCode = 0, FileListCode = 1, DirTreeCode = 2, FilterCode = 4;
} // namespace

NFileDialog::NFileDialog(std::string &dir, const std::string &title)
    : NWindow(MakeRect(0, 0, int16_t(ScreenWidth - 1), int16_t(ScreenHeight - 1)), title),
      DirVar(dir) {
  const int16_t w = Bounds.Width(), h = Bounds.Height();
  MinWidth = w;
  MinHeight = 120;
  if (FileFilters && FileFilters->Count() > 0) FilterText = FileFilters->StringAt(0);

  NameLine = new NInputLine(MakeRect(5, 25, 135, 39), 255, &FileName, true, NameLineCode);
  NameLine->EnterPressesDefault = true; // the name typed: "OK"
  Insert(NameLine);
  FileListBox = new NListBox(MakeRect(5, 40, 135, int16_t(h - 30)), nullptr, FileListCode);
  FileListBox->GrowMode = gmStretchX | gmStretchY | gmFollowBottom;
  Insert(FileListBox);
  DirLabel = new NLabel(140, 25, "", UiFont());
  DirLabel->Bounds.X2 = int16_t(w - 5);
  DirLabel->GrowMode = gmStretchX | gmStretchY | gmFollowRight;
  Insert(DirLabel);
  DirTree = new NDirTree(MakeRect(140, 40, int16_t(w - 5), int16_t(h - 30)), DirVar, DirTreeCode);
  DirTree->GrowMode = gmStretchX | gmStretchY | gmFollowRight | gmFollowBottom;
  Insert(DirTree);
  FilterBox =
      new NComboBox(MakeRect(5, int16_t(h - 25), IMin(300, int16_t(w - 190)), int16_t(h - 10)),
                    &FilterText, FileFilters.get(), FilterCode);
  FilterBox->GrowMode = gmStretchX | gmFollowRight | gmFollowBottom;
  Insert(FilterBox);
  auto *ok = new NButton(int16_t(w - 180), int16_t(h - 25), Tr("OK"), cmFileOK);
  auto *cancel = new NButton(int16_t(w - 90), int16_t(h - 25), Tr("Abbruch"), voClose);
  ok->GrowMode = cancel->GrowMode = gmFollowRight | gmFollowBottom;
  Insert(ok);
  Insert(cancel);
  DefaultButton = ok;
  CancelButton = cancel;
  // The name line keeps the keys.
  NameLine->Focus();
  ShowDir();
  FillFileList();
}

NFileDialog::~NFileDialog() {
  // The list box goes with the children; it must not outlive its collection unseen.
  FileListBox->SetItems(nullptr);
}

void NFileDialog::ShowDir() {
  DirLabel->Text = FitTail(DisplayPath(DirVar), DirLabel->Bounds.Width());
  DirLabel->State |= sfRedraw;
}

void NFileDialog::FillFileList() {
  if (size_t semi = FilterText.find(';'); semi != std::string::npos) {
    FilterText.erase(semi);
    FilterBox->InputLine->CursorPos = 0;
    FilterBox->InputLine->State |= sfRedraw;
  }
  std::vector<std::string> files;
  if (!ReadDir(DirVar, nullptr, &files)) {
    // The directory went away while the dialog showed it.
    IoErrorMessage();
    DirTree->BuildTree(false);
    ShowDir();
    files.clear();
    ReadDir(DirVar, nullptr, &files);
  }
  std::erase_if(files,
                [&](const std::string &f) { return !MatchesPattern(FilterText, DisplayName(f)); });
  std::sort(files.begin(), files.end(), NameBefore);
  if (files.size() > size_t(NCollection::MaxCapacity)) files.resize(NCollection::MaxCapacity);

  auto list = std::make_unique<NCollection>(std::max<int>(1, int(files.size())));
  for (const std::string &f : files) list->AddString(DisplayName(f));
  FileListBox->TopIndex = 0;
  FileListBox->Selected = -1;
  FileListBox->SetItems(list.get());
  FileList = std::move(list);
  FileNames = std::move(files);
  ChosenIndex = -1;
}

std::string NFileDialog::ChosenPath() const {
  if (FileName.empty()) return "";
  std::string real;
  if (ChosenIndex >= 0 && ChosenIndex < FileList->Count() &&
      FileList->StringAt(ChosenIndex) == FileName) {
    real = FileNames[size_t(ChosenIndex)];
  } else if (int i = FileList->IndexOfString(FileName); i >= 0) {
    real = FileNames[size_t(i)];
  } else {
    real = Cp437ToUtf8(FileName);
  }
  if (real[0] == '/') return real; // a full path typed in
  return DirVar + (DirVar == "/" ? "" : "/") + real;
}

void NFileDialog::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evCommand && data == cmFileOK) {
    EndModal(cmFileOK);
  } else if (kind == evNotify) {
    if (data == FileListCode && FileListBox->Selected >= 0) {
      ChosenIndex = FileListBox->Selected;
      FileName = FileList->StringAt(ChosenIndex);
      NameLine->CursorPos = FileName.size();
      NameLine->State |= sfRedraw;
      NameWasEmpty = FileName.empty();
    } else if (data == DirTreeCode) {
      FillFileList();
      ShowDir();
    } else if (data == FilterCode) {
      FillFileList();
    }
  } else if (kind == evKey && data == kbBackspace && NameWasEmpty) {
    if (DirVar != "/") {
      DirTree->ChangeDir(PathPrefix(DirVar, int16_t(PathDepth(DirVar) - 1)));
      DirTree->State |= sfRedraw;
      HandleEvent(evNotify, DirTreeCode);
    }
  } else {
    NWindow::HandleEvent(kind, data);
  }
  if (kind == evKey) NameWasEmpty = FileName.empty();
}

void RunFileDialog(std::string &result, std::string &dir, const std::string &title) {
  dir = AbsoluteDir(dir);
  auto dialog = std::make_unique<NFileDialog>(dir, title);
  result = ExecuteOnSavedScreen(*dialog) == cmFileOK ? dialog->ChosenPath() : "";
}

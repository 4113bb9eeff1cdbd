#include "training/texttraining.h"

#include "engine/keyer.h"
#include "engine/morse.h"
#include "engine/settings.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/filedialog.h"
#include "gui/inputline.h"
#include "gui/msgbox.h"
#include "gui/numberfield.h"
#include "gui/toolkit.h"
#include "material/qso.h"
#include "platform/platform.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "support/utils.h"
#include "training/materialchoice.h"
#include "training/training.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;

namespace {

constexpr int16_t WindowWidth = 260, WindowHeight = 190;
// Notification codes: the window's own controls, then the panel's.
constexpr uint16_t NameEdited = 1, WholeChosen = 2, SectionsChosen = 3;
constexpr uint16_t AllOnce = 1, CountChosen = 2, CountEdited = 4;
constexpr uint16_t ReturnToggled = 6, SemicolonToggled = 7, SpaceToggled = 8;
constexpr uint16_t MaterialChosen = 9, OversEdited = 10;

void ShowFileMessage(const std::string &text) {
  MessageBox(0, text, GuiImages[InfoImage], ButtonsOK);
}

// The file a name stands for: the name's bytes as they are, or else the file its
// CP437 form names in UTF-8 (a name typed with umlauts). Empty when neither exists.
fs::path FindFile(const std::string &name) {
  // The error code keeps the file queries from throwing. symlink_status looks at a link itself, so
  // a dangling link counts as found and is refused later as unreadable.
  std::error_code ec;
  for (const std::string &candidate : {name, Cp437ToUtf8(name)})
    if (!candidate.empty() && fs::exists(fs::symlink_status(candidate, ec)))
      return fs::path(candidate);
  return {};
}

// The whole file, when it is a regular file that can be read and holds at most
// MaxTextFileBytes: read in one piece of the size it has; one that holds more than
// it says (a file of the system's, or one growing meanwhile) is read on, no further
// than one byte past the bound.
NTextRead ReadRegularFile(const fs::path &path, std::string &bytes) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return NTextRead::Unreadable;
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return NTextRead::Unreadable;
  if (size > MaxTextFileBytes) return NTextRead::TooLarge;
  std::ifstream in(path, std::ios::binary);
  if (!in) return NTextRead::Unreadable;
  size_t got = 0;
  bytes.resize(size_t(size) + 1);
  for (;;) {
    in.read(bytes.data() + got, std::streamsize(bytes.size() - got));
    got += size_t(in.gcount());
    if (got < bytes.size() || got > MaxTextFileBytes) break;
    bytes.resize(std::min<size_t>(MaxTextFileBytes + 1, 2 * bytes.size()));
  }
  if (in.bad()) return NTextRead::Unreadable;
  bytes.resize(got);
  return got > MaxTextFileBytes ? NTextRead::TooLarge : NTextRead::Read;
}

// Which characters a section keeps: those that can be sounded.
std::array<bool, 256> SoundableChars() {
  std::array<bool, 256> kept{};
  for (int c = 0; c < 256; ++c) {
    const uint8_t n = NormalizeChar(uint8_t(c));
    kept[size_t(c)] = n != 0 && n != 255;
  }
  return kept;
}

} // namespace

std::string TextFileContents(std::string text) {
  ExternalToCp437InPlace(text);
  // In place: whether a line feed follows a carriage return is judged by the
  // character as it was.
  char before = '\0';
  for (char &c : text) {
    const char was = c;
    if (c == '\n' && before != '\r') c = '\r';
    before = was;
  }
  return text;
}

NTextRead ReadTextFile(const std::string &name, std::string &text) {
  const fs::path path = FindFile(name);
  if (path.empty()) return NTextRead::Missing;
  std::string bytes;
  const NTextRead read = ReadRegularFile(path, bytes);
  if (read == NTextRead::Read) text = TextFileContents(std::move(bytes));
  return read;
}

NSections CutSections(std::string text, bool ret, bool semicolon, bool space) {
  static const std::array<bool, 256> kept = SoundableChars();
  enum : uint8_t { Dropped, Kept, Ends, EndsBegun };
  std::array<uint8_t, 256> kind;
  for (size_t c = 0; c < kind.size(); ++c) kind[c] = kept[c] ? Kept : Dropped;
  // At most one section per separator and one after the last: room reserved for
  // them is only taken up as far as they come.
  size_t most = 1;
  for (auto [on, separator, ends] : {std::tuple{ret, '\r', Ends}, std::tuple{semicolon, ';', Ends},
                                     std::tuple{space, ' ', EndsBegun}})
    if (on) {
      kind[uint8_t(separator)] = ends;
      most += size_t(std::count(text.begin(), text.end(), separator));
    }
  NSections sections;
  std::vector<uint32_t> &starts = sections.Starts;
  starts.reserve(most);
  // The sections are written over the text as it is read: each takes no more room
  // than it had, its separator turned into the NUL that ends it.
  char *const chars = text.data();
  size_t length = 0, sectionStart = 0;
  for (const char ch : text) {
    const uint8_t k = kind[uint8_t(ch)];
    if (k == Kept || (k == EndsBegun && length == sectionStart)) {
      chars[length++] = ch;
    } else if (k != Dropped) {
      chars[length++] = '\0';
      starts.push_back(uint32_t(sectionStart));
      sectionStart = length;
    }
  }
  if (length != sectionStart) {
    // The rest's NUL: in the room a dropped character left, or one more.
    text.resize(length);
    text.push_back('\0');
    starts.push_back(uint32_t(sectionStart));
  } else {
    text.resize(length);
  }
  sections.Chars = std::move(text);
  return sections;
}

namespace {

// How many steps ahead the place a step reads is asked from memory: millions of
// sections lie far beyond the caches, and each step reads one at random.
constexpr size_t FetchAhead = 64;

// Every order equally likely: Fisher and Yates from the back, each step swapping
// the last place not yet settled with a random one before it. Each draw is made
// FetchAhead steps early (in the same sequence) so that its place is fetched while
// the steps in between are done.
void Shuffle(std::vector<uint32_t> &v) {
  const size_t n = v.size(), steps = n > 1 ? n - 1 : 0;
  std::array<uint32_t, FetchAhead> drawn;
  auto draw = [&](size_t step) {
    const auto place = uint32_t(RandomBelow(int32_t(n - step)));
    __builtin_prefetch(&v[place], 1);
    drawn[step % FetchAhead] = place;
  };
  for (size_t step = 0; step < std::min(steps, FetchAhead); ++step) draw(step);
  for (size_t step = 0; step < steps; ++step) {
    const uint32_t place = drawn[step % FetchAhead];
    if (step + FetchAhead < steps) draw(step + FetchAhead);
    std::swap(v[n - 1 - step], v[place]);
  }
}

} // namespace

NSectionRun::NSectionRun(NSections sections, int picks) : Sections(std::move(sections)) {
  std::vector<uint32_t> &starts = Sections.Starts;
  const size_t n = starts.size();
  size_t length = 0;
  if (picks == 0) {
    Shuffle(starts);
    length = Sections.Chars.size(); // each section's NUL becomes its blank
  } else if (n > 0) {
    // Independent picks: a section may come several times.
    std::vector<uint32_t> picked;
    for (; picks > 0; --picks) {
      const uint32_t start = starts[size_t(RandomBelow(int32_t(n)))];
      const size_t size = std::strlen(Sections.Chars.data() + start) + 1;
      if (length + size > MaxTextFileBytes) break;
      length += size;
      picked.push_back(start);
    }
    starts = std::move(picked);
  }
  Sent.assign(length, '\0');
}

void NSectionRun::Reach(size_t size) {
  const std::vector<uint32_t> &starts = Sections.Starts;
  const char *chars = Sections.Chars.data();
  char *out = Sent.data();
  for (; Filled < size && Next < starts.size(); ++Next) {
    if (Next + FetchAhead < starts.size()) __builtin_prefetch(chars + starts[Next + FetchAhead]);
    for (const char *c = chars + starts[Next]; *c != '\0'; ++c) out[Filled++] = *c;
    out[Filled++] = ' ';
  }
}

std::string NSectionRun::Finish() {
  Reach(Sent.size());
  Sections = {};
  return std::move(Sent);
}

std::string SectionRunText(NSections sections, int picks) {
  return NSectionRun(std::move(sections), picks).Finish();
}

NTextTraining::NTextTraining(bool materialChoice)
    : NMorseWindow(RandomPlace(WindowWidth, WindowHeight), Tr("Text üben")) {
  PrepareTiming();
  const uint16_t font = UiFont();
  Insert(new NLabel(5, 23, Tr("Filename:"), font));
  FileLine = new NInputLine(MakeRect(70, 20, 250, 35), 255, &FileName, true, NameEdited);
  Insert(FileLine);
  BrowseButton = new NButton(10, 40, Tr("Durchsuchen..."), cmBrowse);
  Insert(BrowseButton);
  WholeRadio = NewRadioButton(5, 65, Tr("Ganzen Text morsen"), 0, 0, WholeChosen);
  Insert(WholeRadio);
  SectionsRadio = NewRadioButton(5, 80, Tr("Einzelne Abschnitte morsen"), 0, 0, SectionsChosen);
  Insert(SectionsRadio);
  SetRadioIndex(this, tmWhole); // before the panel exists: its notice changes nothing

  OptionsPanel = new NView(MakeRect(15, 95, WindowWidth - 5, 140));
  OptionsPanel->State &= ~sfEnabled;
  OptionsPanel->Insert(new NLabel(0, 0, Tr("Trennzeichen:"), font));
  ReturnBox = NewCheckBox(100, 0, Tr("Return"), 0, 0, ReturnToggled);
  ReturnBox->Marked = true;
  OptionsPanel->Insert(ReturnBox);
  SemicolonBox = NewCheckBox(164, 0, ";", 0, 0, SemicolonToggled);
  OptionsPanel->Insert(SemicolonBox);
  SpaceBox = NewCheckBox(189, 0, Tr("Space"), 0, 0, SpaceToggled);
  OptionsPanel->Insert(SpaceBox);
  OptionsPanel->Insert(new NLabel(0, 15, Tr("Anzahl:"), font));
  OptionsPanel->Insert(NewRadioButton(50, 15, Tr("Alles einmal"), 0, 0, AllOnce));
  OptionsPanel->Insert(NewRadioButton(50, 30, Tr("Anzahl Abschnitte:"), 0, 0, CountChosen));
  SectionCountField =
      new NNumberField(MakeRect(195, 25, 230, 40), 10, 1, 1000, 10, 10, 9, CountEdited);
  SectionCountField->CursorPos = SectionCountField->DigitText.size();
  OptionsPanel->Insert(SectionCountField);
  SetRadioIndex(OptionsPanel, 1);
  Insert(OptionsPanel);

  StartButton = new NButton(10, 155, Tr("Start"), cmStart);
  Insert(StartButton);
  StopButton = new NButton(100, 155, TrIn("sending", "Abbruch"), cmStop);
  StopButton->State &= ~sfEnabled;
  Insert(StopButton);
  DefaultButton = StartButton;
  CancelButton = StopButton; // while a run is on; else Escape closes the window
  if (materialChoice) {
    // Beside the file's controls, in the room the window has (it fills the screen's
    // height already).
    MaterialBox =
        new NMaterialBox(MakeRect(125, 42, 250, 57), {NMaterial::Characters, NMaterial::Qso},
                         TrLater("Textdatei"), MaterialChosen);
    Insert(MaterialBox);
    Insert(new NLabel(150, 68, Tr("Durchgänge:"), font));
    OversField =
        new NNumberField(MakeRect(218, 65, 250, 80), DefaultQsoOvers, MinQsoOvers, MaxQsoOvers,
                         MinQsoOvers, 1, MaxQsoOvers - MinQsoOvers, OversEdited);
    OversField->CursorPos = OversField->DigitText.size();
    Insert(OversField);
    ShowRunning(false);
  }
}

void NTextTraining::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMorseTick) {
    if (Pending) Pending->Reach(size_t(SendText - Pending->Text().data()) + SectionRunAhead);
    SendTextUnit(this);
  } else if (kind == evCommand && data == cmBrowse) {
    Browse();
  } else if (kind == evCommand && data == cmStart) {
    Run();
  } else if (kind == evCommand && data == cmStop) {
    if (Running) StopTextRun(this);
  } else if (kind == evNotify && (data == WholeChosen || data == SectionsChosen)) {
    EnableOptions();
  } else if (kind == evNotify && data == MaterialChosen) {
    ShowRunning(false);
  } else {
    NMorseWindow::HandleEvent(kind, data);
  }
}

void NTextTraining::EnableOptions() {
  // The constructor selects a radio button before it creates the panel, and the notice from that
  // can arrive here.
  if (!OptionsPanel) return;
  const bool sections = RadioIndex(this) == tmSections;
  // Acts only on a real change, which saves a repaint. The masked flag is cast to bool because its
  // bit need not have the value 1.
  if (sections != bool(OptionsPanel->State & sfEnabled)) SetEnabled(OptionsPanel, sections);
}

void NTextTraining::Browse() {
  std::string path;
  RunFileDialog(path, TextFileDir, Tr("Name der Textdatei"));
  if (!path.empty()) {
    // Shown in CP437 when the name converts there and back unchanged, so that it
    // reads right and still opens; otherwise its bytes as they are.
    const std::string shown = Utf8ToCp437(path);
    FileName = IsValidUtf8(path) && Cp437ToUtf8(shown) == path ? shown : path;
    FileLine->CursorPos = 0;
    FileLine->State |= sfRedraw;
  }
  if (Owner) Owner->State |= sfRedraw;
}

bool NTextTraining::LoadTextFile() {
  std::string text;
  switch (ReadTextFile(FileName, text)) {
  case NTextRead::Read: break;
  case NTextRead::Missing:
    ShowFileMessage(Tr("Die Datei %s ist nicht vorhanden!", {FileName}));
    return false;
  case NTextRead::Unreadable:
    ShowFileMessage(Tr("Die Datei %s kann nicht gelesen werden!", {FileName}));
    return false;
  case NTextRead::TooLarge:
    ShowFileMessage(Tr("Die Datei %s ist zu groß!", {FileName}));
    return false;
  }
  LoadedMode = RadioIndex(this) == tmSections ? tmSections : tmWhole;
  if (LoadedMode == tmWhole)
    TextBuf = std::move(text);
  else
    Sections =
        CutSections(std::move(text), ReturnBox->Marked, SemicolonBox->Marked, SpaceBox->Marked);
  return true;
}

void NTextTraining::ShowRunning(bool running) {
  Running = running;
  // Nothing that changes what is sent or how it is recorded works while it sounds;
  // the file's controls work while the file is the material, the overs while a QSO is.
  const bool file = !MaterialBox || MaterialBox->Chosen() == NMaterial::Characters;
  for (NView *v : {static_cast<NView *>(FileLine), static_cast<NView *>(BrowseButton),
                   static_cast<NView *>(WholeRadio), static_cast<NView *>(SectionsRadio)})
    SetEnabled(v, !running && file);
  SetEnabled(StartButton, !running);
  SetEnabled(OptionsPanel, !running && file && RadioIndex(this) == tmSections);
  SetEnabled(StopButton, running);
  if (MaterialBox) {
    SetEnabled(MaterialBox, !running);
    SetEnabled(OversField, !running && !file);
  }
}

void NTextTraining::Run() {
  if (Running) return;
  TextBuf.clear();
  const NMaterial material = MaterialBox ? MaterialBox->Chosen() : NMaterial::Characters;
  if (material != NMaterial::Characters) {
    RunMaterial(material);
    return;
  }
  if (!LoadTextFile()) return;
  if (LoadedMode == tmSections) {
    Pending.emplace(std::move(Sections),
                    RadioIndex(OptionsPanel) == AllOnce ? 0 : SectionCountField->Value());
    Sections = {};
    Pending->Reach(SectionRunAhead);
  }
  PrepareTiming();
  ShowRunning(true);
  SetSendText(Pending ? Pending->Text().c_str() : TextBuf.c_str());
  Execute();
  ShowRunning(false);
  if (Pending) {
    TextBuf = Pending->Finish();
    Pending.reset();
  }
  // Also after "Abbruch": the test holds what was sent so far of the mode loaded.
  RecordTextRun(this, static_cast<uint8_t>(PlainTextKind + LoadedMode), TextBuf);
}

void NTextTraining::RunMaterial(NMaterial material) {
  TextBuf = MakeMaterial(material, OversField->Value());
  PrepareTiming();
  ShowRunning(true);
  SetSendText(TextBuf.c_str());
  Execute();
  ShowRunning(false);
  const uint32_t before = LastTestId;
  RecordTextRun(this, MaterialTestKind(material), TextBuf);
  if (LastTestId != before) NoteTestMaterial(LastTestId, material);
}

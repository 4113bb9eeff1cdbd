/*
 * Lets the learner choose an exercise and a key, runs the exercise and hands its result on.
 * Outside a run, a control's report makes HandleEvent copy the controls into Settings, save them
 * and set anew which controls are enabled. Start does a whole run in one call: it makes the text,
 * starts watching the key, stays in the modal loop of Execute until the run ends, undoes the
 * watching and lets Finish score and store the run. Commands arriving meanwhile are handled inside
 * that loop, so Running guards whatever must not happen during a run.
 */
#include "sending/sendwindow.h"

#include "engine/keyer.h"
#include "engine/settings.h"
#include "engine/wpm.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/filedialog.h"
#include "gui/inputline.h"
#include "gui/listbox.h"
#include "gui/msgbox.h"
#include "gui/numberfield.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "sending/exercises.h"
#include "sending/resultspage.h"
#include "sending/score.h"
#include "sending/sendreport.h"
#include "stats/sidefile.h"
#include "support/catalogue.h"
#include "support/collection.h"
#include "support/utils.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <initializer_list>

namespace {
constexpr int16_t WindowWidth = 320, WindowHeight = 198;
constexpr int16_t Left = 6, FieldLeft = 62, FieldRight = 196, RightLabel = 204, NumberLeft = 266;
constexpr int16_t TextTop = 110, AreaLines = 3;
constexpr uint16_t cmSendStart = 0x2201, cmSendStop = 0x2202, cmFirstKey = 0x2203,
                   cmSecondKey = 0x2204, cmSendDone = 0x2205, cmPortFailed = 0x2206;
constexpr uint16_t ExerciseChosen = 1, KeyingChosen = 2, InputChosen = 3, CountEdited = 4,
                   WpmEdited = 5, DeviceEdited = 6, SidetoneTicked = 7, SwapTicked = 8;
constexpr uint16_t HidEscape = 41;
constexpr uint16_t CancelOnly = 2; // the message box's buttons: "Abbrechen"
constexpr int16_t KeyButtonWidth = 84;
// A text file is read up to this size; a stretch of its words is sent.
constexpr size_t MaxSendFileBytes = size_t{1} << 20;
// A file's or a port's name in a message: its end, as much as about three lines of the
// box hold (a name kept in a damaged side file can be thousands of characters long).
constexpr int16_t ShownNameWidth = 540;

const char *const InputNames[] = {TrLater("Tastatur"), TrLater("Maus"),
                                  TrLater("Serielle Schnittstelle")};

// Every keying but the straight key counts here, the bug included: these use the keyer's speed
// field and the box for swapped paddles.
bool Paddles(NSendKeying keying) {
  return keying != NSendKeying::Straight;
}

std::string ShownName(const std::string &path) {
  return FitTail(Utf8ToCp437(path, '?'), ShownNameWidth);
}

// Leaves the view alone when nothing changes, so that ShowRunning can go over all controls after
// each choice without redrawing them all.
void Enable(NView *v, bool enabled) {
  if (bool(v->State & sfEnabled) == enabled) return;
  v->State = enabled ? (v->State | sfEnabled) : (v->State & ~sfEnabled);
  v->State |= sfRedraw;
}

// The microseconds of a dot at wpm words per minute ("paris" in 50 units).
int64_t UnitOfWpm(int wpm) {
  // At 20 wpm this is 60,000,000 / (50 * 20) = 60,000 microseconds. wpm must not be 0; the limits
  // of the settings see to that.
  return 60'000'000 / (int64_t{ParisUnits} * wpm);
}
} // namespace

NChoiceItems::NChoiceItems(std::initializer_list<const char *> names)
    : Names(static_cast<int>(names.size())) {
  for (const char *n : names) Names.AddString(Tr(n));
  Shown = Names.StringAt(0);
}

// The combo box is given the addresses of Shown and Names. They therefore sit in a base class of
// their own, which has to be constructed before NComboBox.
NChoiceBox::NChoiceBox(const NRect &bounds, std::initializer_list<const char *> names,
                       uint16_t command)
    : NChoiceItems(names), NComboBox(bounds, &Shown, &Names, command) {}

// The choice is found again by its text, so the names in one box must differ once translated: of
// two equal ones the first is reported. A text that matches none counts as entry 0.
int NChoiceBox::Chosen() const {
  for (int i = 0; i < Names.Count(); ++i)
    if (Names.StringAt(i) == Shown) return i;
  return 0;
}

// An index past the end falls back to the first entry.
void NChoiceBox::Choose(int i) {
  Shown = Names.StringAt(i < Names.Count() ? i : 0);
  State |= sfRedraw;
}

void NSendTextArea::Draw() {
  FillRect(0, 0, int16_t(Bounds.Width() - 1), int16_t(Bounds.Height() - 1), 0xFFFF, Colour);
  // The sent text starts below the room for all three shown lines, even if fewer are filled, so it
  // does not move from run to run.
  const int16_t width = Bounds.Width(), gap = AreaLines * TextLineHeight + 4;
  const std::vector<std::string> shown = TextLines(Shown, width, UiFont());
  for (size_t i = 0; i < shown.size() && i < size_t(AreaLines); ++i)
    DrawText(0, int16_t(i * TextLineHeight), shown[i], UiFont(), 0);
  const std::vector<std::string> sent = TextLines(Decoded, width, UiFont());
  const size_t first = sent.size() > size_t(AreaLines) ? sent.size() - AreaLines : 0;
  for (size_t i = first; i < sent.size(); ++i)
    DrawText(0, int16_t(gap + (i - first) * TextLineHeight), sent[i], UiFont(), 1);
}

NKeyLearnBox::NKeyLearnBox(int contact)
    : NMessageBox(0, Tr("Taste"),
                  Tr("Drücken Sie die Taste für Kontakt %s.", {std::to_string(contact + 1)}),
                  nullptr, CancelOnly) {}

// Runs its own modal loop because it needs the raw HID usage of a key, which also exists for keys
// that type nothing, such as Ctrl or Shift. The usage is left in Key; the caller must check the
// returned command before using it.
uint16_t NKeyLearnBox::Execute() {
  NModalScope scope(this);
  if (!scope.Entered) return 0;
  BeginModal();
  Platform->TakePressedKey(); // one pressed before the box opened
  while (ModalRunning()) {
    const uint16_t hid = Platform->TakePressedKey();
    // Escape cannot be learnt: it is passed over here and left to the ordinary input below, as the
    // key that cancels.
    if (hid && hid != HidEscape) {
      Key = hid;
      // What the key types is not for the window below (Enter would start a run).
      while (Platform->PollKey() != 0) {
      }
      EndModal(FirstButtonCommand);
      break;
    }
    FinishPass(DeliverInput());
  }
  return EndCommand;
}

// Breaks a text into lines that fit the width, without the blanks at their ends. An empty text
// gives no lines at all, not one empty line. MakeText and the text area both break lines here,
// with the same width and font, so what MakeText keeps is what the area can show.
std::vector<std::string> TextLines(const std::string &text, int16_t width, uint16_t font) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  const char *p = text.c_str();
  do {
    const char *end = FindLineEnd(p, width, font);
    lines.emplace_back(p, end);
    while (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
    // The loop also stops when only the terminator is left, so a break at the very end adds no
    // empty line.
    p = end;
  } while (NextLine(p) && *p);
  return lines;
}

NKeyField::NKeyField(const NRect &bounds) : NView(bounds) {}

// Down is set from the run's key state, not from the mouse, so with a keyer the field lights up
// for each dot and dash rather than for as long as a button is held.
void NKeyField::Draw() {
  const int16_t w = int16_t(Bounds.Width() - 1), h = int16_t(Bounds.Height() - 1);
  FillRect(0, 0, w, h, 0xFFFF, Down ? 1 : 15);
  DrawRect(0, 0, w, h, 0xFF, 0);
  const std::string &text = Tr("Maustaste");
  DrawText(int16_t((Bounds.Width() - TextWidth(text, UiFont())) / 2), int16_t(h / 2 - 4), text,
           UiFont(), Down ? 15 : 0);
}

// Loads the settings first, since the number fields and the device line take their values from
// them while being built. The choice boxes, ticks and key captions are filled afterwards by
// ShowChoices.
NSendWindow::NSendWindow()
    : NWindow(
          [] {
            NRect r;
            r.PlaceRandomly(WindowWidth, WindowHeight);
            return r;
          }(),
          Tr("Geben üben")) {
  Settings = LoadSendSettings();
  const uint16_t font = UiFont();
  const auto label = [&](int16_t x, int16_t y, const std::string &text) {
    Insert(new NLabel(x, y, text, font));
  };
  // Three rows of a choice with, at the right, a number or the sidetone's box.
  const auto choice = [&](int16_t y, const std::string &text,
                          std::initializer_list<const char *> names, uint16_t code) {
    label(Left, int16_t(y + 3), text);
    auto *box = new NChoiceBox(MakeRect(FieldLeft, y, FieldRight, int16_t(y + 15)), names, code);
    Insert(box);
    return box;
  };
  const auto number = [&](int16_t y, const std::string &text, int16_t value, int16_t min,
                          int16_t max, int16_t listStart, uint16_t code) {
    label(RightLabel, int16_t(y + 3), text);
    auto *field = new NNumberField(MakeRect(NumberLeft, int16_t(y - 2), 310, int16_t(y + 16)),
                                   value, min, max, listStart, 5, 9, code);
    Insert(field);
    return field;
  };
  const char *const *e = SendExerciseNames, *const *k = SendKeyingNames;
  ExerciseBox = choice(16, Tr("Übung:"), {e[0], e[1], e[2], e[3], e[4], e[5]}, ExerciseChosen);
  CountField =
      number(16, Tr("Anzahl:"), Settings.Count, MinSendCount, MaxSendCount, 5, CountEdited);
  KeyingBox = choice(34, Tr("Tastung:"), {k[0], k[1], k[2], k[3], k[4]}, KeyingChosen);
  WpmField = number(34, Tr("WpM:"), Settings.Wpm, MinSendWpm, MaxSendWpm, 10, WpmEdited);
  InputBox = choice(52, Tr("Eingabe:"), {InputNames[0], InputNames[1], InputNames[2]}, InputChosen);
  SidetoneBox = NewCheckBox(RightLabel, 55, Tr("Mithörton"), 0, 0, SidetoneTicked);
  Insert(SidetoneBox);
  // As wide as the longest key name needs, whichever key they show.
  for (int c = 0; c < 2; ++c) {
    KeyButtons[c] =
        new NButton(int16_t(Left + c * (KeyButtonWidth + 2)), 70, "", c ? cmSecondKey : cmFirstKey);
    // The button is made without a caption, so its width is set by hand: the second one starts at
    // 6 + 86 = 92 and ends at 92 + 84 - 1 = 175.
    KeyButtons[c]->Bounds.X2 = int16_t(KeyButtons[c]->Bounds.X1 + KeyButtonWidth - 1);
    Insert(KeyButtons[c]);
  }
  SwapBox = NewCheckBox(int16_t(Left + 2 * KeyButtonWidth + 8), 75, Tr("Paddel getauscht"), 0, 0,
                        SwapTicked);
  Insert(SwapBox);
  label(Left, 95, Tr("Gerät:"));
  // The line edits a CP437 copy, as the screen font needs, while Settings keeps the path in UTF-8.
  // The input line points at DeviceText, which therefore has to live as long as the line.
  DeviceText = Utf8ToCp437(Settings.SerialDevice, '?');
  DeviceLine =
      new NInputLine(MakeRect(FieldLeft, 92, 310, 107), 255, &DeviceText, true, DeviceEdited);
  Insert(DeviceLine);
  label(Left, TextTop, Tr("Vorgabe:"));
  label(Left, int16_t(TextTop + AreaLines * TextLineHeight + 4), Tr("Gesendet:"));
  TextArea = new NSendTextArea(MakeRect(FieldLeft, TextTop, 313, 173));
  Insert(TextArea);
  StartButton = new NButton(Left, 176, Tr("Starten"), cmSendStart);
  Insert(StartButton);
  StopButton = new NButton(int16_t(Left + 86), 176, TrIn("sending", "Abbruch"), cmSendStop);
  Insert(StopButton);
  KeyField = new NKeyField(MakeRect(182, 176, 313, 195));
  Insert(KeyField);
  DefaultButton = StartButton;
  // ShowRunning reads the boxes to decide what to enable, so they must hold the loaded choices
  // before it is called.
  ShowChoices();
  ShowRunning(false);
  // Set last: until then HandleEvent ignores reports from the controls, which would otherwise save
  // half-built choices over the loaded ones.
  Built = true;
}

// Ends the watches before emptying the queue, because ending them can itself add the release of a
// contact that is still closed.
NSendWindow::~NSendWindow() {
  Platform->WatchContacts({});
  std::string none;
  Platform->WatchSerialKey("", none);
  for (NContactChange c; Platform->TakeContact(c);) {
  }
}

// Count, speed and device are not copied here, since their controls get them in the constructor.
// Whoever changes one of those in Settings later has to update its control as well.
void NSendWindow::ShowChoices() {
  ExerciseBox->Choose(int(Settings.Exercise));
  KeyingBox->Choose(int(Settings.Keying));
  InputBox->Choose(int(Settings.Input));
  SidetoneBox->Marked = Settings.Sidetone;
  SwapBox->Marked = Settings.Swapped;
  for (int c = 0; c < 2; ++c) {
    NButton *b = KeyButtons[c];
    b->Caption = KeyName(Settings.Keys[c]);
    // The caption is replaced directly, so its stored width has to be measured again with it.
    b->CaptionWidth = TextWidth(b->Caption, b->Font);
    b->State |= sfRedraw;
  }
  State |= sfRedraw;
}

// The way back from the controls to Settings, saved at once. The keys and the text file have no
// control that holds them, so they are left as LearnKey and ChooseFile set them.
void NSendWindow::TakeChoices() {
  Settings.Exercise = NSendExercise(ExerciseBox->Chosen());
  Settings.Keying = NSendKeying(KeyingBox->Chosen());
  Settings.Input = NSendInputKind(InputBox->Chosen());
  Settings.Sidetone = SidetoneBox->Marked;
  Settings.Swapped = SwapBox->Marked;
  Settings.Count = CountField->Value();
  Settings.Wpm = WpmField->Value();
  Settings.SerialDevice = Cp437ToUtf8(DeviceText);
  KeepSendSettings(Settings);
}

// Sets Running and enables exactly the controls that make sense now. It goes by the boxes, not by
// Settings, and can be called with false at any time outside a run to refresh the window after a
// choice.
void NSendWindow::ShowRunning(bool running) {
  Running = running;
  const bool idle = !running;
  for (NView *v : std::initializer_list<NView *>{ExerciseBox, KeyingBox, InputBox, CountField,
                                                 SidetoneBox, StartButton})
    Enable(v, idle);
  const NSendExercise exercise = NSendExercise(ExerciseBox->Chosen());
  // Narrows what the loop above has just set: sending freely has no number of groups or words.
  Enable(CountField, idle && exercise != NSendExercise::Free);
  const bool paddles = Paddles(NSendKeying(KeyingBox->Chosen()));
  Enable(WpmField, idle && paddles);
  Enable(SwapBox, idle && paddles);
  const auto input = NSendInputKind(InputBox->Chosen());
  for (NButton *b : KeyButtons) Enable(b, idle && input == NSendInputKind::Keys);
  Enable(DeviceLine, idle && input == NSendInputKind::Serial);
  // Unlike the other choices it stays enabled during a run, as the mouse keys over this field.
  Enable(KeyField, input == NSendInputKind::Mouse);
  Enable(StopButton, running);
  // Escape stops a run; otherwise it closes the window.
  CancelButton = running ? StopButton : nullptr;
}

// Cancelling the box changes nothing; a key that was learnt is saved at once.
void NSendWindow::LearnKey(int contact) {
  NKeyLearnBox box(contact);
  if (ExecuteOnSavedScreen(box) != FirstButtonCommand || !box.Key) return;
  Settings.Keys[contact] = box.Key;
  // One key cannot serve both contacts. If the second contact has Space and the first one learns
  // Space, the second is left with 0, no key.
  if (Settings.Keys[1 - contact] == box.Key) Settings.Keys[1 - contact] = 0;
  KeepSendSettings(Settings);
  ShowChoices();
}

void NSendWindow::ChooseFile() {
  std::string path;
  RunFileDialog(path, TextFileDir, Tr("Name der Textdatei"));
  // An empty path means that no file was chosen; the earlier one then stays.
  if (!path.empty()) {
    Settings.TextFile = path;
    KeepSendSettings(Settings);
  }
  if (Owner) Owner->State |= sfRedraw;
}

// Makes the text for the chosen exercise. False means that the run must not start; for a file that
// is missing, unreadable or too large the learner has been told by then. An empty text with true
// is valid and means sending freely.
bool NSendWindow::MakeText(std::string &text) {
  text = ExerciseText(Settings.Exercise, Settings.Count);
  if (Settings.Exercise == NSendExercise::Groups && !CharSetChosen()) return false;
  if (Settings.Exercise == NSendExercise::TextFile) {
    if (Settings.TextFile.empty()) ChooseFile();
    // Asked again because the dialog just above may have been left without a choice.
    if (Settings.TextFile.empty()) return false;
    const std::string shownName = ShownName(Settings.TextFile);
    std::vector<uint8_t> bytes;
    std::error_code ec;
    if (!std::filesystem::exists(Settings.TextFile, ec)) {
      MessageBox(0, Tr("Die Datei %s ist nicht vorhanden!", {shownName}), GuiImages[InfoImage],
                 ButtonsOK);
      return false;
    }
    if (!ReadDataFile(Settings.TextFile, bytes, MaxSendFileBytes)) {
      MessageBox(0, Tr("Die Datei %s kann nicht gelesen werden!", {shownName}),
                 GuiImages[InfoImage], ButtonsOK);
      return false;
    }
    // The limit itself is allowed: 1,048,576 bytes pass, one more does not.
    if (bytes.size() > MaxSendFileBytes) {
      MessageBox(0, Tr("Die Datei %s ist zu groß!", {shownName}), GuiImages[InfoImage], ButtonsOK);
      return false;
    }
    text =
        SendableWords(std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
                      Settings.Count);
  }
  // No more than the lines of the text area show.
  std::vector<std::string> lines = TextLines(text, TextArea->Bounds.Width(), UiFont());
  if (lines.size() > size_t(AreaLines)) lines.resize(AreaLines);
  text.clear();
  // The lines have lost the blanks at their ends, so one is put back between them: "ab cd" and
  // "ef" become "ab cd ef". Without it two words would run together and a correct word gap would
  // be scored as extra.
  for (const std::string &line : lines) text += (text.empty() ? "" : " ") + line;
  return true;
}

// Returns only when the run is over and its result has been handled. Up to the creation of Run it
// can still give up without anything to undo; after that every way out goes through the clean-up
// behind Execute.
void NSendWindow::Start() {
  // A start command can arrive from within the loop of Execute; going on would replace the Run
  // that the loop is using.
  if (Running) return;
  // MakeText and the choice of the input read Settings, so the controls are copied there first.
  TakeChoices();
  std::string text;
  if (!MakeText(text)) return;
  NKeyContacts contacts;
  if (Settings.Input == NSendInputKind::Serial) {
    // No name names no port (to the platform it means watching none).
    std::string error = std::strerror(ENOENT);
    if (Settings.SerialDevice.empty() || !Platform->WatchSerialKey(Settings.SerialDevice, error)) {
      MessageBox(0,
                 Tr("Die Schnittstelle %s kann nicht benutzt werden: %s",
                    {ShownName(Settings.SerialDevice), Utf8ToCp437(error, '?')}),
                 GuiImages[InfoImage], ButtonsOK);
      return;
    }
  } else if (Settings.Input == NSendInputKind::Mouse) {
    contacts.Buttons = {PlatLeftButton, PlatRightButton};
    // The area is given in screen coordinates, since the platform knows nothing of views.
    contacts.ButtonArea = {KeyField->AbsoluteX(), KeyField->AbsoluteY(), KeyField->Bounds.Width(),
                           KeyField->Bounds.Height()};
  } else {
    // For a serial key contacts stays empty, so neither keys nor buttons are watched beside the
    // port.
    contacts.Keys = Settings.Keys;
  }
  // The keyer keys at its own speed; a straight key is first expected at the
  // receiving speed.
  PrepareTiming();
  const int64_t keyerUnit = UnitOfWpm(Settings.Wpm);
  // The same unit serves as the keyer's speed and as the decoder's first guess.
  const int64_t unit = Paddles(Settings.Keying) ? keyerUnit : int64_t(UnitMicros);
  Run = std::make_unique<NSendRun>(Settings, text, unit, unit,
                                   Settings.Sidetone ? uint16_t(TonePitch) : uint16_t(0));
  TextArea->Shown = text;
  TextArea->Decoded.clear();
  TextArea->State |= sfRedraw;
  ShowRunning(true);
  Platform->WatchContacts(contacts);
  if (Settings.Sidetone) Platform->KeepSidetone(true);
  const uint16_t ended = Execute();
  // Called whether or not the sidetone was on, as are the calls below that end the watches, so no
  // way of ending the run needs a case of its own.
  Platform->KeepSidetone(false);
  // Ending the watch releases a contact still closed: the run takes that too (a
  // change left waiting would keep every idle wait from sleeping).
  Platform->WatchContacts({});
  std::string none;
  Platform->WatchSerialKey("", none);
  for (NContactChange c; Platform->TakeContact(c);)
    Run->Contact(int64_t(c.Micros), c.Contact, c.Closed);
  // Comes after the queue is emptied: Close moves the run to now and ends its last character, and
  // a change handed over later would no longer count at its own time.
  Run->Close(int64_t(Platform->NowMicros()));
  KeyField->Down = false;
  KeyField->State |= sfRedraw;
  // A window that is closing is not given back its idle state, and no message opens over it.
  if (!(State & sfClosing)) ShowRunning(false);
  if (ended == cmPortFailed && !(State & sfClosing))
    MessageBox(0,
               Tr("Die Schnittstelle %s ist ausgefallen; die Übung ist beendet.",
                  {ShownName(Settings.SerialDevice)}),
               GuiImages[InfoImage], ButtonsOK);
  // Only a text sent to its end is scored in full. Stopping, a failed port or any other end counts
  // as stopped, so the part not reached is not held against the learner.
  Finish(ended != cmSendDone);
}

// The loop of a run. Each pass delivers input, gives the waiting contact changes to the run, moves
// it to the present, shows what changed and then waits for more. The returned command tells Start
// how the run ended; without a Run, or if the modal state cannot be entered, it is 0.
uint16_t NSendWindow::Execute() {
  NModalScope scope(this);
  if (!scope.Entered || !Run) return 0;
  BeginModal();
  while (ModalRunning()) {
    bool busy = DeliverInput();
    for (NContactChange c; Platform->TakeContact(c);)
      Run->Contact(int64_t(c.Micros), c.Contact, c.Closed);
    const uint64_t now = Platform->NowMicros();
    // The changes must be handed over before this. Once the run has moved to 5000, a contact
    // stamped 1000 would count at 5000 and falsify the length of its dot, dash or gap.
    if (Run->Advance(int64_t(now))) {
      TextArea->Decoded = Run->Decoded();
      TextArea->State |= sfRedraw;
    }
    if (KeyField->Down != Run->KeyIsDown()) {
      KeyField->Down = Run->KeyIsDown();
      KeyField->State |= sfRedraw;
    }
    if (Run->Done()) EndModal(cmSendDone);
    // A port unplugged gives no more changes: the run ends as if stopped.
    if (Platform->SerialKey().Failed) EndModal(cmPortFailed);
    // The keyer goes on by itself while a paddle is held, with no input to end the wait. Without
    // this wake-up its next edge would be handled late and the sidetone would falter.
    if (Run->NextChange() != NPaddleKeyer::Never) Platform->WakeAt(uint64_t(Run->NextChange()));
    FinishPass(busy);
  }
  return EndCommand;
}

// Scores the closed run, adds it to the results and opens the report. It needs Close to have been
// called, as the last character is missing from the decoded text before that.
void NSendWindow::Finish(bool stopped) {
  if ((State & sfClosing) || EndRequested()) return;
  const std::string &decoded = Run->Decoded();
  TextArea->Decoded = decoded;
  TextArea->State |= sfRedraw;
  // A run in which nothing was decoded leaves neither a result nor a report.
  if (CharsOf(decoded) == 0) return;
  const std::string &shown = Run->Shown();
  // With "paris" shown and "pari" sent, a stopped run has 4 characters and no error; otherwise it
  // has 5 characters and one missing.
  const NSendScore score = ScoreSending(shown, decoded, stopped);
  // Without a shown text there is nothing to compare with: the decoded characters are counted and
  // the errors are 0.
  const int chars = shown.empty() ? int(CharsOf(decoded)) : score.Chars;
  const int errors = shown.empty() ? 0 : score.Errors();
  const NTimingFigures figures = MeasureTiming(Run->Decoding().Elements());
  // Taken from the system clock, since the results page shows when a run ended and needs calendar
  // time.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const std::string *record = FindSideRecord(SendResultsTag);
  // The record is replaced as a whole by the old one with this run added; the first run starts
  // from an empty one.
  PutSideRecord(SendResultsTag,
                AddSendResult(record ? *record : std::string(),
                              MakeSendResult(uint32_t(seconds), Settings.Exercise, Settings.Keying,
                                             chars, errors, figures)));
  // The report goes into the owner, beside this window, and so stays open on its own when the next
  // run starts.
  if (Owner)
    Owner->Insert(
        new NSendReportWindow(shown.empty() ? nullptr : &score, chars, Run->Decoding().Elements()));
}

void NSendWindow::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evCommand && data == cmSendStart) {
    Start();
  } else if (kind == evCommand && data == cmSendStop) {
    // This call comes from inside the loop of Execute. It only marks the loop as ended; the
    // clean-up follows in Start once this handler has returned.
    if (Running) EndModal(cmSendStop);
  } else if (kind == evCommand && (data == cmFirstKey || data == cmSecondKey)) {
    if (!Running) LearnKey(data == cmFirstKey ? 0 : 1);
  } else if (kind == evKey && data == kbCtrlE && Running) {
    // Not switched during a run: the switch's message box would hold the run's loop,
    // the key's changes and the sidetone with it.
  } else if (kind == evNotify) {
    // A line's report while the window goes (its editing ended) asks nothing.
    if (Running || !Built || (State & sfClosing)) return;
    // The file is asked for when the text file becomes the exercise (the box also
    // reports when it merely loses the focus).
    const bool file = Settings.Exercise != NSendExercise::TextFile &&
                      ExerciseBox->Chosen() == int(NSendExercise::TextFile);
    // The test above compares the box with the previous exercise, so it has to be made before this
    // call overwrites Settings.Exercise; afterwards the two would always be equal and the file
    // never asked for.
    TakeChoices();
    if (file) ChooseFile();
    // A new exercise, keying or input changes which fields apply, so they are enabled anew.
    ShowRunning(false);
  } else {
    NWindow::HandleEvent(kind, data);
  }
}

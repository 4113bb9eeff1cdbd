/*
 * Sends random groups, or calls and words when a material choice is offered, as Morse code and
 * records the result as a test. The start command reaches Run, which builds the text, sets it for
 * sending and waits in Execute; meanwhile tick events come back through HandleEvent and sound it,
 * and the stop command ends the run early. Run then records what was sent. Running is changed only
 * in ShowRunning, which keeps the flag and the enabled controls in step.
 */
#include "training/grouptraining.h"

#include "engine/keyer.h"
#include "engine/settings.h"
#include "gui/button.h"
#include "gui/numberfield.h"
#include "gui/toolkit.h"
#include "material/material.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "support/utils.h"
#include "training/materialchoice.h"
#include "training/training.h"

namespace {

constexpr int16_t WindowWidth = 210, WindowHeight = 110, MaterialRow = 25;
constexpr uint16_t LengthEdited = 1, CountEdited = 2, MaterialChosen = 3;

} // namespace

std::string MakeGroups(int count, int length) {
  return MakeGroupsOf(CharSet, count, length);
}

NGroupTraining::NGroupTraining(bool materialChoice)
    : NMorseWindow(RandomPlace(WindowWidth, WindowHeight + (materialChoice ? MaterialRow : 0)),
                   Tr("Zeichengruppen üben")) {
  PrepareTiming();
  const uint16_t font = UiFont();
  Insert(new NLabel(10, 20, Tr("Zeichen pro Gruppe"), font));
  Insert(new NLabel(10, 30, Tr("(0=Zufällig von 1 bis 9)"), font));
  Insert(new NLabel(10, 45, Tr("Anzahl Gruppen"), font));
  StartButton = new NButton(10, 80, Tr("Starten"), cmStart);
  Insert(StartButton);
  StopButton = new NButton(100, 80, TrIn("sending", "Abbruch"), cmStop);
  // Matches Running, which starts false; from here on ShowRunning switches the two buttons against
  // each other.
  StopButton->State &= ~sfEnabled;
  Insert(StopButton);
  DefaultButton = StartButton;
  CancelButton = StopButton; // while a run is on; else Escape closes the window
  GroupLenField = new NNumberField(MakeRect(170, 20, 200, 39), 5, 0, 9, 0, 1, 9, LengthEdited);
  Insert(GroupLenField);
  GroupCountField =
      new NNumberField(MakeRect(170, 45, 200, 64), 30, 1, 3000, 10, 10, 9, CountEdited);
  Insert(GroupCountField);
  // Typing adds to the value shown, as at the end of any text field.
  for (NNumberField *f : {GroupLenField, GroupCountField}) f->CursorPos = f->DigitText.size();
  if (materialChoice) {
    Insert(new NLabel(10, 108, Tr("Material:"), font));
    MaterialBox =
        new NMaterialBox(MakeRect(70, 105, 200, 120),
                         {NMaterial::Characters, NMaterial::Callsigns, NMaterial::GermanWords,
                          NMaterial::EnglishWords, NMaterial::HamWords},
                         TrLater("Zeichen"), MaterialChosen);
    Insert(MaterialBox);
  }
}

void NGroupTraining::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMorseTick) {
    SendTextUnit(this);
  } else if (kind == evCommand && data == cmStart) {
    Run();
  } else if (kind == evCommand && data == cmStop) {
    if (Running) StopTextRun(this);
  } else if (kind == evNotify && (data == LengthEdited || data == CountEdited)) {
    (data == LengthEdited ? GroupLenField : GroupCountField)->Value();
    State |= sfRedraw;
  } else if (kind == evNotify && data == MaterialChosen) {
    // Called only to set the length field anew for the material now chosen. The box is disabled
    // during a run, so this does not clear Running under one.
    ShowRunning(false);
  } else if (kind == evNotify) {
    // Other controls' notices need nothing.
  } else {
    NMorseWindow::HandleEvent(kind, data);
  }
}

void NGroupTraining::ShowRunning(bool running) {
  Running = running;
  SetEnabled(StartButton, !running);
  // The group length is the characters' own; calls and words have theirs.
  SetEnabled(GroupLenField,
             !running && (!MaterialBox || MaterialBox->Chosen() == NMaterial::Characters));
  SetEnabled(GroupCountField, !running);
  if (MaterialBox) SetEnabled(MaterialBox, !running);
  SetEnabled(StopButton, running);
  State |= sfRedraw;
}

void NGroupTraining::Run() {
  const NMaterial material = MaterialBox ? MaterialBox->Chosen() : NMaterial::Characters;
  // Events are handled while Execute runs, so a second start command could arrive here; Running
  // turns it away. CharSet matters only for Characters, where MakeGroups needs it non-empty.
  if (Running || (material == NMaterial::Characters && !CharSetChosen())) return;
  // The speed may have changed since the window opened (a memory training's slider).
  PrepareTiming();
  const int16_t length = GroupLenField->Value();
  const int16_t count = GroupCountField->Value();
  // Must come before Execute: it enables the stop button and sets Running, without which the stop
  // command is ignored.
  ShowRunning(true);
  GroupText =
      material == NMaterial::Characters ? MakeGroups(count, length) : MakeMaterial(material, count);
  SetSendText(GroupText.c_str());
  Execute();
  ShowRunning(false);
  // Also after "Abbruch": the test holds what was sent so far.
  if (material == NMaterial::Characters) {
    // The group length is part of the kind: length 5 gives GroupsKind + 5, and 0, random lengths,
    // gives GroupsKind itself.
    RecordTextRun(this, static_cast<uint8_t>(GroupsKind + length), GroupText);
    return;
  }
  // An unchanged LastTestId after recording means no new test was added; without the comparison
  // the material would be noted for an earlier one.
  const uint32_t before = LastTestId;
  RecordTextRun(this, MaterialTestKind(material), GroupText);
  if (LastTestId != before) NoteTestMaterial(LastTestId, material);
}

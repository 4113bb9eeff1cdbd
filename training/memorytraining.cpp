#include "training/memorytraining.h"

#include "course/bigsign.h"
#include "course/course.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "gfx/sprite.h"
#include "gui/button.h"
#include "gui/msgbox.h"
#include "gui/scrollbar.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "training/runsummary.h"
#include "training/training.h"

#include <algorithm>

namespace {

constexpr int16_t WindowWidth = 180, WindowHeight = 110;
// With the extensions on, the window grows by the drill options' two boxes.
constexpr int16_t DrillBoxesHeight = 24;
// Notification codes of the slider and the check boxes.
constexpr uint16_t SpeedMoved = 1, RepeatToggled = 2, ShowWrongToggled = 3, WeakToggled = 4;

// The speed slider is shared by every open memory-training window: the speed from
// before the first move is put back when the last of them closes.
int OpenWindows = 0;
bool SpeedChanged = false;
int16_t SpeedBeforeSlider = 0;

} // namespace

NMemoryTraining *NewMemoryTraining() {
  if (!CharSetChosen()) return nullptr;
  return new NMemoryTraining();
}

NMemoryTraining::NMemoryTraining()
    : NMorseWindow(RandomPlace(WindowWidth, WindowHeight + (CourseExtras ? DrillBoxesHeight : 0)),
                   Tr("Üben")) {
  ++OpenWindows;
  PrepareTiming();
  const uint16_t font = UiFont();
  StartButton = new NButton(5, 20, Tr("Starten"), cmStart);
  Insert(StartButton);
  StopButton = new NButton(95, 20, TrIn("sending", "Abbrechen"), cmStop);
  StopButton->State &= ~sfEnabled;
  Insert(StopButton);
  DefaultButton = StartButton;
  CancelButton = StopButton; // while a run is on; else Escape closes the window
  Insert(new NLabel(5, 50, Tr("Geschwindigkeit:"), font));
  SpeedBar = new NScrollBar(5, 60, 170, MaxTempo - MinTempo, false, SpeedMoved);
  SpeedBar->Position = static_cast<int16_t>(std::clamp(Tempo, MinTempo, MaxTempo) - MinTempo);
  Insert(SpeedBar);
  RepeatBox = NewCheckBox(5, 90, Tr("Zeichen wiederholen"), 170, 0, RepeatToggled);
  Insert(RepeatBox);
  if (!CourseExtras) return;
  ShowWrongBox = NewCheckBox(5, 102, Tr("Nach Fehler Zeichen zeigen"), 170, 0, ShowWrongToggled);
  ShowWrongBox->Marked = DrillOptions.ShowAfterWrong;
  Insert(ShowWrongBox);
  WeakBox = NewCheckBox(5, 114, Tr("Schwache Zeichen öfter"), 170, 0, WeakToggled);
  WeakBox->Marked = DrillOptions.WeakMoreOften;
  Insert(WeakBox);
  // Between the stop button and the slider, right of the speed's label.
  const int16_t top = int16_t(StopButton->Bounds.Y2 + 2);
  WrongSign = new NBigSign(NRect{110, top, 174, 58}, 2);
  Insert(WrongSign);
}

NMemoryTraining::~NMemoryTraining() {
  if (--OpenWindows == 0 && SpeedChanged) {
    Tempo = SpeedBeforeSlider;
    SpeedChanged = false;
    PrepareTiming();
  }
}

void NMemoryTraining::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMorseTick) {
    // Only this window's character sounds here: a unit tick never reaches the string
    // source, whose leftover text would sound and overwrite the character.
    if (Running) Tick();
  } else if (kind == evTimer) {
    CountReaction();
    NMorseWindow::HandleEvent(kind, data);
  } else if (kind == evKey && Running) {
    Answer(data);
  } else if (kind == evCommand && data == cmStart) {
    StartRun();
  } else if (kind == evCommand && data == cmStop) {
    StopRun();
  } else if (kind == evNotify && data == SpeedMoved) {
    if (!SpeedChanged) {
      SpeedBeforeSlider = Tempo;
      SpeedChanged = true;
    }
    Tempo = static_cast<int16_t>(SpeedBar->Position + MinTempo);
    PrepareTiming();
  } else if (kind == evNotify && data == RepeatToggled) {
    // The box is read when a wrong key comes.
  } else if (kind == evNotify && (data == ShowWrongToggled || data == WeakToggled)) {
    DrillOptions.ShowAfterWrong = ShowWrongBox->Marked;
    DrillOptions.WeakMoreOften = WeakBox->Marked;
    KeepDrillOptions();
  } else {
    NMorseWindow::HandleEvent(kind, data);
  }
}

void NMemoryTraining::Sound(uint8_t c) {
  StartChar(c);
  ReactionTicks = 0;
  StartNoted = EndNoted = false;
}

void NMemoryTraining::Tick() {
  if (KeyBit == KeyIdle) return;
  if (!StartNoted) {
    // The first unit starts the tone; the user hears it after the output latency.
    StartMicros = Platform->NowMicros();
    StartNoted = true;
  }
  KeyTick();
  if (KeyBit != KeyIdle) return;
  // The tone went off in this unit; the user hears that after the output latency.
  EndMicros = Platform->NowMicros();
  EndNoted = true;
}

void NMemoryTraining::CountReaction() {
  if (!EndNoted) {
    ReactionTicks = 0;
    return;
  }
  // The reaction time counts from when the end was heard, on the platform's tick
  // counter. The latency is asked now, not when the tone went off: a device that
  // the character's first tone opened knows its latency only once it plays.
  const uint64_t now = Platform->NowMicros();
  const uint64_t heard = EndMicros + Platform->ToneLatencyMicros();
  const uint32_t endTick =
      Platform->TickCount() + static_cast<uint32_t>(TicksAfter(heard) - TicksAfter(now));
  // Differences of the wrapping 32-bit counter; before the end is heard it is negative.
  const auto elapsed = static_cast<int32_t>(Platform->TickCount() - endTick);
  ReactionTicks = std::clamp<int32_t>(elapsed, 0, MaxReactionTicks);
}

uint64_t NMemoryTraining::ReactionMicros() const {
  if (!EndNoted) return 0;
  const uint64_t now = Platform->NowMicros();
  const uint64_t heard = EndMicros + Platform->ToneLatencyMicros();
  return now > heard ? now - heard : 0;
}

void NMemoryTraining::Record(bool hadError) {
  RecordAnswer(KeyChar, ReactionTicks, hadError);
  if (!CourseExtras) return;
  const uint64_t micros = ReactionMicros();
  NoteRecentAnswer(KeyChar, !hadError, micros);
  RunAnswers.push_back(
      {KeyChar, !hadError, static_cast<uint32_t>(std::min<uint64_t>(micros, UINT32_MAX))});
}

uint8_t NMemoryTraining::NextChar() const {
  return CourseExtras && DrillOptions.WeakMoreOften ? WeightedChar(CharSet) : RandomChar();
}

void NMemoryTraining::Answer(uint16_t key) {
  // A key typed before the character could be heard (typed ahead, after the
  // previous answer) answers nothing and is dropped.
  if (!StartNoted || Platform->NowMicros() < StartMicros + Platform->ToneLatencyMicros()) return;
  CountReaction();
  if (key == KeyChar) {
    // A right key while the character still sounds cuts it short.
    if (KeyBit != KeyIdle) Platform->ToneOff();
    Record(HadError);
    if (WrongSign) WrongSign->Show(0);
    Sound(NextChar());
    HadError = false;
    return;
  }
  Platform->WrongKeySound();
  HadError = true;
  if (RepeatBox->Marked) {
    Record(true);
    Sound(KeyChar);
    HadError = false;
  }
  if (ShowWrongBox && ShowWrongBox->Marked) {
    // The right character shown and sounded again; the learner then types it.
    WrongSign->Show(KeyChar);
    if (!RepeatBox->Marked) Sound(KeyChar);
  }
}

void NMemoryTraining::ShowSummary() const {
  Owner->Insert(new NRunSummaryWindow(SummarizeRun(RunAnswers)));
  Owner->State |= sfRedraw;
}

void NMemoryTraining::ShowRunning(bool running) {
  Running = running;
  SetEnabled(StartButton, !running);
  SetEnabled(SpeedBar, !running);
  SetEnabled(RepeatBox, !running);
  for (NView *box : {static_cast<NView *>(ShowWrongBox), static_cast<NView *>(WeakBox)})
    if (box) SetEnabled(box, !running);
  SetEnabled(StopButton, running);
  State |= sfRedraw;
}

void NMemoryTraining::StartRun() {
  if (Running || !CharSetChosen()) return;
  PrepareTiming();
  RunAnswers.clear();
  if (WrongSign) WrongSign->Show(0);
  Sound(NextChar());
  HadError = false;
  ShowRunning(true);
  Execute();
  // Ended by "Abbrechen", by closing the window or by the end of the program; the
  // character that was waiting is not recorded.
  if (Running) ShowRunning(false);
  if (CourseExtras && !RunAbandoned(this) && !RunAnswers.empty()) ShowSummary();
}

void NMemoryTraining::StopRun() {
  if (!Running) return;
  Platform->ToneOff();
  ShowRunning(false);
  EndModal(cmStop);
}

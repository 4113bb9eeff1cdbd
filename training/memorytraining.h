// The memory training ("Gedächtnistraining"): one random character of CharSet at a
// time, answered by its key; every answer goes into the per-character statistics
// with the time from when the end of the character was heard to the key.
#pragma once

#include "engine/morsewindow.h"

#include <cstdint>
#include <string>
#include <vector>

#include "course/recent.h"

class NBigSign;
class NButton;
class NCheckBox;
class NScrollBar;

class NMemoryTraining : public NMorseWindow {
public:
  // 180 x 110 pixels at a random place. Use NewMemoryTraining, which declines an
  // empty CharSet.
  NMemoryTraining();
  // The last memory-training window to close puts back the speed the user had
  // before the first slider was moved.
  ~NMemoryTraining() override;
  void HandleEvent(uint16_t kind, uint16_t data) override;

  bool Running = false;
  NButton *StartButton;
  NButton *StopButton;
  bool HadError = false;     // a wrong key came for the character now waiting
  int32_t ReactionTicks = 0; // clock ticks since the end of the character was heard
  NScrollBar *SpeedBar;      // Position = Tempo - 5
  NCheckBox *RepeatBox;      // "Zeichen wiederholen"
  // With the extensions on: the drill options' boxes, the character shown after a
  // wrong key, and this run's answers for its summary (nullptr / empty otherwise).
  NCheckBox *ShowWrongBox = nullptr;
  NCheckBox *WeakBox = nullptr;
  NBigSign *WrongSign = nullptr;
  std::vector<NRunAnswer> RunAnswers;

private:
  void StartRun();
  void StopRun();
  void Answer(uint16_t key);
  // Starts sounding c; its reaction time counts from zero again.
  void Sound(uint8_t c);
  // One unit of the character; notes when its end will be heard.
  void Tick();
  void CountReaction();
  // The reaction time in microseconds, measured as ReactionTicks is.
  uint64_t ReactionMicros() const;
  // RecordAnswer, and with the extensions on the recent answers and the run's.
  void Record(bool hadError);
  // The next character: drawn by the drill's weights when weak characters are to
  // come more often.
  uint8_t NextChar() const;
  void ShowSummary() const;
  void ShowRunning(bool running);

  bool StartNoted = false;  // the character's first unit has sounded in the keyer
  uint64_t StartMicros = 0; // platform time at which the keyer began it
  bool EndNoted = false;    // the character has finished in the keyer
  uint64_t EndMicros = 0;   // platform time at which the keyer ended it
};

// The memory-training window, or nullptr (after the message asking for characters)
// when CharSet is empty.
NMemoryTraining *NewMemoryTraining();

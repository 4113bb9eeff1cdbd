// The sending practice's window ("Geben üben", with the extensions on): the exercise,
// the keying, where the learner's key is, the keyer's speed and the sidetone; a run
// shows the text to send and the decoded text as it comes, and after it the report
// of the score and the timing opens beside it and the result goes to the side file.
#pragma once

#include "gui/listbox.h"
#include "gui/msgbox.h"
#include "gui/window.h"
#include "sending/sendrun.h"
#include "sending/sendsettings.h"
#include "support/collection.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class NButton;
class NCheckBox;
class NInputLine;
class NNumberField;

// What a choice box refers to, kept in a base that is destroyed after the box.
struct NChoiceItems {
  explicit NChoiceItems(std::initializer_list<const char *> names);
  NCollection Names;
  std::string Shown;
};

// A combo box of fixed choices, named in German and shown through the catalogue.
class NChoiceBox : private NChoiceItems, public NComboBox {
public:
  NChoiceBox(const NRect &bounds, std::initializer_list<const char *> names, uint16_t command);
  // The index of the choice shown (the first for a text typed over it).
  int Chosen() const;
  void Choose(int i);
};

// The text to send above the decoded text, three lines each; the decoded text shows
// its last lines once it is longer.
class NSendTextArea : public NView {
public:
  explicit NSendTextArea(const NRect &bounds) : NView(bounds) {}
  void Draw() override;
  std::string Shown, Decoded;
};

// Asks for the key of a contact and takes the next key pressed, whatever it is;
// Escape or the button cancels (Execute then gives no FirstButtonCommand).
class NKeyLearnBox : public NMessageBox {
public:
  explicit NKeyLearnBox(int contact);
  uint16_t Execute() override;
  uint16_t Key = 0; // the HID usage of the key pressed
};

// The key field: the mouse's key (its buttons pressed over it close the contacts),
// filled while the key is down.
class NKeyField : public NView {
public:
  explicit NKeyField(const NRect &bounds);
  void Draw() override;
  bool Down = false;
};

class NSendWindow : public NWindow {
public:
  NSendWindow();
  ~NSendWindow() override;
  void HandleEvent(uint16_t kind, uint16_t data) override;
  // The run's loop: the contact changes (and a port's lines) into the run, the
  // keyer woken for its next element, the decoded text shown as it comes; it ends
  // with the stop button, Escape, or once the shown text has been sent.
  uint16_t Execute() override;

  NSendSettings Settings;
  NChoiceBox *ExerciseBox, *KeyingBox, *InputBox;
  NNumberField *CountField, *WpmField;
  NButton *KeyButtons[2];
  NInputLine *DeviceLine;
  NCheckBox *SidetoneBox, *SwapBox;
  NButton *StartButton, *StopButton;
  NKeyField *KeyField;
  NSendTextArea *TextArea;
  std::unique_ptr<NSendRun> Run; // while a run is on, and its last one after it

private:
  void TakeChoices();
  void ShowChoices();
  void LearnKey(int contact);
  void ChooseFile();
  bool MakeText(std::string &text);
  void Start();
  void Finish(bool stopped);
  void ShowRunning(bool running);
  bool Running = false;
  bool Built = false; // the controls' notices while they are inserted mean nothing
  std::string DeviceText;
};

// The lines a text takes at a width, broken after blanks.
std::vector<std::string> TextLines(const std::string &text, int16_t width, uint16_t font);

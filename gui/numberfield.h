// The number field: a short input line holding a whole number as text, bounded when
// the owner reads it, falling back to its initial value when the text is not a
// number, with a list of preset values on the right mouse button.
#pragma once

#include "gui/inputline.h"

#include <cstdint>
#include <string>

class NMenuItem;

class NNumberField : public NInputLine {
public:
  // The preset list holds listCount + 1 values from listStart on, listStep apart.
  // The field notifies its owner (evNotify, command) on Enter, when it loses the
  // focus and after a choice from the preset list.
  NNumberField(const NRect &bounds, int16_t value, int16_t min, int16_t max, int16_t listStart,
               int16_t listStep, int16_t listCount, uint16_t command);
  // Shows the preset list at the pointer; a chosen value above 0 replaces the text.
  void RightClick() override;
  // With the keyboard's focus, the Menu key and F4 open the preset list below the
  // field, worked by key.
  bool KeyAction(uint16_t key) override;

  // The number, bounded to MinValue..MaxValue (InitialValue for a text that is no
  // number); the text is rewritten to it.
  int16_t Value();

  int16_t MinValue;
  int16_t MaxValue;
  int16_t ListStart;
  int16_t ListStep;
  int16_t ListCount;
  int16_t InitialValue;
  std::string DigitText;

private:
  NMenuItem *PresetList() const;
  // A chosen value above 0 replaces the text; the owner is told either way.
  void TakePreset(uint16_t chosen);
};

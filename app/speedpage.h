// The speed page of the settings window: the speed-scale text, characters per
// minute and the pause between characters, changed in place, with "Test".
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <string>

class NNumberField;

// The Test buttons of the speed and tone pages.
constexpr uint16_t cmTest = 0x2003;

class NSpeedPage : public NView {
public:
  // Builds the controls from the current settings.
  explicit NSpeedPage(const NRect &bounds);
  void HandleEvent(uint16_t kind, uint16_t data) override;

  NNumberField *TempoField;
  NNumberField *PauseField;

private:
  // Each field's text as the page last showed or read it.
  std::string TempoSeen, PauseSeen;
};

// Test: sounds TestText from its beginning at the current settings in the loop of
// the settings window that holds page (its notebook's owner). The loop runs until
// the window is closed; pressing Test inside it starts the text again.
void RunSettingsTest(NView *page);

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
  // With the extensions on, the speeds in words per minute: of the characters and
  // the effective one with the spacing (nullptr while they are off).
  NNumberField *CharWpmField = nullptr;
  NNumberField *EffectiveWpmField = nullptr;

private:
  // The speeds in wpm that the settings now give, into their fields.
  void ShowWpm();
  // Takes the speeds typed in wpm: speed, pause and extra spacing for them.
  void TakeWpm();
  // Each field's text as the page last showed or read it.
  std::string TempoSeen, PauseSeen, CharWpmSeen, EffectiveWpmSeen;
};

// The side file's record of the keyer's extra spacing beyond CharPause, set by
// speeds typed in wpm: ExtraCharUnits and ExtraWordUnits, 16-bit little-endian each.
constexpr const char *SpacingTag = "SPAC";
// A record's spacing is taken up to this (a damaged side file cannot stall the keyer
// for hours).
constexpr uint16_t MaxExtraUnits = 8000;
// Puts the record's spacing into the keyer while the extensions are on, none while
// they are off.
void FollowExtraSpacing(bool on);

// Test: sounds TestText from its beginning at the current settings in the loop of
// the settings window that holds page (its notebook's owner). The loop runs until
// the window is closed; pressing Test inside it starts the text again.
void RunSettingsTest(NView *page);

// The settings window's tab of the extensions for band conditions and the tone's
// shape: noise, fading, a second station and static, each switched on by its box
// with its figures beside it, tried out with "Test" like the other pages.
#pragma once

#include "engine/bandsettings.h"
#include "gui/view.h"

class NCheckBox;
class NNumberField;

// What is set, kept in the side file (BandTag) while the extensions are on.
extern NBandSettings BandSettings;

// Puts the settings of the side file into the tone stream while the extensions
// are on (the wanted tone at TonePitch), today's sound while they are off.
void FollowBandConditions(bool on);

class NBandPage : public NView {
public:
  explicit NBandPage(const NRect &bounds);
  void HandleEvent(uint16_t kind, uint16_t data) override;

  NCheckBox *SineBox, *NoiseBox, *QsbBox, *QrmBox, *QrnBox;
  NNumberField *EdgeField, *SnrField, *QsbSecondsField, *QsbDepthField, *QrmHzField, *QrmWpmField,
      *QrmLevelField, *QrnField;

private:
  bool Built = false;
  // The page's boxes and fields into BandSettings, kept and sounded.
  void Take();
};

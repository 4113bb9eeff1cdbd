#include "app/tonepage.h"

#include "app/bandpage.h"
#include "app/extras.h"
#include "app/speedpage.h"
#include "engine/settings.h"
#include "gui/button.h"
#include "gui/scrollbar.h"
#include "gui/toolkit.h"
#include "support/catalogue.h"

#include <algorithm>

namespace {

constexpr int16_t PitchStep = 10; // Hz per position of the bar
constexpr uint16_t PitchMoved = 1;

} // namespace

NTonePage::NTonePage(const NRect &bounds) : NView(bounds) {
  Insert(new NLabel(5, 10, Tr("Tonhöhe:"), UiFont()));
  PitchBar = new NScrollBar(5, 26, 275, MaxTonePitch / PitchStep, false, PitchMoved);
  // A pitch from a damaged statistics file still puts the thumb on the track.
  PitchBar->Position = int16_t(std::clamp<int>(TonePitch / PitchStep, 0, PitchBar->Max));
  Insert(PitchBar);
  Insert(new NButton(5, 135, Tr("Test"), cmTest));
}

void NTonePage::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evNotify && data == PitchMoved) {
    // Used from the next tone unit on.
    TonePitch = int16_t(PitchBar->Position * PitchStep);
    if (ExtrasOn()) FollowBandConditions(true); // the noise band lies around the tone
  } else if (kind == evCommand && data == cmTest) {
    RunSettingsTest(this);
  } else {
    NView::HandleEvent(kind, data);
  }
}

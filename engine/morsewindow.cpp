#include "engine/morsewindow.h"

#include "engine/keyer.h"
#include "platform/platform.h"

NMorseWindow::NMorseWindow(const NRect &bounds, const std::string &title)
    : NWindow(bounds, title) {}

NMorseWindow::~NMorseWindow() {
  Platform->ToneOff();
}

void NMorseWindow::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evMorseTick)
    StringTick();
  else
    NWindow::HandleEvent(kind, data);
}

uint16_t NMorseWindow::Execute() {
  NModalScope scope(this);
  if (!scope.Entered) {
    // The loop runs already (Test pressed again): the sending was started afresh
    // and the running loop carries it on, in silence until then, from one unit
    // after the press as at the first press. Its unit wait starts again here: a
    // unit that began before the press (its end found later in this pass) would
    // start the first mark at its own start time, which the press's stamp has
    // already passed, so that mark would sound late and short.
    Platform->ToneOff();
    Platform->CancelInterval();
    StartUnitWait(UnitFlag);
    return 0;
  }
  BeginModal();
  StartUnitWait(UnitFlag);
  while (ModalRunning()) {
    bool busy = DeliverInput();
    if (UnitFlag) {
      // Restarted before the tick is handled, so a unit lasts UnitMicros from one
      // restart to the next however long the handling takes.
      StartUnitWait(UnitFlag);
      Deliver(evMorseTick, 0);
      if (!Sending()) {
        Platform->CancelInterval();
        UnitFlag = 0;
      }
      busy = true;
    }
    FinishPass(busy);
  }
  // Nothing may set the flag once the loop is gone, and without ticks a sounding
  // tone would never be switched off.
  Platform->CancelInterval();
  Platform->ToneOff();
  return EndCommand;
}

void NMorseWindow::Unfocus() {
  Platform->ToneOff();
  NWindow::Unfocus();
}

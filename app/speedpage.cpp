#include "app/speedpage.h"

#include "engine/keyer.h"
#include "engine/settings.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/numberfield.h"
#include "gui/toolkit.h"
#include "support/catalogue.h"

namespace {

// Notification codes of the page's fields.
constexpr uint16_t ScaleEdited = 1, TempoEdited = 2, PauseEdited = 3;

// Reads field into setting when its text differs from what the page last showed or
// read (seen). A field reports also when its editing ends without a change; its old
// text must not then undo what another settings window set meanwhile.
void ReadChanged(NNumberField *field, std::string &seen, int16_t &setting) {
  if (field->DigitText == seen) return;
  setting = field->Value();
  seen = field->DigitText;
  PrepareTiming();
}

} // namespace

NSpeedPage::NSpeedPage(const NRect &bounds) : NView(bounds) {
  uint16_t font = UiFont();
  Insert(new NLabel(5, 10, Tr("Geschwindigkeitsmassstab:"), font));
  Insert(new NInputLine(MakeRect(5, 26, 279, 41), 255, &TestText, true, ScaleEdited));
  Insert(new NLabel(5, 50, Tr("Zeichen pro Minute:"), font));
  TempoField =
      new NNumberField(MakeRect(5, 66, 79, 81), Tempo, MinTempo, MaxTempo, 10, 10, 13, TempoEdited);
  Insert(TempoField);
  Insert(new NLabel(5, 90, Tr("Pause zwischen den Zeichen:"), font));
  PauseField = new NNumberField(MakeRect(5, 106, 279, 121), CharPause, MinCharPause, MaxCharPause,
                                1, 1, 9, PauseEdited);
  Insert(PauseField);
  Insert(new NButton(5, 135, Tr("Test"), cmTest));
  TempoSeen = TempoField->DigitText;
  PauseSeen = PauseField->DigitText;
}

void NSpeedPage::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evNotify && data == ScaleEdited) {
    PrepareTiming(); // also shows the normalised text
    State |= sfRedraw;
  } else if (kind == evNotify && data == TempoEdited) {
    ReadChanged(TempoField, TempoSeen, Tempo);
    State |= sfRedraw;
  } else if (kind == evNotify && data == PauseEdited) {
    ReadChanged(PauseField, PauseSeen, CharPause);
    State |= sfRedraw;
  } else if (kind == evCommand && data == cmTest) {
    RunSettingsTest(this);
  } else {
    NView::HandleEvent(kind, data);
  }
}

void RunSettingsTest(NView *page) {
  PrepareTiming();
  SetSendString(TestText);
  if (page->Owner && page->Owner->Owner) page->Owner->Owner->Execute();
}

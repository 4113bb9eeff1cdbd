/*
 * Keeps two views of the same timing settings in step: the tempo and pause fields and, with the
 * extensions on, two wpm fields computed from the settings. A field reports its editing to
 * HandleEvent, which takes over changed text, prepares the timing again and refreshes the wpm
 * view. The Seen strings tell a real edit from a mere report. Spacing beyond CharPause is kept in
 * a side-file record, which FollowExtraSpacing reads back into the keyer.
 */
#include "app/speedpage.h"

#include <algorithm>
#include <cmath>

#include "app/extras.h"
#include "engine/keyer.h"
#include "engine/settings.h"
#include "engine/wpm.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/numberfield.h"
#include "gui/toolkit.h"
#include "stats/sidefile.h"
#include "support/catalogue.h"
#include "support/utils.h"

namespace {

// Notification codes of the page's fields.
constexpr uint16_t ScaleEdited = 1, TempoEdited = 2, PauseEdited = 3, CharWpmEdited = 4,
                   EffectiveWpmEdited = 5;
// The wpm fields' bounds.
constexpr int16_t MinWpm = 1, MaxWpm = 150;

// Marks the new text as seen while showing it, so that a later report of the same text does not
// count as an edit.
void SetField(NNumberField *field, std::string &seen, int value) {
  field->DigitText = std::to_string(value);
  field->CursorPos = field->DigitText.size();
  seen = field->DigitText;
}

// The order of the two words, characters before words, must match the reading in
// FollowExtraSpacing.
void KeepExtraSpacing() {
  std::string bytes;
  NByteWriter out(bytes);
  out.WriteWord(static_cast<int16_t>(ExtraCharUnits));
  out.WriteWord(static_cast<int16_t>(ExtraWordUnits));
  PutSideRecord(SpacingTag, bytes);
}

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
  if (ExtrasOn()) {
    // Filled before they are inserted: inserting one moves the focus, and the field
    // left reports its text.
    CharWpmField =
        new NNumberField(MakeRect(120, 66, 185, 81), 0, MinWpm, MaxWpm, 5, 5, 9, CharWpmEdited);
    EffectiveWpmField = new NNumberField(MakeRect(200, 66, 265, 81), 0, MinWpm, MaxWpm, 5, 5, 9,
                                         EffectiveWpmEdited);
    ShowWpm();
    Insert(new NLabel(120, 50, Tr("WpM Zeichen:"), font));
    Insert(CharWpmField);
    Insert(new NLabel(200, 50, Tr("WpM effektiv:"), font));
    Insert(EffectiveWpmField);
  }
}

void NSpeedPage::ShowWpm() {
  // HandleEvent calls this after tempo, pause and scale edits alike, but the wpm fields exist only
  // if the extensions were on when the page was built.
  if (!CharWpmField) return;
  const int charWpm = int(std::lround(CharWpm(UnitMicros)));
  const int effective =
      int(std::lround(EffectiveWpm(UnitMicros, CharPause, ExtraCharUnits, ExtraWordUnits)));
  // Kept within the fields' own bounds: a speed that rounds to 0 is shown as 1, and one of 170 as
  // 150.
  SetField(CharWpmField, CharWpmSeen, std::clamp<int>(charWpm, MinWpm, MaxWpm));
  SetField(EffectiveWpmField, EffectiveWpmSeen, std::clamp<int>(effective, MinWpm, MaxWpm));
  CharWpmField->InitialValue = CharWpmField->Value();
  EffectiveWpmField->InitialValue = EffectiveWpmField->Value();
}

void NSpeedPage::TakeWpm() {
  // The fields show rounded and clamped speeds, so computing the settings back from unedited ones
  // could shift a tempo or pause that was set exactly.
  if (CharWpmField->DigitText == CharWpmSeen && EffectiveWpmField->DigitText == EffectiveWpmSeen)
    return;
  const NWpmTiming t = WpmTiming(TestText, CharWpmField->Value(), EffectiveWpmField->Value());
  Tempo = int16_t(t.Tempo);
  CharPause = int16_t(t.Pause);
  ExtraCharUnits = uint16_t(t.ExtraChar);
  ExtraWordUnits = uint16_t(t.ExtraWord);
  KeepExtraSpacing();
  PrepareTiming();
  // The tempo and pause fields follow the computed settings. ShowWpm then replaces the typed
  // speeds with those that the whole-number settings really give, which may differ a little.
  SetField(TempoField, TempoSeen, Tempo);
  SetField(PauseField, PauseSeen, CharPause);
  ShowWpm();
}

void FollowExtraSpacing(bool on) {
  // Cleared first, so that the early return below leaves no extra spacing: with the extensions
  // off, without a record, or with one shorter than its two 16-bit words.
  ExtraCharUnits = ExtraWordUnits = 0;
  const std::string *record = FindSideRecord(SpacingTag);
  if (!on || !record || record->size() < 4) return;
  NByteReader in{std::string_view(*record)};
  // The cast comes before the limit: a stored word of 0xFFFF counts as 65535 and is cut to 8000,
  // instead of passing as a negative number.
  ExtraCharUnits = std::min(static_cast<uint16_t>(in.ReadWord()), MaxExtraUnits);
  ExtraWordUnits = std::min(static_cast<uint16_t>(in.ReadWord()), MaxExtraUnits);
}

void NSpeedPage::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evNotify && data == ScaleEdited) {
    PrepareTiming(); // also shows the normalised text
    ShowWpm();
    State |= sfRedraw;
  } else if (kind == evNotify && data == TempoEdited) {
    ReadChanged(TempoField, TempoSeen, Tempo);
    ShowWpm();
    State |= sfRedraw;
  } else if (kind == evNotify && data == PauseEdited) {
    // The values are compared, not the texts: retyping the same pause in another form leaves the
    // extra spacing alone.
    const int16_t before = CharPause;
    ReadChanged(PauseField, PauseSeen, CharPause);
    // A pause set by hand is the whole spacing.
    if (CharWpmField && CharPause != before && (ExtraCharUnits || ExtraWordUnits)) {
      ExtraCharUnits = ExtraWordUnits = 0;
      KeepExtraSpacing();
    }
    ShowWpm();
    State |= sfRedraw;
  } else if (kind == evNotify && (data == CharWpmEdited || data == EffectiveWpmEdited)) {
    TakeWpm();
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
  // A page that is not inside a notebook with an owner still gets the timing and text set, but no
  // loop is run.
  if (page->Owner && page->Owner->Owner) page->Owner->Owner->Execute();
}

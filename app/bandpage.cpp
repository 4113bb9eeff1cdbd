/*
 * Shows the band settings as check boxes and number fields and turns each change into sound at
 * once. A control reports with the notification Changed, HandleEvent calls Take, and Take reads
 * the controls into BandSettings, stores them as a side record and has FollowBandConditions pass
 * them to the platform. The side record is the master copy: FollowBandConditions(true) fills
 * BandSettings from it, so a value set only in BandSettings is lost at that call.
 */
#include "app/bandpage.h"

#include "app/speedpage.h"
#include "engine/settings.h"
#include "gui/button.h"
#include "gui/numberfield.h"
#include "gui/toolkit.h"
#include "platform/platform.h"
#include "stats/sidefile.h"
#include "support/catalogue.h"

NBandSettings BandSettings;

namespace {
// One code serves all the controls, since Take reads the whole page and need not know which of
// them changed.
constexpr uint16_t Changed = 1;
// Rows of the page: a check box at the left, its figures from FieldX on, each
// field followed by its unit.
constexpr int16_t RowY[] = {8, 30, 52, 74, 96};
constexpr int16_t FieldX[] = {80, 150, 222};
// A field in the first column spans 80 to 120 and its unit starts at 124, which leaves 26 pixels
// before the next column at 150.
constexpr int16_t FieldWidth = 40;

uint64_t Seed() {
  return Platform ? Platform->TimeSeed() : 1;
}
} // namespace

void FollowBandConditions(bool on) {
  if (!Platform) return;
  if (!on) {
    // BandSettings and the side record stay as they are, so switching on again brings the stored
    // settings back.
    Platform->SetSoundConditions(NBandConditions{});
    return;
  }
  const std::string *record = FindSideRecord(BandTag);
  BandSettings = record ? DecodeBandSettings(*record) : NBandSettings{};
  // A negative TonePitch is raised to 0 before the cast; -1 would otherwise turn into 65535.
  Platform->SetSoundConditions(BandConditionsFor(
      BandSettings, static_cast<uint16_t>(std::max<int16_t>(TonePitch, 0)), Seed()));
}

NBandPage::NBandPage(const NRect &bounds) : NView(bounds) {
  const uint16_t font = UiFont();
  const NBandSettings &s = BandSettings;
  auto box = [&](int row, const char *text, bool marked) {
    NCheckBox *b = NewCheckBox(5, RowY[row], Tr(text), 0, 0, Changed);
    b->Marked = marked;
    Insert(b);
    return b;
  };
  auto field = [&](int row, int column, int value, int lo, int hi, int listStart, int listStep,
                   int listCount, const char *unit) {
    int16_t x = FieldX[column], y = int16_t(RowY[row] - 3);
    auto *f = new NNumberField(MakeRect(x, y, int16_t(x + FieldWidth), int16_t(y + 15)),
                               int16_t(value), int16_t(lo), int16_t(hi), int16_t(listStart),
                               int16_t(listStep), int16_t(listCount), Changed);
    Insert(f);
    Insert(new NLabel(int16_t(x + FieldWidth + 4), RowY[row], Tr(unit), font));
    return f;
  };
  SineBox = box(0, TrLater("Sinuston"), s.Sine);
  // The limits are kept in microseconds but the field works in milliseconds, hence the division.
  EdgeField = field(0, 0, s.EdgeMs, MinEdgeMicros / 1000, MaxEdgeMicros / 1000, 1, 1, 9,
                    TrLater("ms Flanken"));
  NoiseBox = box(1, TrLater("Rauschen"), s.Noise);
  SnrField = field(1, 0, s.SnrDb, MinSnrDb, MaxSnrDb, 0, 5, 8, TrLater("dB in 500 Hz"));
  QsbBox = box(2, TrLater("QSB"), s.Qsb);
  QsbSecondsField = field(2, 0, s.QsbSeconds, MinQsbSeconds, MaxQsbSeconds, 2, 2, 9, TrLater("s"));
  QsbDepthField = field(2, 1, s.QsbDepthDb, MinQsbDepthDb, MaxQsbDepthDb, 3, 3, 9, TrLater("dB"));
  QrmBox = box(3, TrLater("QRM"), s.Qrm);
  QrmHzField = field(3, 0, s.QrmHz, MinQrmHz, MaxQrmHz, 300, 100, 12, TrLater("Hz"));
  QrmWpmField = field(3, 1, s.QrmWpm, MinQrmWpm, MaxQrmWpm, 10, 5, 6, TrLater("WpM"));
  QrmLevelField = field(3, 2, s.QrmLevelDb, MinQrmLevelDb, MaxQrmLevelDb, 0, 2, 5, TrLater("dB"));
  QrnBox = box(4, TrLater("QRN"), s.Qrn);
  QrnField = field(4, 0, s.QrnPerMinute, MinQrnPerMinute, MaxQrnPerMinute, 5, 5, 11,
                   TrLater("pro Minute"));
  Insert(new NButton(5, 135, Tr("Test"), cmTest));
  // From here on every box and field pointer is set. A notification that arrives during the
  // inserts above finds Built false, and Take returns before it reads a pointer not yet assigned.
  Built = true;
}

void NBandPage::Take() {
  if (!Built) return; // a field inserted takes the focus from the one before
  NBandSettings &s = BandSettings;
  s.Sine = SineBox->Marked;
  s.EdgeMs = uint8_t(EdgeField->Value());
  s.Noise = NoiseBox->Marked;
  s.SnrDb = int8_t(SnrField->Value());
  s.Qsb = QsbBox->Marked;
  s.QsbSeconds = uint8_t(QsbSecondsField->Value());
  s.QsbDepthDb = uint8_t(QsbDepthField->Value());
  s.Qrm = QrmBox->Marked;
  s.QrmHz = uint16_t(QrmHzField->Value());
  s.QrmWpm = uint8_t(QrmWpmField->Value());
  s.QrmLevelDb = int8_t(QrmLevelField->Value());
  s.Qrn = QrnBox->Marked;
  s.QrnPerMinute = uint8_t(QrnField->Value());
  // The record must be stored first, because the call below decodes BandSettings from it again; in
  // the other order the old settings would come back.
  PutSideRecord(BandTag, EncodeBandSettings(s));
  FollowBandConditions(true);
  State |= sfRedraw; // the fields show their bounded values
}

void NBandPage::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evNotify && data == Changed) {
    Take();
  } else if (kind == evCommand && data == cmTest) {
    RunSettingsTest(this);
  } else {
    NView::HandleEvent(kind, data);
  }
}

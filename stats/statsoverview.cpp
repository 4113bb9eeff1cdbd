/*
 * Shows three training figures above a list of the recorded tests and lets the user add, change or
 * delete tests through number fields and radio buttons. Pressing a row copies that test into the
 * fields; the new and change buttons read them back through ReadFields and write straight to
 * TestList. After each edit the text lines are rebuilt and handed to the list box again. FillList
 * notes TestChangeCount, and FollowTestList compares it before the page paints or acts, so that
 * changes made elsewhere are picked up.
 */
#include "stats/statsoverview.h"

#include "engine/settings.h"
#include "gui/button.h"
#include "gui/listbox.h"
#include "gui/numberfield.h"
#include "gui/toolkit.h"
#include "stats/chart.h"
#include "stats/statistics.h"
#include "support/catalogue.h"
#include "support/collection.h"

#include <algorithm>

namespace {

// Notification codes: only the list's is acted on; the fields and radio buttons are
// read when a button is pressed.
constexpr uint16_t RowPressed = 1, TempoEdited = 2, CharsEdited = 3, ErrorsEdited = 4;
constexpr uint16_t GroupsChosen = 5, PlainTextChosen = 6;
// Positions of the kind's radio buttons in their group.
constexpr uint8_t GroupsRadio = 1, PlainTextRadio = 2;

std::string KindText(uint8_t kind) {
  if (IsGroupsKind(kind)) return Tr("Zufällige Gruppen");
  if (IsPlainTextKind(kind)) return Tr("Klartext");
  return Tr("Art %s", {std::to_string(kind)}); // only a hand-edited file holds such a kind
}

} // namespace

std::string TestLine(const TestRecord &t) {
  return Tr("T%s, %s, %s Z, %s Fehler", {std::to_string(t.Tempo), KindText(t.Kind),
                                         std::to_string(t.Chars), std::to_string(t.Errors)});
}

NStatsOverview::NStatsOverview()
    : NView(StatsPageBounds()), TestLines(std::make_unique<NCollection>(MaxTests)) {
  const int16_t w = Bounds.Width(), h = Bounds.Height();
  const uint16_t font = UiFont();
  // The figures become label texts once, here, and stay as they were when the page was built; Draw
  // brings just the list up to date.
  ComputeTotals();
  // Wide arithmetic: the sums of a damaged record may lie far beyond 16 bits.
  const int64_t answers = std::max<int64_t>(1, SumAnswers);
  Insert(new NLabel(0, 0, Tr("Gedächtnistraining:"), font));
  Insert(new NLabel(10, 10, Tr("Anzahl Zeichen: %s", {std::to_string(AnswerTotal)}), font));
  // With 200 answers, 180 of them correct, this gives 20 * 100 / 200 = 10. The divisor is at least
  // 1, so a record without answers does not divide by zero.
  Insert(new NLabel(
      10, 20,
      Tr("Fehlerquote: %s%", {std::to_string((int64_t{SumAnswers} - SumCorrect) * 100 / answers)}),
      font));
  Insert(new NLabel(
      10, 30, Tr("Durschnittliche Zeit: %s s/18", {std::to_string(SumTime / answers)}), font));
  Insert(new NLabel(0, 45, Tr("Tests:"), font));
  FillList();
  TestListBox =
      new NListBox(MakeRect(10, 55, int16_t(w - 10), int16_t(h - 50)), TestLines.get(), RowPressed);
  Insert(TestListBox);
  Insert(new NButton(10, int16_t(h - 48), Tr("Neu"), cmTestNew));
  Insert(new NButton(110, int16_t(h - 48), Tr("Ändern"), cmTestChange));
  Insert(new NButton(210, int16_t(h - 48), Tr("Löschen"), cmTestDelete));
  Insert(new NLabel(10, int16_t(h - 25), Tr("Tempo:"), font));
  TempoField = new NNumberField(MakeRect(60, int16_t(h - 27), 100, int16_t(h - 16)), Tempo, 5, 300,
                                10, 10, 13, TempoEdited);
  Insert(TempoField);
  Insert(new NLabel(160, int16_t(h - 25), Tr("Zeichen:"), font));
  CharsField = new NNumberField(MakeRect(220, int16_t(h - 27), 290, int16_t(h - 16)), 150, 1, 32767,
                                50, 50, 9, CharsEdited);
  Insert(CharsField);
  Insert(new NLabel(160, int16_t(h - 15), Tr("Fehler:"), font));
  ErrorsField = new NNumberField(MakeRect(220, int16_t(h - 16), 290, int16_t(h - 5)), 0, 0, 32767,
                                 0, 1, 9, ErrorsEdited);
  Insert(ErrorsField);
  Insert(NewRadioButton(10, int16_t(h - 12), Tr("Gruppen"), 0, 0, GroupsChosen));
  Insert(NewRadioButton(80, int16_t(h - 12), Tr("Klartext"), 0, 0, PlainTextChosen));
  // Comes last, as it uses the list box, fields and radio buttons created above.
  ShowSelection();
}

NStatsOverview::~NStatsOverview() {
  // The list box refers to the lines: it goes first.
  delete TestListBox;
}

// Row i stands for TestList[i]; the clamp keeps a bad TestCount from reading outside the table.
// Change the test list before calling this: a change counted afterwards looks foreign to
// FollowTestList, which then drops the selection.
void NStatsOverview::FillList() {
  TestLines->FreeAllItems();
  for (int i = 0; i < std::clamp<int>(TestCount, 0, MaxTests); ++i)
    TestLines->AddString(TestLine(TestList[i]));
  SeenTestChanges = TestChangeCount;
}

void NStatsOverview::FollowTestList() {
  if (SeenTestChanges == TestChangeCount) return;
  FillList();
  TestListBox->Selected = -1;
  TestListBox->SetItems(TestLines.get());
  State |= sfRedraw;
}

void NStatsOverview::ShowSelection() {
  const int16_t selected = TestListBox->Selected;
  // Without a valid row the number fields keep their contents, and just the radio button goes back
  // to groups.
  if (selected < 0 || selected >= TestCount) {
    SetRadioIndex(this, GroupsRadio);
    return;
  }
  const TestRecord &t = TestList[selected];
  TempoField->DigitText = std::to_string(t.Tempo);
  CharsField->DigitText = std::to_string(t.Chars);
  ErrorsField->DigitText = std::to_string(t.Errors);
  for (NNumberField *f : {TempoField, CharsField, ErrorsField}) f->State |= sfRedraw;
  if (IsGroupsKind(t.Kind)) SetRadioIndex(this, GroupsRadio);
  if (IsPlainTextKind(t.Kind)) SetRadioIndex(this, PlainTextRadio);
}

TestRecord NStatsOverview::ReadFields() {
  TestRecord t;
  t.Tempo = std::clamp<int16_t>(TempoField->Value(), 5, 300);
  t.Chars = CharsField->Value();
  // 50 characters with 60 errors are taken as 50 errors.
  t.Errors = std::min(t.Chars, ErrorsField->Value());
  t.Kind = RadioIndex(this) == GroupsRadio ? GroupsKind : PlainTextKind;
  return t;
}

void NStatsOverview::Draw() {
  FollowTestList();
  NView::Draw();
}

void NStatsOverview::HandleEvent(uint16_t kind, uint16_t data) {
  const bool ours =
      (kind == evCommand && (data == cmTestNew || data == cmTestChange || data == cmTestDelete)) ||
      (kind == evNotify && data == RowPressed);
  if (!ours) {
    NView::HandleEvent(kind, data);
    return;
  }
  // Must run before the selection is used, as a stale row number could name another test.
  FollowTestList();
  int16_t &selected = TestListBox->Selected;
  const bool hasSelection = selected >= 0 && selected < TestCount;

  if (kind == evNotify) {
    ShowSelection();
  } else if (data == cmTestNew) {
    const TestRecord t = ReadFields();
    // Read before AddTest, since adding the last test that fits would also make the list look
    // full.
    const bool full = TestCount >= MaxTests;
    AddTest(t.Tempo, t.Chars, t.Kind);
    // AddTest is given no error count, so it is stored in the newest record, the last one, before
    // FillList builds its line.
    TestList[TestCount - 1].Errors = t.Errors;
    // A full list lost its oldest test: the selected one moved up a row.
    if (full && selected >= 0) --selected;
    // If the list was full, row 3 is row 2 by now, and row 0 has become -1, no selection, because
    // its test is gone.
    FillList();
    TestListBox->SetItems(TestLines.get());
    ShowSelection();
  } else if (hasSelection && data == cmTestChange) {
    // The test keeps its identity: a solution window may still be checking it.
    const TestRecord t = ReadFields();
    TestRecord &changed = TestList[selected];
    changed.Tempo = t.Tempo;
    changed.Chars = t.Chars;
    changed.Errors = t.Errors;
    changed.Kind = t.Kind;
    // Comes before FillList, which then notes the counter as this edit left it.
    NoteTestChange();
    FillList();
    TestListBox->SetItems(TestLines.get());
    // Shows the values as stored, for instance errors cut down to the character count.
    ShowSelection();
  } else if (hasSelection && data == cmTestDelete) {
    RemoveTest(selected);
    FillList();
    TestListBox->SetItems(TestLines.get());
  } else {
    // Change and delete without a selected row end here and cause no repaint.
    NView::HandleEvent(kind, data);
    return;
  }
  State |= sfRedraw;
}

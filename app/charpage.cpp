#include "app/charpage.h"

#include "engine/morse.h"
#include "engine/settings.h"
#include "gui/button.h"
#include "gui/inputline.h"
#include "gui/listbox.h"
#include "gui/msgbox.h"
#include "gui/toolkit.h"
#include "support/catalogue.h"
#include "support/collection.h"

namespace {

constexpr uint16_t SetEdited = 1, ComboChosen = 2;

} // namespace

NCharSetPage::NCharSetPage(const NRect &bounds)
    : NView(bounds), SetText(CharSet), SetSeen(SetText) {
  uint16_t font = UiFont();
  Insert(new NLabel(5, 10, Tr("Verwendete Zeichen:"), font));
  Insert(new NInputLine(MakeRect(5, 21, 279, 36), 255, &SetText, true, SetEdited));
  Insert(new NLabel(5, 39, Tr("Möglichkeiten:"), font));
  Insert(new NLabel(10, 50, "abcdefghijklmnopqrstuvwxyz\x84\x94\x81\x82$", font));
  Insert(new NLabel(10, 60, "0123456789.:-(),?/'=+;_", font));
  ComboList = new NListBox(MakeRect(5, 75, 279, 125), CharSetNames.get(), ComboChosen);
  Insert(ComboList);
  Insert(new NButton(5, 135, Tr("Speichern..."), cmSaveCombo));
  Insert(new NButton(200, 135, Tr("Löschen"), cmDeleteCombo));
}

void NCharSetPage::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evNotify && data == SetEdited) {
    // The line reports also when its editing ends without a change; its old text
    // must not then undo what another settings window set meanwhile.
    if (SetText == SetSeen) return;
    CharSet = FilterSet(SetText);
    SetSeen = SetText;
  } else if (kind == evNotify && data == ComboChosen) {
    // A press on an empty list selects nothing; there is no entry to take then.
    if (ComboList->Selected < 0) return;
    SetText = CharSetTexts->StringAt(ComboList->Selected);
    SetSeen = SetText;
    CharSet = FilterSet(SetText);
    State |= sfRedraw;
  } else if (kind == evCommand && data == cmSaveCombo) {
    SaveCombination();
  } else if (kind == evCommand && data == cmDeleteCombo) {
    DeleteCombination();
  } else {
    NView::HandleEvent(kind, data);
  }
}

void NCharSetPage::SaveCombination() {
  std::string name = InputBox(0, Tr("Bitte Geben Sie den Namen der Kombination ein:"), 255);
  if (name.empty()) return;
  int i = CharSetNames->IndexOfString(name);
  if (i >= 0) {
    std::string text = Tr("Soll ich die bestehende Zeichenkombination '%s' überschreiben?",
                          {CharSetNames->StringAt(i)});
    if (MessageBox(0, text, nullptr, ButtonsYesNo) == ResultYes) {
      CharSetTexts->FreeItemAt(i);
      CharSetTexts->InsertString(i, SetText);
    }
  } else if (CharSetNames->Count() >= CharSetNames->Capacity() ||
             CharSetTexts->Count() >= CharSetTexts->Capacity()) {
    // The collections have a fixed size: a full list refuses the new name.
    MessageBox(0,
               Tr("Es können höchstens %s Zeichenkombinationen gespeichert werden. Bitte "
                  "löschen Sie zuerst eine andere.",
                  {std::to_string(CharSetNames->Capacity())}),
               nullptr, ButtonsOK);
  } else {
    CharSetNames->AddString(name);
    CharSetTexts->AddString(SetText);
    ComboList->SetItems(CharSetNames.get());
  }
  State |= sfRedraw;
}

void NCharSetPage::DeleteCombination() {
  int i = ComboList->Selected;
  // Another settings window may have shortened the lists since this one was drawn.
  if (i < 0 || i >= ComboList->Count()) return;
  std::string text =
      Tr("Wollen sie die Zeichenkombination '%s' wirklich löschen?", {CharSetNames->StringAt(i)});
  if (MessageBox(0, text, nullptr, ButtonsYesNo) != ResultYes) return;
  CharSetNames->FreeItemAt(i);
  CharSetTexts->FreeItemAt(i);
  ComboList->SetItems(CharSetNames.get());
  State |= sfRedraw;
}

/*
 * Holds the trainer's settings as globals that already carry simple defaults, except that the two
 * combination collections stay null until SetDefaultSettings creates them. That function must
 * therefore run before the collections are used, and running it again discards every changed
 * setting. CharSetChosen only looks at CharSet, so it can be asked at any time.
 */
#include "engine/settings.h"

#include "engine/keyer.h"
#include "gfx/sprite.h"
#include "gui/msgbox.h"
#include "support/catalogue.h"

std::string TestText = "vvv";
int16_t Tempo = 30;
int16_t CharPause = 10;
int16_t TonePitch = 1000;
std::string CharSet;
std::unique_ptr<NCollection> CharSetNames;
std::unique_ptr<NCollection> CharSetTexts;
std::string TextFileDir;

void SetDefaultSettings() {
  TextFileDir.clear();
  TestText = "vvv";
  Tempo = 30;
  CharPause = 10;
  TonePitch = 1000;
  // Comes after the assignments above, because the unit length has to follow from the new values.
  PrepareTiming();

  CharSetNames = std::make_unique<NCollection>(CharSetCapacity);
  CharSetTexts = std::make_unique<NCollection>(CharSetCapacity);
  static const char *const combinations[][2] = {
      {"Alle Zeichen", "abcdefghijklmnopqrstuvwxyz\x84\x94\x81\x82$0123456789.:-(),?/'=+;_"},
      {"Buchstaben", "abcdefghijklmnopqrstuvwxyz\x84\x94\x81\x82$"},
      {"Buchstaben und Zahlen", "abcdefghijklmnopqrstuvwxyz\x84\x94\x81\x82$0123456789"},
      {"Sonderzeichen", ".:-(),?/'=+;_"},
  };
  for (const auto &[name, chars] : combinations) {
    CharSetNames->AddString(name);
    CharSetTexts->AddString(chars);
  }
  // Entry 0 is the first pair of the table, so reordering the table changes the default.
  CharSet = CharSetTexts->StringAt(0);
}

bool CharSetChosen() {
  if (!CharSet.empty()) return true;
  MessageBox(0,
             Tr("Was wollen Sie üben?\r"
                "Geben Sie zuerst im Einstellungsfenster die Zeichen ein, die Sie Üben wollen.\r"
                "Dann können Sie es nocheinmal versuchen."),
             GuiImages[InfoImage], ButtonsOK);
  return false;
}

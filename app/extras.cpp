#include "app/extras.h"

#include "app/bandpage.h"
#include "app/coursewindow.h"
#include "app/speedpage.h"
#include "course/recent.h"
#include "gfx/sprite.h"
#include "gui/keyboard.h"
#include "gui/msgbox.h"
#include "gui/toolkit.h"
#include "sending/resultspage.h"
#include "sending/sendwindow.h"
#include "stats/sidefile.h"
#include "stats/sidefilepage.h"
#include "support/catalogue.h"

namespace {
bool On = false;
// Whether the side file is saved at the end: they were on at some time in this run
// (what they kept then is not lost by switching them off), or remembered as on.
bool Touched = false;

// The switch as the side file remembers it (false when it holds none).
bool Remembered() {
  const std::string *record = FindSideRecord(ExtrasTag);
  return record && *record == "1";
}

void Remember() {
  PutSideRecord(ExtrasTag, On ? "1" : "0");
}

// Everything that follows the switch.
void Follow() {
  KeyExtras = On; // Enter and Escape in the message and input boxes
  CourseExtras = On;
  FollowExtraSpacing(On); // the keyer's spacing for speeds typed in wpm
  FollowBandConditions(On);
}
} // namespace

bool ExtrasOn() {
  return On;
}

void StartExtras(bool commandLine) {
  RegisterExtensions();
  On = commandLine || Remembered();
  Touched = On;
  if (On) Remember();
  Follow();
}

std::string ExtrasToggledText(bool on) {
  return on ? Tr("Erweiterungen eingeschaltet;\rsie bleiben es bei den nächsten Starts.")
            : Tr("Erweiterungen ausgeschaltet;\rsie bleiben es bei den nächsten Starts.");
}

void SwitchExtras(bool on) {
  RegisterExtensions();
  On = on;
  Touched = Touched || on;
  Remember();
  Follow();
}

void ToggleExtras() {
  SwitchExtras(!On);
  MessageBox(0, ExtrasToggledText(On), GuiImages[InfoImage], ButtonsOK);
}

bool SideFileWanted() {
  return Touched;
}

std::vector<NMenuExtension> &MenuExtensions() {
  static std::vector<NMenuExtension> entries;
  return entries;
}

std::vector<NPageExtension> &SettingsExtensions() {
  static std::vector<NPageExtension> pages;
  return pages;
}

std::vector<NPageExtension> &StatsExtensions() {
  static std::vector<NPageExtension> pages;
  return pages;
}

void RegisterExtensions() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  SettingsExtensions().push_back(
      {TrLater("Band"), [](const NRect &page) { return new NBandPage(page); }});
  MenuExtensions().push_back({TrLater("Kurs"), [] { return new NCourseWindow(); }});
  MenuExtensions().push_back({TrLater("Geben üben"), [] { return new NSendWindow(); }});
  StatsExtensions().push_back(
      {TrLater("Geben"), [](const NRect &page) { return new NSendResultsPage(page); }});
  StatsExtensions().push_back(
      {TrLater("Zusatzdatei"), [](const NRect &page) { return new NSideFilePage(page); }});
}

// The extensions' switch and the places they join the program: entries below the main
// menu's, a fourth tab of the settings window, a fifth page of the statistics window.
// Switched off (the default), nothing of them shows and the side file is not written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/view.h"

// The side file's record of the switch: "1" on, "0" off.
constexpr const char *ExtrasTag = "XTRA";

bool ExtrasOn();
// At the start, after the side file was read: on when asked for on the command line
// (and then remembered) or remembered from an earlier run.
void StartExtras(bool commandLine);
// Switches them on or off, remembered in the side file.
void SwitchExtras(bool on);
// Ctrl+E: switches them over and says in a message box what was switched.
void ToggleExtras();
// The text of that message box after the switch to on or off.
std::string ExtrasToggledText(bool on);
// Whether the side file is written at the end: when the extensions were on at any
// time in this run (remembered, --extras or switched on), also if they are off by
// then. A side file the extensions never touched in this run stays as it is.
bool SideFileWanted();

// --- where the extensions join the program ---
// A main-menu entry; Open makes the window it opens (nullptr: none). Texts and titles
// are the German ones, looked up in the catalogue where they are shown (TrLater).
struct NMenuExtension {
  std::string Text;
  std::function<NView *()> Open;
};
// A page of a notebook; Make builds its view for the page area given.
struct NPageExtension {
  std::string Title;
  std::function<NView *(const NRect &page)> Make;
};
// The registered entries and pages, in the order they were added; shown only while
// the extensions are on.
std::vector<NMenuExtension> &MenuExtensions();
std::vector<NPageExtension> &SettingsExtensions();
std::vector<NPageExtension> &StatsExtensions();
// Registers the extensions the program has (once; StartExtras does it).
void RegisterExtensions();

/*
 * Runs the main desktop: a modal loop from which the right mouse button, F10 or the Menu key opens
 * the main menu. The chosen code goes to RunCommand, which inserts a new window into the desktop,
 * shows the information box or ends the loop. The menu is built anew at each opening, so it
 * follows the extensions' switch without further notice. RunMainDesktop shows its start-up boxes
 * before it enters the loop.
 */
#include "app/desktop.h"

#include "app/extras.h"
#include "app/settingswindow.h"
#include "app/statswindow.h"
#include "gfx/sprite.h"
#include "gui/menu.h"
#include "gui/msgbox.h"
#include "gui/view.h"
#include "support/catalogue.h"
#include "training/grouptraining.h"
#include "training/memorytraining.h"
#include "training/texttraining.h"

#include "platform/platform.h"
#include "support/mouse.h"

#include <memory>

NMainDesktop::NMainDesktop() : NDesktop(14) {
  Pattern = 0xA5A5;
  Colour2 = 7;
}

// The main menu's entries, top to bottom.
static NMenuItem *MainMenu() {
  // The extensions' entries below the program's own, while they are on.
  NMenuItem *items = nullptr;
  if (ExtrasOn()) {
    const auto &entries = MenuExtensions();
    // Each new item is put in front of the list so far, so the menu is built from the bottom up
    // and this loop counts down. The code still carries the entry's own index: the second entry, k
    // = 1, gets 101, which RunCommand turns back into index 1.
    for (size_t k = entries.size(); k-- > 0;)
      items = NewMenuItem(Tr(entries[k].Text), static_cast<uint16_t>(cmFirstExtension + k), items);
  }
  items = NewMenuItem(Tr("Programmende"), cmQuit, items);
  items = NewMenuItem(Tr("Info"), cmInfo, items);
  items = NewMenuItem(Tr("Statistik"), cmStatistics, items);
  items = NewMenuItem(Tr("Einstellungen"), cmSettings, items);
  items = NewMenuItem(Tr("Text üben"), cmTextPractice, items);
  items = NewMenuItem(Tr("Zufällige Gruppen"), cmRandomGroups, items);
  items = NewMenuItem(Tr("Gedächtnistraining"), cmMemoryTraining, items);
  return items;
}

void NMainDesktop::RightClick() {
  RunCommand(PopupMenu(MainMenu()));
}

void NMainDesktop::HandleEvent(uint16_t kind, uint16_t data) {
  if (kind == evKey && (data == kbF10 || data == kbMenu) && DeliveringLoop() == this) {
    bool atPointer = MouseInView() && !ChildAt(MouseX, MouseY);
    RunCommand(PopupMenuByKeys(MainMenu(), atPointer ? MouseX : 0, atPointer ? MouseY : 0));
  } else if (kind == evKey && data == kbCtrlE) {
    ToggleExtras();
  } else {
    NDesktop::HandleEvent(kind, data);
  }
}

void NMainDesktop::RunCommand(uint16_t code) {
  NView *window = nullptr;
  switch (code) {
  case cmMemoryTraining: window = NewMemoryTraining(); break;
  // The window is told the state of the switch at the moment it opens.
  case cmRandomGroups: window = new NGroupTraining(ExtrasOn()); break;
  case cmTextPractice: window = new NTextTraining(ExtrasOn()); break;
  case cmSettings: window = new NSettingsWindow(); break;
  case cmStatistics: window = new NStatsWindow(); break;
  case cmInfo: MessageBox(0, "  Zirpel V1.0", GuiImages[InfoImage], ButtonsOK); break;
  case cmQuit:
    EndModal(cmQuit);
    State |= sfClosing;
    break;
  default: // an extension's entry, or the menu dismissed
    // A dismissed menu gives 0, which fails the first test and leaves window null. That test must
    // come before the subtraction is used, as a code below cmFirstExtension would give a negative
    // index.
    if (code >= cmFirstExtension && code - cmFirstExtension < int(MenuExtensions().size()))
      window = MenuExtensions()[code - cmFirstExtension].Open();
    break;
  }
  // Null when nothing was chosen, when the command opens no window, or when an extension's Open
  // returned none.
  if (window) {
    Insert(window);
    State |= sfRedraw;
  }
}

const std::string &NoSoundText() {
  return Tr("Keine Tonausgabe: es ist kein Audiogerät da,\roder es ist ausgefallen.");
}

uint16_t NMainDesktop::Execute() {
  NModalScope scope(this);
  if (!scope.Entered) return 0;
  BeginModal();
  while (ModalRunning()) {
    ModalPass();
    // Asked after each pass and not just at the start, because the output can also fail while the
    // program runs. ToldNoSound keeps the message from coming back at the next pass.
    if (!ToldNoSound && Platform->NoSoundOutput()) {
      ToldNoSound = true;
      MessageBox(0, NoSoundText(), nullptr, ButtonsOK);
    }
  }
  return EndCommand;
}

const std::string &WelcomeText() {
  return Tr("Willkommen bei Zirpel!\r\rDas Menü öffnet die rechte Maustaste über dem freien "
            "Hintergrund, oder die Taste F10.\r\rGedächtnistraining: einzelne Zeichen hören "
            "und gleich tippen.\rZufällige Gruppen, Text üben: hören, mitschreiben, danach "
            "vergleichen.\rEinstellungen: Tempo, Ton und die Zeichen zum Üben.\rStatistik: "
            "Ihre Fortschritte.");
}

void RunMainDesktop(const std::string &notice, bool welcome) {
  auto desktop = std::make_unique<NMainDesktop>();
  // The loop has not started yet, so the desktop is drawn here to stand behind the boxes.
  if (!notice.empty() || welcome) RedrawView(desktop.get());
  if (!notice.empty()) MessageBox(0, notice, GuiImages[InfoImage], ButtonsOK);
  // A box the specified program does not have: Enter and Escape close it, too.
  if (welcome) MessageBox(0, WelcomeText(), GuiImages[InfoImage], ButtonsOK, true);
  desktop->Execute();
}

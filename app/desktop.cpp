/*
 * Turns a right click into a popup menu and the chosen code into a window, a message box or the
 * end of the loop. New windows are inserted into the desktop and then run inside its loop.
 */
#include "app/desktop.h"

#include "app/settingswindow.h"
#include "app/statswindow.h"
#include "gfx/sprite.h"
#include "gui/menu.h"
#include "gui/msgbox.h"
#include "gui/view.h"
#include "training/grouptraining.h"
#include "training/memorytraining.h"
#include "training/texttraining.h"

#include "platform/platform.h"

#include <memory>

NMainDesktop::NMainDesktop() : NDesktop(14) {
  Pattern = 0xA5A5;
  Colour2 = 7;
}

void NMainDesktop::RightClick() {
  // Built from the bottom entry up, since each new item takes the one below it as its successor.
  NMenuItem *items = NewMenuItem("Programmende", cmQuit, nullptr);
  items = NewMenuItem("Info", cmInfo, items);
  items = NewMenuItem("Statistik", cmStatistics, items);
  items = NewMenuItem("Einstellungen", cmSettings, items);
  // The literal is split because a hex escape swallows every hex digit after it, here the b and e
  // of "ben".
  items = NewMenuItem("Text \x81"
                      "ben",
                      cmTextPractice, items);
  items = NewMenuItem("Zuf\x84llige Gruppen", cmRandomGroups, items);
  items = NewMenuItem("Ged\x84"
                      "chtnistraining",
                      cmMemoryTraining, items);
  RunCommand(PopupMenu(items));
}

void NMainDesktop::RunCommand(uint16_t code) {
  NView *window = nullptr;
  switch (code) {
  case cmMemoryTraining: window = NewMemoryTraining(); break;
  case cmRandomGroups: window = new NGroupTraining(); break;
  case cmTextPractice: window = new NTextTraining(); break;
  case cmSettings: window = new NSettingsWindow(); break;
  case cmStatistics: window = new NStatsWindow(); break;
  case cmInfo: MessageBox(0, "  Zirpel V1.0", GuiImages[InfoImage], ButtonsOK); break;
  case cmQuit: State |= sfEndModal | sfClosing; break;
  default: break; // menu dismissed
  }
  if (window) {
    Insert(window);
    State |= sfRedraw;
  }
}

const char *const NoSoundText =
    "Keine Tonausgabe: es ist kein Audioger\x84t da,\roder es ist ausgefallen.";

void NMainDesktop::Execute() {
  NModalScope scope(this);
  if (!scope.Entered) return;
  BeginModal();
  while (ModalRunning()) {
    ModalPass();
    // Asked again on each pass until told, so sound that fails later is reported too.
    if (!ToldNoSound && Platform->NoSoundOutput()) {
      ToldNoSound = true;
      MessageBox(0, NoSoundText, nullptr, ButtonsOK);
    }
  }
}

void RunMainDesktop(const std::string &notice) {
  auto desktop = std::make_unique<NMainDesktop>();
  if (!notice.empty()) {
    // The desktop's loop has not started yet, so it is drawn once here to stand behind the box.
    RedrawView(desktop.get());
    MessageBox(0, notice, GuiImages[InfoImage], ButtonsOK);
  }
  desktop->Execute();
}

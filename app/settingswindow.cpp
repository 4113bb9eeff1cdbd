#include "app/settingswindow.h"

#include "app/charpage.h"
#include "app/speedpage.h"
#include "app/tonepage.h"
#include "gui/notebook.h"
#include "support/catalogue.h"

namespace {

constexpr int16_t WindowWidth = 300, WindowHeight = 200;
constexpr uint8_t PageColour = 7;

NRect RandomPlace() {
  NRect r;
  r.PlaceRandomly(WindowWidth, WindowHeight);
  return r;
}

} // namespace

NSettingsWindow::NSettingsWindow() : NMorseWindow(RandomPlace(), Tr("Einstellungen")) {
  // Every page fills the notebook's page area.
  const NRect page = MakeRect(2, 17, 287, 172);
  NTab *tabs = NewTab(Tr("Geschwindigkeit"), new NSpeedPage(page), PageColour,
                      NewTab(Tr("Ton"), new NTonePage(page), PageColour,
                             NewTab(Tr("Zeichen"), new NCharSetPage(page), PageColour, nullptr)));
  Notebook = new NNotebook(MakeRect(5, 20, 294, 194), 0, 0, 0, tabs);
  Insert(Notebook);
}

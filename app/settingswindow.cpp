/*
 * Builds the settings window by chaining tabs into one list, from the last tab to the first, and
 * handing that list to a notebook. The pages change the settings themselves; the window adds only
 * Sending, which tells its loop whether text is still being sounded.
 */
#include "app/settingswindow.h"

#include "engine/keyer.h"

#include "app/charpage.h"
#include "app/extras.h"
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
  // The extensions' tabs after the program's own, while they are on.
  NTab *tabs = nullptr;
  if (ExtrasOn()) {
    const auto &pages = SettingsExtensions();
    // Walks backwards because NewTab takes the tabs that follow as its last argument: of three
    // pages, page 2 is made first and page 0 ends up in front.
    for (size_t k = pages.size(); k-- > 0;)
      tabs = NewTab(Tr(pages[k].Title), pages[k].Make(page), PageColour, tabs);
  }
  tabs = NewTab(Tr("Geschwindigkeit"), new NSpeedPage(page), PageColour,
                NewTab(Tr("Ton"), new NTonePage(page), PageColour,
                       NewTab(Tr("Zeichen"), new NCharSetPage(page), PageColour, tabs)));
  Notebook = new NNotebook(MakeRect(5, 20, 294, 194), 0, 0, 0, tabs);
  Insert(Notebook);
}

bool NSettingsWindow::Sending() const {
  // Reaching the end of the text is not enough: the key must be idle too.
  return SendPos < SendString.size() || KeyBit != KeyIdle;
}

/*
 * Builds the statistics window: the program's chart pages and, with the extensions on, their pages
 * are chained into one tab list, last tab first, which the notebook receives whole.
 */
#include "app/statswindow.h"

#include "app/extras.h"
#include "gfx/graphics.h"
#include "gui/notebook.h"
#include "stats/chart.h"
#include "stats/letterschart.h"
#include "stats/memorychart.h"
#include "stats/statsoverview.h"
#include "stats/testschart.h"
#include "support/catalogue.h"

namespace {

constexpr uint8_t PageColour = 7;

} // namespace

NStatsWindow::NStatsWindow()
    : NWindow(MakeRect(0, 0, int16_t(ScreenWidth - 1), int16_t(ScreenHeight - 1)),
              Tr("Statistik")) {
  // The extensions' pages after the program's own, while they are on.
  NTab *tabs = nullptr;
  if (ExtrasOn()) {
    const auto &pages = StatsExtensions();
    // Counts down to 0 so the first registered page ends up in front; with no pages the test fails
    // at once, before the unsigned k is used.
    for (size_t k = pages.size(); k-- > 0;)
      tabs = NewTab(Tr(pages[k].Title), pages[k].Make(StatsPageBounds()), PageColour, tabs);
  }
  tabs = NewTab(Tr("Übersicht"), new NStatsOverview(), PageColour,
                NewTab(Tr("Ged. Training"), new NMemoryChart(), PageColour,
                       NewTab(Tr("Buchstaben"), new NLettersChart(), PageColour,
                              NewTab(Tr("Tests"), new NTestsChart(), PageColour, tabs))));
  // Margins are taken from the screen size: at 320 x 200 the notebook spans 5,20 to 314,194.
  Notebook = new NNotebook(MakeRect(5, 20, int16_t(ScreenWidth - 6), int16_t(ScreenHeight - 6)), 0,
                           0, 0, tabs);
  Insert(Notebook);
}

/*
 * Builds the full-screen statistics window as one notebook whose four chart pages are linked as
 * tabs, each NewTab taking its right-hand neighbour last.
 */
#include "app/statswindow.h"

#include "gfx/graphics.h"
#include "gui/notebook.h"
#include "stats/letterschart.h"
#include "stats/memorychart.h"
#include "stats/statsoverview.h"
#include "stats/testschart.h"

namespace {

constexpr uint8_t PageColour = 7;

} // namespace

NStatsWindow::NStatsWindow()
    : NWindow(MakeRect(0, 0, int16_t(ScreenWidth - 1), int16_t(ScreenHeight - 1)), "Statistik") {
  NTab *tabs = NewTab("\x9A"
                      "bersicht",
                      new NStatsOverview(), PageColour,
                      NewTab("Ged. Training", new NMemoryChart(), PageColour,
                             NewTab("Buchstaben", new NLettersChart(), PageColour,
                                    NewTab("Tests", new NTestsChart(), PageColour, nullptr))));
  // Edges are inclusive: at 320 x 200 the notebook ends at 314 and 194, leaving five pixels free
  // right and below.
  Notebook = new NNotebook(MakeRect(5, 20, int16_t(ScreenWidth - 6), int16_t(ScreenHeight - 6)), 0,
                           0, 0, tabs);
  Insert(Notebook);
}

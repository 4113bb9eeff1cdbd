#include "app/statswindow.h"

#include "gfx/graphics.h"
#include "gui/notebook.h"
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
  NTab *tabs = NewTab(Tr("Übersicht"), new NStatsOverview(), PageColour,
                      NewTab(Tr("Ged. Training"), new NMemoryChart(), PageColour,
                             NewTab(Tr("Buchstaben"), new NLettersChart(), PageColour,
                                    NewTab(Tr("Tests"), new NTestsChart(), PageColour, nullptr))));
  Notebook = new NNotebook(MakeRect(5, 20, int16_t(ScreenWidth - 6), int16_t(ScreenHeight - 6)), 0,
                           0, 0, tabs);
  Insert(Notebook);
}

// What the page's script asks of the program itself.
#include "stats/statistics.h"

#include <emscripten.h>

extern "C" {
// Saves the statistics as "Programmende" does, when the page is hidden or left
// and before an export (the page calls it only after start-up, once they are loaded).
EMSCRIPTEN_KEEPALIVE void zirpel_save_statistics() {
  SaveStatistics();
}
}

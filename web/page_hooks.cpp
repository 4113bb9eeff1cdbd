// What the page asks of the program itself: the statistics saved as
// "Programmende" saves them, when the page is hidden or left and before an
// export. The platform runs it at the program's next idle turn, after start-up,
// once the statistics are loaded.
#include "platform/web_platform.h"
#include "stats/statsfile.h"

namespace {
const bool Registered = (SetPageSaveHandler([] { SaveStatistics(); }), true);
} // namespace

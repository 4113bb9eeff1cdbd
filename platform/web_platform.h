// The browser backend: the program's page (a canvas), keyboard and mouse through
// the browser's events, the clock, and the speaker through Web Audio. Built only
// with Emscripten; the page's script (web/) provides the canvas, starts the
// sound on the first user gesture and keeps the files in the browser's storage.
#pragma once

#include "platform/platform.h"

#include <memory>

#ifdef __EMSCRIPTEN__
// Creates the browser platform and registers its input handlers. One at a time.
std::unique_ptr<NPlatform> CreateWebPlatform();

// Keeps the browser's copy of the statistics current. A browser that quits,
// reloads, navigates away or is killed gives the page no time to write at the
// end (its storage is only asynchronous), so the platform runs the handler at
// the program's idle turns: at the first one (start-up is over, the statistics
// are loaded), every PageKeepMicros after it, and when the page asks (hidden
// or left, and before an export). The handler saves what changed since its
// last save; with always (the export's request), whatever it holds.
// The page's script cannot call into the program while it waits for the
// browser, hence the idle turns: there, on the program's own stack, a save may
// itself wait for the browser's storage (Emscripten's fsync writes the file
// system to IndexedDB, so every save is stored before it returns).
void SetPageSaveHandler(void (*handler)(bool always));
// The page's check box of the extensions: handler(on) runs at the program's next
// idle turn after the box was changed, on the program's own stack. ShowPageExtras
// sets the box to what the program has (at the start, after every switch).
void SetPageExtrasHandler(void (*handler)(bool on));
void ShowPageExtras(bool on);
// Half a second: with the save's own few milliseconds and an idle wait that
// ends at the next clock tick, whatever changed is stored well within a second.
constexpr uint64_t PageKeepMicros = 500000;
#endif

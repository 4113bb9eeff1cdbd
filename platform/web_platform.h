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

// What the page asks the program to save (the statistics) when it is hidden or
// left and before an export. The page's script cannot call into the program
// while it waits for the browser; the handler runs at the start of the
// program's next idle wait instead, on the program's own stack, where a save
// may itself wait for the browser's storage (Emscripten's fsync writes the
// file system to IndexedDB, so every save is flushed before it returns).
void SetPageSaveHandler(void (*handler)());
#endif

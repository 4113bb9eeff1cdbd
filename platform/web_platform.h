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
#endif

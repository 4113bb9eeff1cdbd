// The SDL backend's watch on the X server: a lost display connection and the
// program's window destroyed by another client (xkill, a window manager's "destroy").
#pragma once

#include <SDL.h>

// When SDL runs on X11: installs Xlib's handlers for the fatal I/O error and for
// protocol errors, and has SDL pass on the window system's events. A lost connection
// ends the program at once: the save of an abnormal end, a line on standard error,
// exit code 1, and no further call into SDL or Xlib (they would block or spin on the
// dead connection). Does nothing under other video drivers.
void WatchX11();
// The window whose loss is watched from now on (nullptr: the last one stays).
void WatchX11Window(SDL_Window *window);
// True once the watched window was destroyed from outside: by its DestroyNotify
// event, or by a request that failed because it is gone. Such errors are ignored.
bool X11WindowLost(const SDL_Event *event = nullptr);
// Waits until the X server has answered every request made so far, so that the errors
// of a lost window's destruction reach the handler that ignores them.
void SettleX11();
// True on an X server without a window manager, which alone could make a window
// fullscreen: there the window is resized to cover the screen itself.
bool X11WithoutWindowManager();

// The SDL backend's watch on the X server: a lost display connection and the
// program's window destroyed by another client (xkill, a window manager's "destroy").
#pragma once

#include "platform/platform.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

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
// The X server's own time of a key or button event, which SDL passes on (as the
// window system's event) just before the key or button event it makes of it.
struct NX11Input {
  enum { NoInput, KeyDown, KeyUp, ButtonDown, ButtonUp } Kind = NoInput;
  int Button = 0;    // SDL's number of the button (SDL_BUTTON_LEFT ...)
  uint32_t Time = 0; // the server's milliseconds
};
// The input event behind a window system's event; NoInput for any other.
NX11Input X11InputOf(const SDL_Event &event);
// True on an X server without a window manager, which alone could make a window
// fullscreen: there the window is resized to cover the screen itself.
bool X11WithoutWindowManager();

// The frame shown in a window on X11 through the server's Render extension, which
// scales it: the program sends the 320 x 200 pixels that changed, however large the
// window is. (A window surface of 2560 x 1600, the first window on a 4K desktop,
// holds 16 MB that the first frame writes, sends and has the server read.)
class NX11Picture {
public:
  // Null when SDL does not run on X11, or the server or the window's visual does
  // not allow it.
  static std::unique_ptr<NX11Picture> Create(SDL_Window *window);
  ~NX11Picture();
  NX11Picture(const NX11Picture &) = delete;
  NX11Picture &operator=(const NX11Picture &) = delete;
  // Shows the rectangles of the framebuffer through the palette, scaled by
  // scale with the frame's corner at (x, y) of the window; whole: the entire frame
  // and black around it in the window of width x height. False, with nothing
  // drawn, at a scale the server would not show exactly (from 18 on).
  bool Show(const uint8_t *framebuffer, const NPalette &palette,
            const std::vector<NFrameRect> &rects, int x, int y, int scale, bool whole, int width,
            int height);

private:
  struct NResources;
  explicit NX11Picture(std::unique_ptr<NResources> r);
  std::unique_ptr<NResources> R;
};

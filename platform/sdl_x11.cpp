#include "platform/sdl_x11.h"

#include "platform/ending.h"
#include "platform/platform.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
Display *WatchedDisplay = nullptr;
::Window Watched = 0;
bool Lost = false;
int (*PreviousErrorHandler)(Display *, XErrorEvent *) = nullptr;

int OnIoError(Display *) {
  RunSaveBeforeExit();
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", PlatformTexts.DisplayLost.c_str());
  std::fflush(stderr);
  _exit(1);
}

int OnError(Display *display, XErrorEvent *error) {
  // A request about the window that is gone (drawing, input selection, its final
  // destruction) fails; the program ends as if the window had been closed.
  if (Lost || (Watched && error->resourceid == Watched)) {
    Lost = true;
    return 0;
  }
  RunSaveBeforeExit(); // the default handler ends the program
  return PreviousErrorHandler ? PreviousErrorHandler(display, error) : 0;
}
// SDL sets handlers of its own at times and puts back the one it found, which may be
// older than ours: ours is put in place again wherever it matters.
void InstallErrorHandler() {
  auto previous = XSetErrorHandler(OnError);
  if (previous != OnError) PreviousErrorHandler = previous;
}
} // namespace

void WatchX11() {
  const char *driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  XSetIOErrorHandler(OnIoError);
  InstallErrorHandler();
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void WatchX11Window(SDL_Window *window) {
  // The window's own destruction fails later (Xlib reports errors asynchronously),
  // so a lost window stays known until another one is watched.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  InstallErrorHandler();
  WatchedDisplay = info.info.x11.display;
  Watched = info.info.x11.window;
  Lost = false;
}

void SettleX11() {
  // SDL puts back Xlib's default handler when it shuts down, and that one ends the
  // program for an error that is still on its way.
  if (!WatchedDisplay) return;
  InstallErrorHandler();
  XSync(WatchedDisplay, False);
}

bool X11WindowLost(const SDL_Event *event) {
  if (event && event->type == SDL_SYSWMEVENT && Watched &&
      event->syswm.msg->subsystem == SDL_SYSWM_X11) {
    const XEvent &x = event->syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == Watched) Lost = true;
  }
  return Lost;
}

bool X11WithoutWindowManager() {
  if (!WatchedDisplay) return false;
  // A window manager following the common conventions names its check window here.
  const Atom check = XInternAtom(WatchedDisplay, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char *value = nullptr;
  const bool found =
      XGetWindowProperty(WatchedDisplay, DefaultRootWindow(WatchedDisplay), check, 0, 1, False,
                         AnyPropertyType, &type, &format, &items, &left, &value) == Success &&
      items > 0;
  if (value) XFree(value);
  return !found;
}

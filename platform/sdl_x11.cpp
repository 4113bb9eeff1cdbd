#include "platform/sdl_x11.h"

#include "platform/ending.h"
#include "platform/platform.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
Display *WatchedDisplay = nullptr;
::Window Watched = 0;
XID WatchedPicture = 0; // the Render picture of the watched window, if any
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
  // The server frees the window's Render picture with it.
  if (Lost || (Watched && error->resourceid == Watched) ||
      (WatchedPicture && error->resourceid == WatchedPicture)) {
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

NX11Input X11InputOf(const SDL_Event &event) {
  NX11Input in;
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return in;
  const XEvent &x = event.syswm.msg->msg.x11.event;
  switch (x.type) {
  case KeyPress:
  case KeyRelease:
    in.Kind = x.type == KeyPress ? NX11Input::KeyDown : NX11Input::KeyUp;
    in.Time = static_cast<uint32_t>(x.xkey.time);
    break;
  case ButtonPress:
  case ButtonRelease:
    // Buttons 4 to 7 are the wheel's; 8 and 9 SDL's X1 and X2.
    if (x.xbutton.button >= 4 && x.xbutton.button <= 7) break;
    in.Kind = x.type == ButtonPress ? NX11Input::ButtonDown : NX11Input::ButtonUp;
    in.Button = static_cast<int>(x.xbutton.button > 7 ? x.xbutton.button - 4 : x.xbutton.button);
    in.Time = static_cast<uint32_t>(x.xbutton.time);
    break;
  default: break;
  }
  return in;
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

// --- the frame scaled by the X server -----------------------------------------

struct NX11Picture::NResources {
  Display *X = nullptr;
  ::Window Window = 0;
  Pixmap Frame = 0;   // the 320 x 200 frame, 24-bit
  Picture Source = 0; // the frame, scaled by its transform
  Picture Target = 0; // the window
  GC Gc = nullptr;
  XImage *Image = nullptr; // over Pixels
  std::vector<uint32_t> Pixels = std::vector<uint32_t>(FrameWidth * FrameHeight);
  int RedShift = 16, GreenShift = 8, BlueShift = 0;
  int Scale = 0; // of the transform set
};

std::unique_ptr<NX11Picture> NX11Picture::Create(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  Display *x = info.info.x11.display;
  int event = 0, error = 0;
  if (!XRenderQueryExtension(x, &event, &error)) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x, info.info.x11.window, &attributes)) return nullptr;
  XRenderPictFormat *target = XRenderFindVisualFormat(x, attributes.visual);
  XRenderPictFormat *frame = XRenderFindStandardFormat(x, PictStandardRGB24);
  if (!target || !frame) return nullptr;
  auto r = std::make_unique<NResources>();
  r->X = x;
  r->Window = info.info.x11.window;
  r->Image = XCreateImage(x, nullptr, 24, ZPixmap, 0, reinterpret_cast<char *>(r->Pixels.data()),
                          FrameWidth, FrameHeight, 32, FrameWidth * 4);
  if (!r->Image || r->Image->bits_per_pixel != 32) {
    if (r->Image) r->Image->data = nullptr; // the pixels are the vector's
    if (r->Image) XDestroyImage(r->Image);
    return nullptr;
  }
  // The pixels are written as this machine's 32-bit words; Xlib swaps them for a
  // server of the other byte order.
  const uint32_t one = 1;
  r->Image->byte_order = *reinterpret_cast<const uint8_t *>(&one) ? LSBFirst : MSBFirst;
  r->RedShift = frame->direct.red;
  r->GreenShift = frame->direct.green;
  r->BlueShift = frame->direct.blue;
  r->Frame = XCreatePixmap(x, r->Window, FrameWidth, FrameHeight, 24);
  r->Gc = XCreateGC(x, r->Frame, 0, nullptr);
  r->Source = XRenderCreatePicture(x, r->Frame, frame, 0, nullptr);
  XRenderSetPictureFilter(x, r->Source, FilterNearest, nullptr, 0);
  r->Target = XRenderCreatePicture(x, r->Window, target, 0, nullptr);
  WatchedPicture = r->Target;
  return std::unique_ptr<NX11Picture>(new NX11Picture(std::move(r)));
}

NX11Picture::NX11Picture(std::unique_ptr<NResources> r) : R(std::move(r)) {}

NX11Picture::~NX11Picture() {
  // After the window was destroyed from outside its picture is gone with it; the
  // error of freeing it again is ignored.
  XRenderFreePicture(R->X, R->Target);
  XRenderFreePicture(R->X, R->Source);
  XFreeGC(R->X, R->Gc);
  XFreePixmap(R->X, R->Frame);
  R->Image->data = nullptr;
  XDestroyImage(R->Image);
  XFlush(R->X);
}

namespace {
// The server's nearest sampling steps through a window row by the transform's
// 1/scale in 16.16 fixed point, which is a little short: window pixel u samples
// the frame at (u + 0.5) * step less a fixed-point epsilon. True when this still
// gives frame column u / scale across the frame's whole width (every scale up to
// 17 does; at 18 frame column 114 would begin one window pixel late).
bool ScaleExact(int scale, XFixed step) {
  for (int64_t u = 0; u < int64_t(FrameWidth) * scale; ++u)
    if ((step * (2 * u + 1) / 2 - 1) / 65536 != u / scale) return false;
  return true;
}
} // namespace

bool NX11Picture::Show(const uint8_t *framebuffer, const NPalette &palette,
                       const std::vector<NFrameRect> &rects, int x, int y, int scale, bool whole,
                       int width, int height) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = uint32_t(palette[i][0]) << R->RedShift | uint32_t(palette[i][1]) << R->GreenShift |
                 uint32_t(palette[i][2]) << R->BlueShift;
  if (scale != R->Scale) {
    // Window pixel (u, v) shows frame pixel (u / scale, v / scale), nearest.
    const XFixed f = XDoubleToFixed(1.0 / scale), one = XDoubleToFixed(1);
    if (!ScaleExact(scale, f)) return false;
    XTransform t = {{{f, 0, 0}, {0, f, 0}, {0, 0, one}}};
    XRenderSetPictureTransform(R->X, R->Source, &t);
    R->Scale = scale;
  }
  const std::vector<NFrameRect> all = {{0, 0, FrameWidth, FrameHeight}};
  for (const NFrameRect &r : whole ? all : rects) {
    for (int row = r.Y; row < r.Y + r.H; ++row)
      for (int col = r.X; col < r.X + r.W; ++col)
        R->Pixels[row * FrameWidth + col] = colours[framebuffer[row * FrameWidth + col] & 15];
    XPutImage(R->X, R->Frame, R->Gc, R->Image, r.X, r.Y, r.X, r.Y, r.W, r.H);
    XRenderComposite(R->X, PictOpSrc, R->Source, None, R->Target, r.X * scale, r.Y * scale, 0, 0,
                     x + r.X * scale, y + r.Y * scale, r.W * scale, r.H * scale);
  }
  if (whole) {
    const int right = x + FrameWidth * scale, bottom = y + FrameHeight * scale;
    const XRectangle bars[4] = {
        {0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(std::max(0, y))},
        {0, static_cast<short>(bottom), static_cast<unsigned short>(width),
         static_cast<unsigned short>(std::max(0, height - bottom))},
        {0, static_cast<short>(y), static_cast<unsigned short>(std::max(0, x)),
         static_cast<unsigned short>(FrameHeight * scale)},
        {static_cast<short>(right), static_cast<short>(y),
         static_cast<unsigned short>(std::max(0, width - right)),
         static_cast<unsigned short>(FrameHeight * scale)}};
    const XRenderColor black = {0, 0, 0, 0xFFFF};
    XRenderFillRectangles(R->X, PictOpSrc, R->Target, &black, bars, 4);
  }
  XFlush(R->X);
  return true;
}

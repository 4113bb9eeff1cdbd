#include "platform/sdl_platform.h"

#include "platform/ending.h"
#include "platform/event_clock.h"
#include "platform/polled_platform.h"
#include "platform/sdl_audio.h"
#include "platform/sdl_x11.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

// The program's icon, generated from data/icon.txt: RGBA, WindowIconSize square.
extern const int WindowIconSize;
extern const uint8_t WindowIconRgba[];

namespace {
int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

class NSdlPlatform final : public NPolledPlatform {
public:
  NSdlPlatform();
  ~NSdlPlatform() override;
  void OpenAudio() { Sound.Open(); }

  bool OpenGraphics() override;
  void CloseGraphics() override;
  void Present() override;
  uint32_t TimeSeed() override;
  void StartInterval(uint32_t micros, volatile uint8_t *flag) override;
  bool MousePresent() override { return true; }
  bool QuitRequested() override;
  bool DisplayLost() override { return WindowGone; }

  uint32_t ToneLatencyMicros() override { return Sound.Latency(); }
  bool NoSoundOutput() override { return Sound.Missing(); }
  NAudioOutput *Audio() override { return &Sound; }
  void SetSoundConditions(const NBandConditions &c) override { Sound.SetConditions(c); }
  uint32_t SidetoneLatencyMicros() override { return Side.Missing() ? 0 : Side.Latency(); }

private:
  uint64_t Micros() const override;
  void Pump() override;
  void SoundTone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) override;
  void SoundWrongKey(uint64_t stamp) override { Sound.Click(stamp); }
  void SoundSidetone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) override {
    Side.Change(stamp, hz, unitMicros);
  }
  void KeepSidetone(bool on) override {
    KeepSide = on;
    if (on) Side.Change(Micros(), 0, 0); // an off change opens the stream
  }
  void WaitUntil(uint64_t now, uint64_t next) override;
  void MovePointer(int16_t x, int16_t y) override;
  // SDL's queue takes events from any thread: one ends the idle wait.
  std::function<void()> ThreadWake() override {
    return [] {
      SDL_Event e = {};
      e.type = SDL_USEREVENT;
      SDL_PushEvent(&e);
    };
  }
  void Handle(const SDL_Event &e);
  uint64_t EventMicros(int kind, int button = 0);
  void Key(const SDL_KeyboardEvent &key);
  void Button(const SDL_MouseButtonEvent &button);
  bool OpenRenderer();
  void Redraw();
  void DrawToSurface(std::vector<NFrameRect> rects);
  void ShowScaled(const std::vector<NFrameRect> &rects, bool whole);
  void ToggleFullscreen();
  void SetIcon();
  NLetterbox Box(double &windowToOutput) const;
  void ToScreen(int wx, int wy, int &sx, int &sy) const;

  std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
  // An X server on this machine stamps its events with the same monotonic clock
  // as the program's, in milliseconds.
  NEventClock ServerClock{
      -std::chrono::duration_cast<std::chrono::microseconds>(Start.time_since_epoch()).count()};
  NX11Input ServerInput;   // the server's event that SDL's next key or button event comes of
  bool DropText = false;   // the text of a watched key's press follows
  bool OwnSignals = false; // the handlers were installed for this platform
  SDL_Window *Window = nullptr;
  // On X11 the program sends the frame's changed pixels and the X server scales
  // them into the window: the cost of a frame does not grow with the window.
  // Elsewhere the frame is drawn in software into the window's own surface and
  // only what changed is sent to the display. Neither loads a GL stack for a
  // 320 x 200 picture, and a slow X connection carries a pointer move as a few
  // small rectangles. Where the video driver offers no such surface, an
  // accelerated renderer shows the frame as a scaled texture.
  std::unique_ptr<NX11Picture> Scaler;
  int ScaledW = 0, ScaledH = 0; // the window size the scaler last filled whole
  bool Software = false;
  SDL_Surface *DrawnSurface = nullptr; // the surface the last frame went into
  int DrawnW = 0, DrawnH = 0;          // and its size
  SDL_Renderer *Renderer = nullptr;
  SDL_Texture *Texture = nullptr;
  std::vector<uint8_t> Rgb = std::vector<uint8_t>(FrameWidth * FrameHeight * 3);
  uint8_t Held = 0; // buttons held as the events told
  bool Quit = false;
  bool WindowGone = false; // destroyed by another client
  bool Covering = false;   // resized over the screen in place of fullscreen
  SDL_Rect Windowed = {};  // where it was before
  NSdlAudio Sound{Start};
  NSdlAudio Side{Start, SidetoneStream}; // the learner's key, opened by its first change
  bool KeepSide = false;                 // KeepSidetone
  uint64_t IntervalStart = 0;            // of the last unit interval
};

// The program installs the handlers first thing; a platform created without them
// (in a test) installs its own and removes them again.
NSdlPlatform::NSdlPlatform() : OwnSignals(InstallQuitSignals()) {}

NSdlPlatform::~NSdlPlatform() {
  StopSerialKey();
  CloseGraphics();
  Sound.Close();
  Side.Close();
  // After a window was destroyed from outside, SDL's video shutdown makes requests
  // about it with Xlib's default error handler back in place, which would end the
  // program there; the process is ending anyway.
  if (!WindowGone) SDL_Quit();
  if (OwnSignals) RemoveQuitSignals();
  if (Platform == this) Platform = nullptr;
}

// --- video ------------------------------------------------------------------

bool NSdlPlatform::OpenGraphics() {
  std::memset(Framebuffer, 0, sizeof Framebuffer);
  if (!Window) {
    // Without the desktop's size, the 960 x 600 window it always had.
    SDL_Rect desktop = {0, 0, 0, 0};
    const int scale =
        SDL_GetDisplayUsableBounds(0, &desktop) == 0 ? StartScale(desktop.w, desktop.h) : 3;
    Window = SDL_CreateWindow("Zirpel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              FrameWidth * scale, FrameHeight * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!Window) return false;
    // SDL_FRAMEBUFFER_ACCELERATION=1 in the environment asks for the renderer.
    const bool accelerated = SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_FALSE);
    if (!accelerated) Scaler = NX11Picture::Create(Window);
    Software = !accelerated && !Scaler && SDL_GetWindowSurface(Window) != nullptr;
    if (!Scaler && !Software && !OpenRenderer()) {
      CloseGraphics();
      return false;
    }
    SDL_SetWindowMinimumSize(Window, FrameWidth, FrameHeight);
    WatchX11Window(Window);
    SetIcon();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
  }
  Shown.Forget();
  Present();
  return true;
}

bool NSdlPlatform::OpenRenderer() {
  Renderer = SDL_CreateRenderer(Window, -1, 0);
  if (Renderer)
    Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                FrameWidth, FrameHeight);
  return Texture != nullptr;
}

void NSdlPlatform::SetIcon() {
  SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t *>(WindowIconRgba), WindowIconSize, WindowIconSize, 32, WindowIconSize * 4,
      SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(Window, icon);
  SDL_FreeSurface(icon);
}

void NSdlPlatform::CloseGraphics() {
  // A window destroyed from outside: SDL's requests about it fail, which is harmless.
  if (Window && X11WindowLost()) {
    WindowGone = true;
    SettleX11();
  }
  Scaler.reset();
  if (Texture) SDL_DestroyTexture(Texture);
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) {
    SDL_DestroyWindow(Window);
    SDL_ShowCursor(SDL_ENABLE);
  }
  if (WindowGone) SettleX11();
  Texture = nullptr;
  Renderer = nullptr;
  Window = nullptr;
  Software = false;
  DrawnSurface = nullptr;
  ScaledW = ScaledH = 0;
}

NLetterbox NSdlPlatform::Box(double &windowToOutput) const {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetWindowSizeInPixels(Window, &ow, &oh);
  SDL_GetWindowSize(Window, &ww, &wh);
  windowToOutput = ww > 0 ? static_cast<double>(ow) / ww : 1.0;
  return FitFrame(ow, oh);
}

void NSdlPlatform::Present() {
  if (!Window || X11WindowLost()) return;
  if (Scaler) {
    const std::vector<NFrameRect> changes = Shown.Changes(*this);
    if (!changes.empty()) ShowScaled(changes, false);
    return;
  }
  if (Software) {
    std::vector<NFrameRect> changes = Shown.Changes(*this);
    if (!changes.empty()) DrawToSurface(std::move(changes));
    return;
  }
  if (!Texture || !Shown.Changed(*this)) return;
  FrameToRgb(*this, Rgb.data());
  SDL_UpdateTexture(Texture, nullptr, Rgb.data(), FrameWidth * 3);
  Redraw();
}

namespace {
// Writes one pixel of the surface's format (bytes 1 to 4).
void PutPixel(uint8_t *at, int bytes, Uint32 value) {
  switch (bytes) {
  case 1: *at = static_cast<uint8_t>(value); break;
  case 2: {
    const auto v = static_cast<Uint16>(value);
    std::memcpy(at, &v, 2);
    break;
  }
  case 3:
    for (int i = 0; i < 3; ++i) {
      const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 16 - 8 * i;
      at[i] = static_cast<uint8_t>(value >> shift);
    }
    break;
  default: std::memcpy(at, &value, 4); break;
  }
}

// Frame pixels [x0, x1) of one frame row, each k output pixels wide, from out on.
void ScaleRow(uint8_t *out, int bytes, const uint8_t *frame, int x0, int x1, int k,
              const Uint32 (&colours)[16]) {
  if (bytes == 4) { // the usual window surface: whole pixels at a time
    auto *px = reinterpret_cast<Uint32 *>(out);
    for (int x = x0; x < x1; ++x) px = std::fill_n(px, k, colours[frame[x] & 15]);
    return;
  }
  for (int x = x0; x < x1; ++x) {
    const Uint32 c = colours[frame[x] & 15];
    for (int i = 0; i < k; ++i, out += bytes) PutPixel(out, bytes, c);
  }
}

// Screen pixels [first, end) along one axis whose k output pixels, from `at` on,
// lie wholly within 0..size.
void WholePixels(int at, int k, int size, int limit, int &first, int &end) {
  first = std::clamp(at >= 0 ? 0 : (-at + k - 1) / k, 0, limit);
  end = std::clamp(FloorDiv(size - at, k), first, limit);
}
} // namespace

// Scales the rectangles of the framebuffer by the letterbox's whole factor into
// the window surface and sends just those to the display. A new surface (the
// window was resized) gets the whole frame on black. Each output pixel is written
// once: at 4K a whole frame is 16 MB, which the first frame touches for the first
// time.
void NSdlPlatform::DrawToSurface(std::vector<NFrameRect> rects) {
  SDL_Surface *surface = SDL_GetWindowSurface(Window);
  if (!surface || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
    Shown.Forget(); // the next Present tries the whole frame again
    return;
  }
  const bool whole = surface != DrawnSurface || surface->w != DrawnW || surface->h != DrawnH;
  if (whole) rects = {{0, 0, FrameWidth, FrameHeight}};
  DrawnSurface = surface;
  DrawnW = surface->w;
  DrawnH = surface->h;
  const NLetterbox box = FitFrame(surface->w, surface->h);
  const int k = box.Scale, bytes = surface->format->BytesPerPixel;
  Uint32 colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = SDL_MapRGB(surface->format, Palette[i][0], Palette[i][1], Palette[i][2]);
  int x0, x1, y0, y1; // the screen pixels that fit wholly
  WholePixels(box.X, k, surface->w, FrameWidth, x0, x1);
  WholePixels(box.Y, k, surface->h, FrameHeight, y0, y1);

  if (whole) { // black around the picture
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const int left = box.X + x0 * k, right = box.X + x1 * k;
    const int top = box.Y + y0 * k, bottom = box.Y + y1 * k;
    const SDL_Rect bars[4] = {{0, 0, surface->w, top},
                              {0, bottom, surface->w, surface->h - bottom},
                              {0, top, left, bottom - top},
                              {right, top, surface->w - right, bottom - top}};
    for (const SDL_Rect &bar : bars)
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  }
  std::vector<SDL_Rect> sent;
  for (const NFrameRect &r : rects) {
    const int rx0 = std::max(r.X, x0), rx1 = std::min(r.X + r.W, x1);
    const int ry0 = std::max(r.Y, y0), ry1 = std::min(r.Y + r.H, y1);
    if (rx0 >= rx1 || ry0 >= ry1) continue;
    const SDL_Rect out = {box.X + rx0 * k, box.Y + ry0 * k, (rx1 - rx0) * k, (ry1 - ry0) * k};
    const size_t rowBytes = static_cast<size_t>(out.w) * bytes;
    for (int y = ry0; y < ry1; ++y) {
      auto *row = static_cast<uint8_t *>(surface->pixels) + (box.Y + y * k) * surface->pitch +
                  out.x * bytes;
      ScaleRow(row, bytes, Framebuffer + y * FrameWidth, rx0, rx1, k, colours);
      for (int i = 1; i < k; ++i) std::memcpy(row + i * surface->pitch, row, rowBytes);
    }
    sent.push_back(out);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole)
    SDL_UpdateWindowSurface(Window);
  else if (!sent.empty())
    SDL_UpdateWindowSurfaceRects(Window, sent.data(), static_cast<int>(sent.size()));
}

// The X server scales the rectangles into the window; a window of a new size
// gets the whole frame on black.
void NSdlPlatform::ShowScaled(const std::vector<NFrameRect> &rects, bool whole) {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(Window, &w, &h);
  whole = whole || w != ScaledW || h != ScaledH;
  ScaledW = w;
  ScaledH = h;
  const NLetterbox box = FitFrame(w, h);
  if (Scaler->Show(Framebuffer, Palette, rects, box.X, box.Y, box.Scale, whole, w, h)) return;
  // A window too large for the server's scaling: the window surface from now on.
  Scaler.reset();
  Software = SDL_GetWindowSurface(Window) != nullptr;
  if (!Software && !OpenRenderer()) return;
  Shown.Forget();
  Present();
}

// The whole picture again (the window was exposed or changed its size).
void NSdlPlatform::Redraw() {
  if (X11WindowLost()) return; // nothing is left to draw on
  if (Scaler) {
    ShowScaled({}, true);
    return;
  }
  if (Software) {
    DrawnSurface = nullptr;
    DrawToSurface({});
    return;
  }
  if (!Texture) return;
  double ratio;
  NLetterbox box = Box(ratio);
  SDL_Rect dst = {box.X, box.Y, FrameWidth * box.Scale, FrameHeight * box.Scale};
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, Texture, nullptr, &dst);
  SDL_RenderPresent(Renderer);
}

void NSdlPlatform::ToggleFullscreen() {
  // Without a window manager SDL would take the window for fullscreen while it keeps
  // its size, and scale the picture for a screen it does not have: the window is
  // moved and resized over the screen instead, and back again.
  if (X11WithoutWindowManager()) {
    SDL_Rect screen;
    if (Covering) {
      SDL_SetWindowBordered(Window, SDL_TRUE);
      SDL_SetWindowSize(Window, Windowed.w, Windowed.h);
      SDL_SetWindowPosition(Window, Windowed.x, Windowed.y);
      Covering = false;
    } else if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(Window), &screen) == 0) {
      SDL_GetWindowPosition(Window, &Windowed.x, &Windowed.y);
      SDL_GetWindowSize(Window, &Windowed.w, &Windowed.h);
      SDL_SetWindowBordered(Window, SDL_FALSE);
      SDL_SetWindowPosition(Window, screen.x, screen.y);
      SDL_SetWindowSize(Window, screen.w, screen.h);
      Covering = true;
    }
  } else {
    bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  Redraw();
}

// --- events -----------------------------------------------------------------

void NSdlPlatform::ToScreen(int wx, int wy, int &sx, int &sy) const {
  double ratio;
  NLetterbox box = Box(ratio);
  OutputToScreen(box, static_cast<int>(wx * ratio), static_cast<int>(wy * ratio), sx, sy);
}

void NSdlPlatform::Handle(const SDL_Event &e) {
  int sx, sy;
  switch (e.type) {
  case SDL_QUIT: Quit = true; break;
  case SDL_SYSWMEVENT:
    X11WindowLost(&e);
    ServerInput = X11InputOf(e);
    break;
  case SDL_WINDOWEVENT:
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) Quit = true;
    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      Redraw();
    break;
  case SDL_KEYDOWN:
  case SDL_KEYUP: Key(e.key); break;
  case SDL_TEXTINPUT:
    // A watched key types nothing (Space as a straight key).
    if (std::exchange(DropText, false)) break;
    for (char c : Utf8ToCp437(e.text.text))
      if (static_cast<uint8_t>(c) >= 32) Keys.push_back(static_cast<uint8_t>(c));
    InputArrived = true;
    break;
  case SDL_MOUSEMOTION:
    if (!Window) break;
    ToScreen(e.motion.x, e.motion.y, sx, sy);
    Mouse.Move(sx, sy);
    InputArrived = true;
    break;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: Button(e.button); break;
  default: break;
  }
}

// The time of a key or button event: the X server's own, when SDL passed on the
// server's event it comes of; else now. (SDL's own stamp is no earlier: it is the
// moment, in whole milliseconds, at which the loop's poll took the event in, and
// the event is handled within that poll.)
uint64_t NSdlPlatform::EventMicros(int kind, int button) {
  const uint64_t now = Micros();
  const NX11Input in = std::exchange(ServerInput, {});
  if (in.Kind != kind || in.Button != button) return now;
  return ServerClock.Stamp(in.Time, now);
}

void NSdlPlatform::Key(const SDL_KeyboardEvent &key) {
  const bool down = key.type == SDL_KEYDOWN;
  const uint64_t at = EventMicros(down ? NX11Input::KeyDown : NX11Input::KeyUp);
  // SDL's scancodes are the keys' USB HID usages.
  if (ContactKey(static_cast<uint16_t>(key.keysym.scancode), down, at)) {
    DropText = down;
    InputArrived = true;
    return;
  }
  if (!down) return;
  DropText = false;
  const SDL_Keycode sym = key.keysym.sym;
  // A modifier key watched as a contact modifies nothing (no Ctrl+E from a paddle).
  constexpr uint16_t sides[8] = {KMOD_LCTRL, KMOD_LSHIFT, KMOD_LALT, KMOD_LGUI,
                                 KMOD_RCTRL, KMOD_RSHIFT, KMOD_RALT, KMOD_RGUI};
  uint16_t mod = key.keysym.mod;
  for (int i = 0; i < 8; ++i)
    if (WatchedModifiers() & (1 << i)) mod &= ~sides[i];
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (Window && (sym == SDLK_F11 || (enter && (mod & KMOD_ALT)))) {
    if (!key.repeat) ToggleFullscreen();
  } else if (uint16_t word = KeyWordOf(sym, mod)) {
    Keys.push_back(word);
  }
  InputArrived = true;
}

void NSdlPlatform::Button(const SDL_MouseButtonEvent &button) {
  const bool down = button.type == SDL_MOUSEBUTTONDOWN;
  const uint64_t at =
      EventMicros(down ? NX11Input::ButtonDown : NX11Input::ButtonUp, button.button);
  if (!Window) return;
  const uint8_t bit = button.button == SDL_BUTTON_LEFT     ? PlatLeftButton
                      : button.button == SDL_BUTTON_RIGHT  ? PlatRightButton
                      : button.button == SDL_BUTTON_MIDDLE ? PlatMiddleButton
                                                           : 0;
  int sx, sy;
  ToScreen(button.x, button.y, sx, sy);
  Mouse.Move(sx, sy);
  if (!ContactButton(bit, down, sx, sy, at)) {
    Held = down ? Held | bit : Held & ~bit;
    Mouse.SetButtons(Held);
  }
  InputArrived = true;
}

void NSdlPlatform::Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  Timeline.Poll(Micros());
  // Keying: a unit interval runs, or one started lately (the loop restarts it
  // after each unit).
  Sound.Poll(Timeline.Running() || Micros() - IntervalStart < IdleCloseMicros);
  Side.Poll(KeepSide);
}

// The system pointer follows only while the window has the input focus, so that
// it is never pulled away from another program.
void NSdlPlatform::MovePointer(int16_t x, int16_t y) {
  if (!Window || !(SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS)) return;
  double ratio;
  NLetterbox box = Box(ratio);
  int px, py;
  ScreenToOutput(box, std::clamp<int>(x, 0, FrameWidth - 1), std::clamp<int>(y, 0, FrameHeight - 1),
                 px, py);
  SDL_WarpMouseInWindow(Window, static_cast<int>(px / ratio), static_cast<int>(py / ratio));
}

bool NSdlPlatform::QuitRequested() {
  Pump();
  if (Window && X11WindowLost()) WindowGone = true;
  return Quit || WindowGone || QuitSignalled();
}

// Sleeps until input arrives or next.
void NSdlPlatform::WaitUntil(uint64_t now, uint64_t next) {
  if (next <= now) return;
  // SDL waits in whole milliseconds: wait for those, sleep the rest.
  SDL_Event e;
  if (next - now >= 1000 && SDL_WaitEventTimeout(&e, static_cast<int>((next - now) / 1000))) {
    Handle(e);
    InputArrived = false;
    Pump();
    return;
  }
  now = Micros();
  if (next > now) std::this_thread::sleep_for(std::chrono::microseconds(next - now));
  Pump();
}

// --- clock, interval, speaker -----------------------------------------------

uint64_t NSdlPlatform::Micros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               Start)
      .count();
}

uint32_t NSdlPlatform::TimeSeed() {
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  return static_cast<uint32_t>(micros ^ (micros >> 32));
}

// Keying goes on while a unit interval runs or one started lately (the loop
// restarts it after each unit): the audio device stays open meanwhile.
void NSdlPlatform::StartInterval(uint32_t micros, volatile uint8_t *flag) {
  IntervalStart = Micros();
  NPolledPlatform::StartInterval(micros, flag);
}

void NSdlPlatform::SoundTone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) {
  Sound.Change(stamp, hz, unitMicros);
}

} // namespace

std::unique_ptr<NPlatform> CreateSdlPlatform() {
  const char *chosen = SDL_getenv("SDL_VIDEODRIVER");
  bool explicitDriver = chosen && *chosen;
  // The backend handles the termination signals itself (SIGHUP too).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window's surface is the system's own framebuffer, not a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A trainer, not a game: the screensaver may start while it waits.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    SDL_Quit();
    return nullptr;
  }
  // SDL falls back silently to drivers without a screen; that is no display.
  const char *driver = SDL_GetCurrentVideoDriver();
  if (!driver || (!explicitDriver &&
                  (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))) {
    SDL_Quit();
    return nullptr;
  }
  WatchX11();
  auto platform = std::make_unique<NSdlPlatform>();
  platform->OpenAudio();
  return platform;
}

std::unique_ptr<NPlatform> CreateProgramPlatform() {
  return CreateSdlPlatform();
}

// --- input mapping ----------------------------------------------------------

uint16_t KeyWordOf(int sdlKeycode, uint16_t sdlMod) {
  auto ext = [](int scan) { return static_cast<uint16_t>(256 * scan); };
  switch (sdlKeycode) {
  case SDLK_RETURN:
  case SDLK_KP_ENTER: return 13;
  case SDLK_BACKSPACE: return 8;
  case SDLK_ESCAPE: return 27;
  case SDLK_TAB: return (sdlMod & KMOD_SHIFT) ? kbShiftTab : kbTab;
  case SDLK_APPLICATION: return kbMenu;
  case SDLK_HOME: return ext(71);
  case SDLK_UP: return ext(72);
  case SDLK_PAGEUP: return ext(73);
  case SDLK_LEFT: return ext(75);
  case SDLK_RIGHT: return ext(77);
  case SDLK_END: return ext(79);
  case SDLK_DOWN: return ext(80);
  case SDLK_PAGEDOWN: return ext(81);
  case SDLK_INSERT: return ext(82);
  case SDLK_DELETE: return ext(83);
  default: break;
  }
  // Ctrl with Alt is AltGr, which types.
  bool ctrl = (sdlMod & KMOD_CTRL) && !(sdlMod & KMOD_ALT);
  if (sdlKeycode == SDLK_q && ctrl) return kbCtrlQ;
  if (sdlKeycode == SDLK_e && ctrl) return kbCtrlE;
  if (sdlKeycode == SDLK_F4 && (sdlMod & KMOD_ALT)) return kbAltF4;
  if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F10) return ext(59 + (sdlKeycode - SDLK_F1));
  // With Num Lock on the keypad types digits (as text); off, it moves.
  if (!(sdlMod & KMOD_NUM)) {
    switch (sdlKeycode) {
    case SDLK_KP_7: return ext(71);
    case SDLK_KP_8: return ext(72);
    case SDLK_KP_9: return ext(73);
    case SDLK_KP_4: return ext(75);
    case SDLK_KP_6: return ext(77);
    case SDLK_KP_1: return ext(79);
    case SDLK_KP_2: return ext(80);
    case SDLK_KP_3: return ext(81);
    case SDLK_KP_0: return ext(82);
    case SDLK_KP_PERIOD: return ext(83);
    default: break;
    }
  }
  return 0;
}

int StartScale(int desktopWidth, int desktopHeight) {
  return std::max(1,
                  std::min(desktopWidth * 3 / 4 / FrameWidth, desktopHeight * 3 / 4 / FrameHeight));
}

NLetterbox FitFrame(int width, int height) {
  int scale = std::max(1, std::min(width / FrameWidth, height / FrameHeight));
  return {(width - FrameWidth * scale) / 2, (height - FrameHeight * scale) / 2, scale};
}

void OutputToScreen(const NLetterbox &box, int x, int y, int &sx, int &sy) {
  sx = FloorDiv(x - box.X, box.Scale);
  sy = FloorDiv(y - box.Y, box.Scale);
}

void ScreenToOutput(const NLetterbox &box, int sx, int sy, int &x, int &y) {
  x = box.X + sx * box.Scale + box.Scale / 2;
  y = box.Y + sy * box.Scale + box.Scale / 2;
}

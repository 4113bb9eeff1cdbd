// The SDL2 backend: the program's window, keyboard, mouse, clock and speaker.
#pragma once

#include "platform/audio.h"
#include "platform/platform.h"

#include <cstdint>
#include <memory>

// Creates the SDL2 platform and installs handlers for SIGTERM, SIGINT and SIGHUP
// (they make QuitRequested true). Returns nullptr when there is no display: SDL's
// silent fall-back to an off-screen video driver counts as no display, unless a
// driver was chosen explicitly through SDL_VIDEODRIVER (e.g. "dummy" for tests).
// Without an audio device the platform is created and stays silent.
// The window itself opens with OpenGraphics. SDL is global: one SDL platform at
// a time; destroying it shuts SDL down and restores the signal handlers.
// Its sound output (NPlatform::Audio) works with SDL's "dummy" and "disk" audio
// drivers too: they play nothing, so the backend paces their requests to the
// monotonic clock and renders at the nominal rate, and the captured samples
// show the keying exactly (leave SDL_DISKAUDIODELAY unset; SDL_DISKAUDIOFILE
// names the disk driver's output file).
std::unique_ptr<NPlatform> CreateSdlPlatform();

// --- input mapping (used by the backend, testable without a window) ---

// Key word of a key press that does not arrive as text: Enter 13, Backspace 8,
// Escape 27, Tab 9, extended keys as 256 * PC scan code (the keypad's keys too,
// with Num Lock off), Shift+Tab, Ctrl+Q, Alt+F4 and the Menu key as platform.h
// gives them. 0 for every other key (printable keys come as text).
uint16_t KeyWordOf(int sdlKeycode, uint16_t sdlMod);

// Where the 320 x 200 screen lies in an output of width x height pixels: scaled
// by the largest whole factor that fits (at least 1), centred.
struct NLetterbox {
  int X, Y, Scale;
};
NLetterbox FitFrame(int width, int height);
// Scale of the first window: the largest whole factor at which the screen fits
// three quarters of the desktop's width and height (at least 1).
int StartScale(int desktopWidth, int desktopHeight);
// Screen pixel under output pixel (x, y); outside the screen the result lies
// outside 0..319 / 0..199.
void OutputToScreen(const NLetterbox &box, int x, int y, int &sx, int &sy);
// Output pixel at the centre of screen pixel (sx, sy).
void ScreenToOutput(const NLetterbox &box, int sx, int sy, int &x, int &y);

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
std::unique_ptr<NPlatform> CreateSdlPlatform();

// Sets (or, with an empty function, removes) the capture hook of an SDL platform
// created by CreateSdlPlatform. SDL's "dummy" and "disk" audio drivers work with
// it: they play nothing, so the backend paces their requests to the monotonic
// clock and renders at the nominal rate, and the captured samples show the
// keying exactly (leave SDL_DISKAUDIODELAY unset; SDL_DISKAUDIOFILE names the
// disk driver's output file).
void SetAudioCapture(NPlatform &platform, NAudioCapture capture);

// Sample rate of the audio stream the SDL platform opened, 0 when there was no
// device, and the latency after which a tone change is heard.
int AudioSampleRate(NPlatform &platform);
uint32_t AudioLatencyMicros(NPlatform &platform);
// The audio device is open: it is closed after a silence and opened by a tone.
bool AudioDeviceOpen(NPlatform &platform);
// Times the mapping of the audio streams moved to follow a device's clock, and
// was taken afresh after a gap in the device's requests.
void AudioMappingMoves(NPlatform &platform, uint32_t &corrections, uint32_t &restarts);

// --- input mapping (used by the backend, testable without a window) ---

// Key word of a key press that does not arrive as text: Enter 13, Backspace 8,
// Escape 27, Tab 9, extended keys as 256 * PC scan code (the keypad's keys too,
// with Num Lock off). 0 for every other key (printable keys come as text).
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

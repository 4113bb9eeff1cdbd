// The platform layer: everything the trainer needs from the machine it runs on.
// Two implementations exist: the SDL2 backend (the program) and the headless
// backend (tests, virtual clock). Only this header is seen by the rest of the program.
#pragma once

#include <cstdint>
#include <string>

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;

// Mouse button bits as the platform reports them: bit 0 left, bit 1 right, bit 2 middle.
constexpr uint8_t PlatLeftButton = 1, PlatRightButton = 2, PlatMiddleButton = 4;

class NPlatform {
public:
  virtual ~NPlatform() = default;

  // --- video ---
  // Switch to the 320 x 200 16-colour screen (opens the window); false when no
  // display is available. The framebuffer is cleared to colour 0.
  virtual bool OpenGraphics() = 0;
  // Back to "text mode": closes the window.
  virtual void CloseGraphics() = 0;
  // Palette indexes 0..15, row-major, FrameWidth * FrameHeight bytes. Drawing
  // writes here; Present shows it.
  uint8_t Framebuffer[FrameWidth * FrameHeight] = {};
  // Show the framebuffer. Cheap when nothing changed since the last call.
  virtual void Present() = 0;

  // --- keyboard ---
  // Next waiting key word: CP437 character code, or 256 * PC scan code for
  // extended keys; 0 when no key is waiting. One key per call.
  virtual uint16_t PollKey() = 0;

  // --- clock ---
  // BIOS-style tick counter, 18.2065 ticks per second, 32 bits, wrapping.
  virtual uint32_t TickCount() = 0;
  // Monotonic microseconds since the platform started.
  virtual uint64_t NowMicros() = 0;
  // Seed for the random generator (time of day).
  virtual uint32_t TimeSeed() = 0;

  // --- one-shot interval (the Morse unit timer) ---
  // Clear *flag and start a one-shot wait of micros that makes *flag non-zero
  // when it has elapsed. Deadlines lie on an absolute timeline: a wait started
  // right after the previous one elapsed ends micros after that deadline; a
  // wait started later than one unit after it starts a fresh timeline.
  // The flag is set by the platform during any of its calls once the deadline
  // has passed (polled clock); IdleWait wakes up for it.
  virtual void StartInterval(uint32_t micros, volatile uint8_t* flag) = 0;
  // Cancel a running interval: the flag is not set any more.
  virtual void CancelInterval() = 0;

  // --- speaker ---
  // Square-wave tone of hz (below 19 Hz: nothing sounds). A tone change made
  // right after an interval elapsed is stamped with that interval's deadline so
  // the audio renders it at its exact sample position.
  virtual void ToneOn(uint16_t hz) = 0;
  virtual void ToneOff() = 0;
  // Short click for a wrong key: the speaker on for about 1 ms.
  virtual void Click() = 0;

  // --- mouse ---
  virtual bool MousePresent() = 0;
  // Next mouse state: position in screen pixels (within the set ranges) and the
  // button bits. Button transitions are queued: no press or release is lost
  // between two polls, each poll takes the next queued state.
  virtual void MouseState(int16_t& x, int16_t& y, uint8_t& buttons) = 0;
  // Move the position (and the system pointer over the window).
  virtual void SetMousePosition(int16_t x, int16_t y) = 0;
  virtual void SetMouseRange(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY) = 0;

  // --- loop support ---
  // Called by a modal loop pass that found nothing to do: sleeps until input
  // arrives, the next clock tick or the next interval deadline, whichever is first.
  virtual void IdleWait() = 0;
  // True once the user closed the window or a termination signal arrived.
  virtual bool QuitRequested() = 0;
};

// The platform in use. Set by the program's start-up (SDL2) or by a test (headless).
extern NPlatform* Platform;

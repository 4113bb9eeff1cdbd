// The headless backend for tests: the platform interface on a virtual clock that
// the test drives, with scripted mouse and key input, a log of tone changes with
// their virtual times, and the framebuffer saved as PPM or PNG. Scenarios run in
// milliseconds and give the same result every time.
#pragma once

#include "platform/bands.h"
#include "platform/png.h"
#include "platform/polled_platform.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One change of the speaker as the program made it, at its stamped virtual time
// (a change made while handling a unit carries the deadline that began it).
struct NToneEvent {
  uint64_t Micros;
  uint16_t Hz;        // 0: tone off
  bool Click = false; // the wrong-key click (ClickHz for ClickMicros, then off);
                      // the virtual clock does not move for it
  bool operator==(const NToneEvent &) const = default;
};

struct NStandInPort;

class NHeadlessPlatform : public NPolledPlatform {
public:
  // Virtual clock at 0, tick counter at 0, mouse present at (0, 0), display available.
  NHeadlessPlatform();
  // Clears the global Platform if it points here.
  ~NHeadlessPlatform() override;

  // --- virtual clock (driven by the test) ---
  uint64_t Now() const { return Clock; }
  // Moves the clock forward; scripted input that falls due is delivered and an
  // elapsed interval sets its flag.
  void Advance(uint64_t micros);
  void AdvanceTo(uint64_t micros);
  // Value of the tick counter at virtual time 0 (to test the 32-bit wrap).
  void SetTickOrigin(uint32_t ticks) { TickOrigin = ticks; }
  void SetTimeSeed(uint32_t seed) { Seed = seed; }

  // --- scripted input, at absolute virtual times ---
  // Input is delivered when the clock reaches its time, in the order scripted;
  // keys wait in a queue, mouse states in a queue of their own (one per poll).
  void ScriptKey(uint64_t at, uint16_t key);
  // Every byte of a CP437 text as one key, all at the same time.
  void ScriptText(uint64_t at, std::string_view text);
  // Mouse at (x, y) in screen pixels with the button bits held.
  void ScriptMouse(uint64_t at, int16_t x, int16_t y, uint8_t buttons);
  // Press at `at`, release holdMicros later, both at (x, y).
  void ScriptClick(uint64_t at, int16_t x, int16_t y, uint8_t button = PlatLeftButton,
                   uint64_t holdMicros = 50000);
  // A key by its HID usage pressed (down) or released: a watched contact's change
  // stamped with that time; keys that are no contact give nothing.
  void ScriptContactKey(uint64_t at, uint16_t hid, bool down);
  // The window is closed at that time: QuitRequested turns true.
  void ScriptQuit(uint64_t at);
  // QuitRequested turns true once every scripted input has been delivered and
  // taken by the program and settleMicros have passed after the last one's time,
  // so that an end-to-end scenario always ends.
  void QuitWhenScriptDone(uint64_t settleMicros = 0);
  // Every scripted input has been delivered and taken.
  bool ScriptDone() const;
  // A port stood in for: WatchSerialKey of this device watches the machine's own
  // lines (CTS and DSR released) instead of a port's.
  std::string StandInPort;
  // The stand-in port is unplugged at that time: it fails, and the platform has
  // learnt it when the poll that reached that time returns.
  void ScriptUnplug(uint64_t at);

  // --- what the program did ---
  std::vector<NToneEvent> ToneLog;     // changes only: repeated on/off calls are not logged
  std::vector<NToneEvent> SidetoneLog; // every sidetone change, at its stamp
  std::vector<std::pair<uint64_t, bool>> SidetoneKeeps; // KeepSidetone's calls: time, on
  uint16_t ToneHz() const { return Tone; }              // sounding pitch, 0 when silent
  NBandConditions SoundConditions;                      // the last ones set
  bool GraphicsOpen() const { return Graphics; }
  int PresentedFrames = 0; // Present calls that found a changed framebuffer
  int IdleWaits = 0;       // IdleWait calls
  bool IntervalRunning() const { return Timeline.Running(); }
  // The framebuffer through the palette, 320 x 200 RGB; false when writing fails.
  bool SavePpm(const std::string &path) const;
  bool SavePng(const std::string &path) const;

  // --- simulated machine ---
  bool DisplayAvailable = true; // OpenGraphics fails when false
  bool MouseAvailable = true;
  bool SoundMissing = false;  // NoSoundOutput
  uint32_t OutputLatency = 0; // what ToneLatencyMicros reports

  // --- NPlatform ---
  bool OpenGraphics() override;
  void CloseGraphics() override;
  void Present() override;
  uint32_t TickCount() override;
  uint32_t TimeSeed() override { return Seed; }
  uint32_t ToneLatencyMicros() override { return OutputLatency; }
  bool MousePresent() override { return MouseAvailable; }
  bool NoSoundOutput() override { return SoundMissing; }
  void SetSoundConditions(const NBandConditions &c) override { SoundConditions = c; }
  void KeepSidetone(bool on) override { SidetoneKeeps.emplace_back(Clock, on); }
  bool QuitRequested() override;
  bool WatchSerialKey(const std::string &device, std::string &error) override;

private:
  struct NScripted {
    uint64_t At;
    enum { KeyInput, MouseInput, ContactInput, QuitInput, UnplugInput } Kind;
    uint16_t Key; // a key word, or a contact key's HID usage
    bool Down = false;
    NMouseSample State;
  };
  void Schedule(const NScripted &item);
  void Unplug();
  uint64_t Micros() const override { return Clock; }
  void Pump() override; // hands over input that is due and fires a due interval
  void SoundTone(uint64_t stamp, uint16_t hz, uint32_t) override;
  void SoundWrongKey(uint64_t stamp) override;
  void SoundSidetone(uint64_t stamp, uint16_t hz, uint32_t) override;
  void BeginIdle() override { ++IdleWaits; }
  // IdleWait moves the clock to the next scripted input, clock tick or interval
  // deadline (or the end of QuitWhenScriptDone's settling time); it returns at
  // once while input waits.
  void WaitUntil(uint64_t now, uint64_t next) override;

  std::atomic<uint64_t> Clock{0}; // read by a serial key's thread too
  uint32_t TickOrigin = 0;
  uint32_t Seed = 12345;
  bool Graphics = false;
  bool Quit = false;
  bool QuitWhenDone = false;
  uint64_t QuitSettle = 0;
  uint64_t LastScriptTime = 0;
  std::deque<NScripted> Script;          // sorted by time, stable
  uint8_t ScriptButtons = 0;             // the buttons as last scripted
  uint8_t ContactButtons = 0;            // of them, those held as contacts
  std::shared_ptr<NStandInPort> StandIn; // of the stand-in port last watched
};

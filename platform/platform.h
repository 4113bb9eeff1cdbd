// The platform layer: everything the trainer needs from the machine it runs on.
// Two implementations exist: the SDL2 backend (the program) and the headless
// backend (tests, virtual clock). The rest of the program sees only NPlatform.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class NAudioOutput;
struct NBandConditions;

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;

// Mouse button bits as the platform reports them: bit 0 left, bit 1 right, bit 2 middle.
constexpr uint8_t PlatLeftButton = 1, PlatRightButton = 2, PlatMiddleButton = 4;

// Red, green, blue (0..255) of the default EGA/VGA 16-colour palette. The VGA's
// 6-bit DAC values are these shifted right by 2.
using NPalette = std::array<std::array<uint8_t, 3>, 16>;
constexpr NPalette DefaultPalette = {{{0x00, 0x00, 0x00},
                                      {0x00, 0x00, 0xAA},
                                      {0x00, 0xAA, 0x00},
                                      {0x00, 0xAA, 0xAA},
                                      {0xAA, 0x00, 0x00},
                                      {0xAA, 0x00, 0xAA},
                                      {0xAA, 0x55, 0x00},
                                      {0xAA, 0xAA, 0xAA},
                                      {0x55, 0x55, 0x55},
                                      {0x55, 0x55, 0xFF},
                                      {0x55, 0xFF, 0x55},
                                      {0x55, 0xFF, 0xFF},
                                      {0xFF, 0x55, 0x55},
                                      {0xFF, 0x55, 0xFF},
                                      {0xFF, 0xFF, 0x55},
                                      {0xFF, 0xFF, 0xFF}}};

// Key words the backends give for the keys the program's keyboard operation
// uses: control characters as their code, extended keys as 256 * PC scan code.
// Ctrl+Q is the control character 17 (Ctrl+E, the extensions' switch, 5) and
// Alt+F4 the PC's scan code 107, as a PC
// keyboard gives them. The Menu key has no scan code of its own there: it comes
// as 256 * 240, a code no PC keyboard key gives.
constexpr uint16_t kbEnter = 13, kbEscape = 27, kbTab = 9, kbBackspace = 8, kbSpace = 32;
constexpr uint16_t kbCtrlQ = 17, kbCtrlE = 5;
constexpr uint16_t kbShiftTab = 256 * 15;
constexpr uint16_t kbF4 = 256 * 62, kbF10 = 256 * 68;
constexpr uint16_t kbHome = 256 * 71, kbUp = 256 * 72, kbPageUp = 256 * 73;
constexpr uint16_t kbLeft = 256 * 75, kbRight = 256 * 77;
constexpr uint16_t kbEnd = 256 * 79, kbDown = 256 * 80, kbPageDown = 256 * 81;
constexpr uint16_t kbAltF4 = 256 * 107;
constexpr uint16_t kbMenu = 256 * 240;

// Speaker: tones below this pitch do not sound; the wrong-key click.
constexpr uint16_t MinToneHz = 19;
constexpr uint16_t ClickHz = 100;
constexpr uint32_t ClickMicros = 1000;

// A rectangle of the framebuffer, in screen pixels.
struct NFrameRect {
  int X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const NFrameRect &) const = default;
};

// The learner's key for the sending practice: up to two contacts (a straight key
// uses one, paddles both), each a key of the keyboard or a mouse button. Keys are
// named by their USB HID usage, the key's place whatever the layout prints on it;
// the paddle adapters that present themselves as a keyboard close the Ctrl keys.
constexpr uint16_t HidSpace = 44, HidLeftCtrl = 224, HidLeftShift = 225, HidLeftAlt = 226,
                   HidRightCtrl = 228, HidRightShift = 229, HidRightAlt = 230;
struct NKeyContacts {
  std::array<uint16_t, 2> Keys{};   // per contact: HID usage, 0 none
  std::array<uint8_t, 2> Buttons{}; // per contact: mouse button bit, 0 none
  // Mouse buttons count as contacts only when pressed within it (empty: anywhere).
  NFrameRect ButtonArea;
  bool operator==(const NKeyContacts &) const = default;
};
// A contact closed or opened, at the earliest time the platform knows of it (the
// input event's own time), on NowMicros' clock.
struct NContactChange {
  uint64_t Micros = 0;
  uint8_t Contact = 0; // 0 or 1
  bool Closed = false;
  bool operator==(const NContactChange &) const = default;
};

// The serial port watched as the learner's key.
struct NSerialKeyState {
  bool Watched = false; // a port is watched
  bool Failed = false;  // it failed since (unplugged): no further changes come
  uint32_t Missed = 0;  // its lines' changes that came and went before they were stamped
};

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
  // Colours the framebuffer's indexes are shown in (low 4 bits of each index).
  NPalette Palette = DefaultPalette;
  // Show the framebuffer. Cheap when nothing changed since the last call.
  virtual void Present() = 0;

  // --- keyboard ---
  // Next waiting key word: CP437 character code, or 256 * PC scan code for
  // extended keys (the key words below); 0 when no key is waiting. One key per call.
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
  // less than a unit after the previous one elapsed ends micros after that
  // deadline; one started a unit or more after it starts a fresh timeline.
  // The flag is set by the platform during any of its calls once the deadline
  // has passed (polled clock); IdleWait wakes up for it.
  virtual void StartInterval(uint32_t micros, volatile uint8_t *flag) = 0;
  // Cancel a running interval: the flag is not set any more.
  virtual void CancelInterval() = 0;

  // --- speaker ---
  // Square-wave tone of hz (below MinToneHz the call does nothing; a tone already
  // sounding at hz continues). A change made while a unit is handled (after the
  // restart that follows an elapsed interval, until the next input poll) is
  // stamped with that unit's scheduled start, so that the sound renders it at its
  // exact sample position.
  virtual void ToneOn(uint16_t hz) = 0;
  virtual void ToneOff() = 0;
  // The wrong-key sound: a short click of ClickHz for ClickMicros, then the tone
  // is off (this also cuts a tone that was sounding).
  virtual void WrongKeySound() = 0;
  // Microseconds after which a tone change is heard: the output latency of the
  // sound device (0 when silent). Reaction times count from when a sound is heard.
  virtual uint32_t ToneLatencyMicros() { return 0; }
  // True while there is no sound output: no sound device, or the one in use failed.
  virtual bool NoSoundOutput() { return false; }
  // The sound output behind the speaker, for tests and benchmarks that measure
  // it; nullptr where the backend has none of its own to show.
  virtual NAudioOutput *Audio() { return nullptr; }
  // The tone's shape and the band conditions mixed into the tone stream
  // (platform/bands.h), from the next buffer on; backends without a rendered
  // stream ignore them.
  virtual void SetSoundConditions(const NBandConditions &) {}

  // --- the learner's key and its sidetone (sending practice) ---
  // Watches these contacts from now on (all none: watches nothing). While watched,
  // a contact's presses and releases come only as contact changes, not as keys or
  // mouse buttons; a contact held when the watch ends counts as released.
  virtual void WatchContacts(const NKeyContacts &) {}
  // The next contact change, oldest first; false when none waits.
  virtual bool TakeContact(NContactChange &) { return false; }
  // Watches the status lines of a serial port (device, e.g. /dev/ttyUSB0) as the
  // learner's key from now on, beside the contacts above: CTS closes contact 0,
  // DSR contact 1, their changes come among the contact changes, each stamped the
  // moment the kernel's modem-status wait woke the port's own thread. An empty
  // device ends the watch; a contact the port held then, or when the port fails,
  // counts as released. False, with the reason in error (in the system's words),
  // when the port cannot be watched.
  virtual bool WatchSerialKey(const std::string &device, std::string &error) {
    if (device.empty()) return true;
    error = "no serial ports here";
    return false;
  }
  virtual NSerialKeyState SerialKey() { return {}; }
  // The HID usage of the key pressed last since the previous call, watched as a
  // contact or not (the Ctrl keys too, which give no key word); 0 when none was.
  // The sending practice learns the learner's keys by it.
  virtual uint16_t TakePressedKey() { return 0; }
  // An idle wait returns by micros (on NowMicros' clock) at the latest, once: the
  // keyer's next element is due then.
  virtual void WakeAt(uint64_t) {}
  // The sidetone, on a stream of its own as quick as the device allows: it
  // changes to hz (0: off) at stamp (on NowMicros' clock; a stamp already past
  // sounds at once), with edges for units of unitMicros. Its stream opens with
  // the first change and closes after a silence of IdleCloseMicros.
  virtual void Sidetone(uint64_t /*stamp*/, uint16_t /*hz*/, uint32_t /*unitMicros*/) {}
  // While on, the sidetone's stream is kept open (opened now), so that the first
  // press of a run and the first after a pause are heard as quickly as the rest.
  virtual void KeepSidetone(bool /*on*/) {}
  // Microseconds from a sidetone change to when it is heard (0 when silent).
  virtual uint32_t SidetoneLatencyMicros() { return 0; }

  // --- mouse ---
  virtual bool MousePresent() = 0;
  // Next mouse state: position in screen pixels (within the set ranges) and the
  // button bits. Button transitions are queued: no press or release is lost
  // between two polls, each poll takes the next queued state.
  virtual void MouseState(int16_t &x, int16_t &y, uint8_t &buttons) = 0;
  // Move the position (and the system pointer, while the window has the focus).
  virtual void SetMousePosition(int16_t x, int16_t y) = 0;
  virtual void SetMouseRange(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY) = 0;

  // --- loop support ---
  // Called by a modal loop pass that found nothing to do: sleeps until input
  // arrives, the next clock tick or the next interval deadline, whichever is first.
  virtual void IdleWait() = 0;
  // True once the user closed the window or a termination signal arrived.
  virtual bool QuitRequested() = 0;
  // True when the program's window was lost (destroyed from outside) rather than
  // closed: the program then ends as after "Programmende", with a non-zero exit code.
  virtual bool DisplayLost() { return false; }
};

// The platform in use. Set by the program's start-up (SDL2) or by a test (headless).
extern NPlatform *Platform;

// The backend the program runs on in this build: SDL2 on the desktop, the
// browser's in the web build; nullptr when there is no display.
std::unique_ptr<NPlatform> CreateProgramPlatform();

// ---------------------------------------------------------------------------
// Pieces shared by the backends (and tested on their own).

// The BIOS clock: the timer chip's 1,193,182 Hz divided by 65536 (18.2065 Hz).
// Ticks elapsed after micros, and the first time at which `ticks` have elapsed.
uint64_t TicksAfter(uint64_t micros);
uint64_t TickTime(uint64_t ticks);

// How late a pass of the program's loop may be, on a busy machine, with the
// tone changes of a unit: the sound leaves room for it, and the unit timeline
// catches up on it.
constexpr uint32_t LateLoopMicros = 20000;

// The one-shot unit interval on an absolute timeline. A wait started right after
// the previous one elapsed ends `micros` after that deadline, so lateness of the
// loop never accumulates; one started a whole unit (and LateLoopMicros) or more
// after it (the loop was held up) starts a fresh timeline at the moment it is
// started. The flag is set
// by Poll, which the backend calls from its entry points.
class NUnitTimeline {
public:
  void Start(uint64_t now, uint32_t micros, volatile uint8_t *flag);
  void Cancel();
  // Sets the flag once the deadline has passed (once per interval).
  void Poll(uint64_t now);
  bool Running() const { return Flag != nullptr; }
  uint64_t Deadline() const { return DeadlineAt; }
  uint32_t UnitLength() const { return Length; }
  // Time to stamp a tone change made at `now` with: while a unit is being handled
  // (from the restart that follows an elapsed wait until the next input poll) the
  // unit's scheduled start, otherwise now. Stamps never go backwards.
  uint64_t Stamp(uint64_t now);
  // The loop polls for input again: the handling of the unit is over.
  void EndUnit() { Handling = false; }
  // True once for each elapsed wait, until it is restarted or cancelled: an idle
  // wait returns at once for it, whichever call of the pass found the deadline
  // passed (a view that reads the clock while it is drawn finds it after the
  // loop looked at the flag).
  bool TakeElapse() { return std::exchange(Unseen, false); }

private:
  volatile uint8_t *Flag = nullptr; // flag of the pending wait, null when none
  uint64_t DeadlineAt = 0;
  uint32_t Length = 0;
  bool Elapsed = false;  // the last wait elapsed (its deadline can be continued)
  bool Unseen = false;   // it elapsed and no idle wait has returned for it yet
  bool Handling = false; // a unit is being handled; its time is UnitStart
  uint64_t UnitStart = 0;
  uint64_t LastStamp = 0;
};

// A mouse position in screen pixels with the buttons held.
struct NMouseSample {
  int16_t X = 0, Y = 0;
  uint8_t Buttons = 0;
};

// Mouse state between polls: the position follows the pointer, and every button
// transition is queued with the position it happened at, so that each poll takes
// the next one and no click is lost however short it was. Positions are kept
// within the range (the whole screen at first).
class NMouseQueue {
public:
  void Move(int x, int y);
  void SetButtons(uint8_t buttons); // queued when it changes the buttons
  void SetPosition(int x, int y);   // position at the next poll (nothing queued)
  void SetRange(int minX, int maxX, int minY, int maxY);
  NMouseSample Next();
  bool Pending() const { return !Queue.empty(); }

private:
  NMouseSample Clamped(int x, int y, uint8_t buttons) const;
  std::deque<NMouseSample> Queue;
  NMouseSample Current;
  int MinX = 0, MaxX = FrameWidth - 1, MinY = 0, MaxY = FrameHeight - 1;
};

// The framebuffer and palette last shown, so that a Present without changes
// costs no upload and one with few changes uploads only those. Changes keeps the
// platform's current state and tells what differs from the state kept before:
// nothing, the whole frame (nothing kept yet, or another palette), or for each run
// of changed rows one rectangle as wide as the changes in those rows. A pointer
// move thus gives a rectangle or two of pointer size.
class NShownFrame {
public:
  std::vector<NFrameRect> Changes(const NPlatform &platform);
  // Keeps the current state as Changes does; true when it differs from the one kept.
  bool Changed(const NPlatform &platform) { return !Changes(platform).empty(); }
  void Forget() { Bytes.clear(); }

private:
  std::vector<uint8_t> Bytes;
};

// The framebuffer through the palette as 8-bit RGB triples (FrameWidth *
// FrameHeight * 3 bytes).
void FrameToRgb(const NPlatform &platform, uint8_t *rgb);

// The platform's own texts for the user, in UTF-8. The program puts them in the
// user's language before it starts the platform.
struct NPlatformTexts {
  std::string DisplayLost = "Die Verbindung zur Anzeige ist verloren."; // on standard error
  std::string SoundStream = "Morsezeichen"; // the stream's name in the sound mixer
};
extern NPlatformTexts PlatformTexts;

// Code page 437 <-> Unicode. UnicodeToCp437 gives -1 for a character that has no
// CP437 form; Utf8ToCp437 puts replacement in its place (-1: drops it) and drops
// malformed sequences.
int UnicodeToCp437(char32_t c);
char32_t Cp437ToUnicode(uint8_t c);
std::string Utf8ToCp437(std::string_view utf8, int replacement = -1);
std::string Cp437ToUtf8(std::string_view cp437);
// No malformed, overlong or surrogate sequence anywhere.
bool IsValidUtf8(std::string_view bytes);
// Text from outside the program (a file's contents, a file name) as CP437: valid
// UTF-8 is converted (replacement as in Utf8ToCp437), anything else is taken as
// CP437 already, byte for byte, as written under DOS.
std::string ExternalToCp437(std::string_view bytes, int replacement = -1);
// The same in the bytes' own memory (a text file of megabytes is not copied).
void ExternalToCp437InPlace(std::string &bytes, int replacement = -1);

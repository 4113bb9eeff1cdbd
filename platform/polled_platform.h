// What every backend of the program does alike: it is polled by the program's
// loop, stamps the tone changes of a unit with the unit's time, queues keys and
// mouse transitions between polls, and idles until input arrives, the next clock
// tick or the next unit deadline. A backend supplies only its own clock, input,
// picture and sound device.
#pragma once

#include "platform/platform.h"
#include "platform/serial_key.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class NPolledPlatform : public NPlatform {
public:
  ~NPolledPlatform() override;
  uint16_t PollKey() override;
  uint32_t TickCount() override;
  uint64_t NowMicros() override;
  void StartInterval(uint32_t micros, volatile uint8_t *flag) override;
  void CancelInterval() override;
  void ToneOn(uint16_t hz) override;
  void ToneOff() override;
  void WrongKeySound() override;
  void MouseState(int16_t &x, int16_t &y, uint8_t &buttons) override;
  void SetMousePosition(int16_t x, int16_t y) override;
  void SetMouseRange(int16_t minX, int16_t maxX, int16_t minY, int16_t maxY) override;
  // Returns at once while input waits or a unit elapsed; otherwise waits (WaitUntil)
  // for the next clock tick or unit deadline, whichever is first.
  void IdleWait() override;
  void WatchContacts(const NKeyContacts &contacts) override;
  bool TakeContact(NContactChange &change) override;
  uint16_t TakePressedKey() override;
  bool WatchSerialKey(const std::string &device, std::string &error) override;
  NSerialKeyState SerialKey() override;
  // The serial key on these lines (a test's stand-in for a port's).
  void WatchSerialLines(std::unique_ptr<NModemLines> lines);
  void WakeAt(uint64_t micros) override { Wake = micros; }
  void Sidetone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) override;

protected:
  // --- what the backend supplies ---
  // Monotonic microseconds since the backend started.
  virtual uint64_t Micros() const = 0;
  // Takes in what arrived (input events, due input) into the queues below and
  // polls the unit timeline. Called by every poll of input and the clock.
  virtual void Pump() = 0;
  // The sound device: a tone change (0: off) at its stamped time, in a unit of
  // unitMicros (0: no unit running), and the wrong-key click.
  virtual void SoundTone(uint64_t stamp, uint16_t hz, uint32_t unitMicros) = 0;
  virtual void SoundWrongKey(uint64_t stamp) = 0;
  // The sidetone's device: a change (0: off) at its stamp; none by default.
  virtual void SoundSidetone(uint64_t /*stamp*/, uint16_t /*hz*/, uint32_t /*unitMicros*/) {}
  // IdleWait's parts: at its start; when it returns at once; the wait from now
  // until next (next may lie at or before now), taking in what arrives meanwhile.
  virtual void BeginIdle() {}
  virtual void SkipIdle() {}
  virtual void WaitUntil(uint64_t now, uint64_t next) = 0;
  // SetMousePosition moves the system pointer too, where the backend can.
  virtual void MovePointer(int16_t, int16_t) {}
  // The serial key's thread: the program's clock as it reads it (Micros, which
  // must then be safe to read there), and what wakes an idle wait when it has
  // stamped a change (called on that thread). A backend that watches a serial key
  // ends the watch first thing in its destructor (StopSerialKey), while these
  // still work.
  virtual std::function<int64_t()> ThreadClock() {
    return [this] { return static_cast<int64_t>(Micros()); };
  }
  virtual std::function<void()> ThreadWake() { return nullptr; }
  void StopSerialKey();

  // The backend's input hands a key (by HID usage) or a mouse button (its bit, at
  // screen position x, y) here first, stamped with the event's time: true when it
  // is a watched contact, which then reaches neither Keys nor Mouse.
  bool ContactKey(uint16_t hid, bool down, uint64_t micros);
  bool ContactButton(uint8_t bit, bool down, int x, int y, uint64_t micros);
  // The modifier keys watched as contacts, bit i for HID usage 224 + i (Left Ctrl,
  // Shift, Alt, GUI, then the right ones): they modify no other key.
  uint8_t WatchedModifiers() const {
    uint8_t bits = 0;
    for (uint16_t hid : Contacts.Keys)
      if (hid >= HidLeftCtrl && hid < HidLeftCtrl + 8) bits |= 1 << (hid - HidLeftCtrl);
    return bits;
  }
  // True while a mouse button is a watched contact.
  bool ButtonWatched(uint8_t bit) const {
    return bit && (Contacts.Buttons[0] == bit || Contacts.Buttons[1] == bit);
  }

  std::deque<uint16_t> Keys; // waiting key words, taken one per PollKey
  NMouseQueue Mouse;
  NUnitTimeline Timeline;
  NShownFrame Shown;         // the frame last presented
  uint16_t Tone = 0;         // sounding pitch, 0 when silent
  bool InputArrived = false; // since the last IdleWait; set by the backend's input

private:
  void SendTone(uint16_t hz);
  void ContactChange(int contact, bool down, uint64_t micros);
  void TakeSerial();    // the serial key's changes into the contact changes
  void ReleaseSerial(); // the contacts its lines held, released now

  NKeyContacts Contacts;
  bool ContactHeld[2] = {false, false};
  std::deque<NContactChange> ContactChanges;
  uint64_t Wake = 0;       // WakeAt's time, 0 when none
  uint16_t PressedKey = 0; // HID usage of the key pressed last, 0 once taken
  std::unique_ptr<NSerialKey> Serial;
  int SerialLines = 0; // the lines as last taken (ModemCts, ModemDsr)
};

// The sending practice's choices (exercise, keying, the learner's key, the keyer's
// speed, the sidetone), kept in the side file as one record, and the names of the
// keys the learner can key with.
#pragma once

#include "platform/platform.h"
#include "sending/results.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Where the learner's key is: two keys of the keyboard, the mouse's buttons over the
// key field, or a serial port's CTS and DSR lines.
enum class NSendInputKind : uint8_t { Keys, Mouse, Serial };

constexpr int16_t MinSendWpm = 5, MaxSendWpm = 60;
constexpr int16_t MinSendCount = 1, MaxSendCount = 50;

struct NSendSettings {
  NSendExercise Exercise = NSendExercise::Groups;
  NSendKeying Keying = NSendKeying::Straight;
  NSendInputKind Input = NSendInputKind::Keys;
  std::array<uint16_t, 2> Keys = {HidLeftCtrl, HidRightCtrl}; // HID usages
  bool Swapped = false; // paddles: the dash on the first contact
  bool Sidetone = true;
  int16_t Wpm = 20;   // the keyer's speed, MinSendWpm..MaxSendWpm
  int16_t Count = 10; // groups, words or calls of an exercise, MinSendCount..MaxSendCount
  std::string SerialDevice = "/dev/ttyUSB0"; // file-system path
  std::string TextFile;                      // file-system path, "" before one was chosen
  bool operator==(const NSendSettings &) const = default;
};

// The side file's record: Exercise, Keying, Input, flags (1 swapped, 2 sidetone),
// the two keys (16-bit), Wpm, Count (16-bit), then the serial device and the text
// file, each as its length (16-bit) and bytes; numbers little-endian.
constexpr const char *SendSettingsTag = "SKEY";
std::string EncodeSendSettings(const NSendSettings &settings);
// The settings of a record; a field that is cut off or out of its range keeps its
// default.
NSendSettings DecodeSendSettings(std::string_view record);
// The settings the side file keeps (the defaults when it keeps none), and keeping them.
NSendSettings LoadSendSettings();
void KeepSendSettings(const NSendSettings &settings);

// The name of a key by its HID usage, as shown on its button (through the catalogue).
std::string KeyName(uint16_t hid);

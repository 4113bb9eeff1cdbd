// One run of the sending practice, apart from its window: the learner's contact
// changes go through the straight key or the paddle keyer to key edges, each edge
// sounds the sidetone at its own time and goes to the decoder, and the run knows
// when the shown text has been sent.
#pragma once

#include "sending/decoder.h"
#include "sending/keyinput.h"
#include "sending/sendsettings.h"

#include <cstdint>
#include <string>

class NSendRun {
public:
  // shown: the text to send ("" when sending freely). unitMicros: the keyer's unit;
  // hintUnitMicros: what the decoder expects before it has measured the sender.
  // sidetoneHz 0: no sidetone.
  NSendRun(const NSendSettings &settings, std::string shown, int64_t unitMicros,
           int64_t hintUnitMicros, uint16_t sidetoneHz);

  // A contact closed or opened at micros. Changes come in order; one stamped before
  // the time the run has already been moved to counts at that time.
  void Contact(int64_t micros, int contact, bool closed);
  // Moves the run to now: the keyer's edges due by then sound and are decoded, and
  // a character or word whose silence is over by then is decoded. True when the
  // decoded text changed.
  bool Advance(int64_t now);
  // When the keyer next changes the key on its own (NPaddleKeyer::Never if it rests).
  int64_t NextChange() const { return Input.NextChange(); }
  // The shown text has been sent: as many characters decoded as it has, and a word
  // gap's silence after the last. Never while sending freely.
  bool Done() const;
  // The run ends at now: a key still down goes up (the sidetone with it) and the
  // character sent last is decoded.
  void Close(int64_t now);
  bool KeyIsDown() const { return KeyDown; }

  const std::string &Shown() const { return ShownText; }
  const std::string &Decoded() const { return Decoder.Text(); }
  const NSendDecoder &Decoding() const { return Decoder; }
  int64_t Unit() const { return UnitMicros; }

private:
  std::string ShownText;
  size_t ShownChars;
  int64_t UnitMicros;
  uint16_t SidetoneHz;
  NSendInput Input;
  NSendDecoder Decoder;
  int64_t Now = 0;
  bool KeyDown = false;
  int64_t LastEdge = 0;
  bool Sent = false; // all of the shown characters decoded and their word closed
};

// The number of characters of a text, blanks not counted.
size_t CharsOf(const std::string &text);

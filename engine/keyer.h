// The keyer: the length of one Morse unit, the state of the character being sounded,
// and the two sources (a string, a NUL-terminated text) that feed it one character at
// a time. Each tick sounds or silences one unit through the platform's speaker.
#pragma once

#include <cstdint>
#include <string>

// Duration of one time unit in microseconds, set by PrepareTiming.
extern uint32_t UnitMicros;
// The character being sounded (a repertoire character or the blank).
extern uint8_t KeyChar;
// Index of the next bit of KeyChar's code to sound; KeyIdle = the character is finished.
extern uint8_t KeyBit;
constexpr uint8_t KeyIdle = 255;
// Silent units counted since the character finished.
extern uint32_t IdleUnits;

// String source.
extern std::string SendString;
extern uint8_t SendPos; // characters taken so far (0 = none)
// Text source: the next character to read, and the characters with a Morse code
// started since SetSendText.
extern const char *SendText;
extern uint16_t SentCount;

// Silent units the sources wait beyond CharPause after a character (ExtraCharUnits)
// and after a blank (ExtraWordUnits): spacing for an effective speed slower than
// CharPause can give. 0 and 0 (always, while the extensions are off) keep the
// keyer's own timing.
extern uint16_t ExtraCharUnits, ExtraWordUnits;
// The silent units after the character last started before the next one may start.
uint32_t PauseUnits();

// Normalises TestText (stored back) and computes UnitMicros so that TestText lasts
// count / Tempo minutes. Tempo outside 5..300 is taken as the nearest bound, so the
// unit is always positive.
void PrepareTiming();
// The unit PrepareTiming gives for a normalised scale text, a speed and a pause.
uint32_t UnitMicrosFor(const std::string &scale, int tempo, int pause);

void StartChar(uint8_t c);
// Sounds or silences one unit.
void KeyTick();

void SetSendString(const std::string &s);
void StringTick();

// p must stay valid (NUL-terminated) while the text is being sent; nullptr is an empty text.
void SetSendText(const char *p);
void TextTick();
// The next character of SendText that NormalizeChar does not skip (normalised); 0 at
// the terminating NUL, where SendText stays, so nothing behind the NUL is ever read.
uint8_t NextTextChar();

// Clears flag and starts a one-shot interval of UnitMicros that sets it non-zero.
void StartUnitWait(volatile uint8_t &flag);

// What the training windows share: their command codes, the random character of
// the chosen set, the refusal of an empty set and the end-of-character clock.
#pragma once

#include "gui/view.h"

#include <cstdint>
#include <string>

// Commands of the training windows' buttons.
constexpr uint16_t cmStart = 0x2001;
constexpr uint16_t cmStop = 0x2002;
constexpr uint16_t cmBrowse = 0x2004;
constexpr uint16_t cmSolutionOK = 0x0101;

// Longest reaction time a statistics answer holds, in clock ticks, and the most
// characters a test record holds.
constexpr int32_t MaxReactionTicks = 32767;
constexpr int MaxTestChars = 32767;

// A character at a uniformly random position of CharSet (one that occurs twice is
// chosen twice as often). CharSet must not be empty.
uint8_t RandomChar();

// A w x h rectangle at a random place on the screen, where every training window opens.
NRect RandomPlace(int16_t w, int16_t h);

// Enables or disables a control and has it repainted.
void SetEnabled(NView *v, bool enabled);

// A run ends by itself, by its stop button or because the window is closed or the
// program ends; only in the first two cases is the run kept.
bool RunAbandoned(const NView *window);

// --- runs that send a text (random groups, text practice) ---
// One unit of the text source in the window's loop; the loop ends once the whole
// text has been sent (one unit after the last pause).
void SendTextUnit(NView *window);
// Stops the sounding run at once: the tone off, the window's loop ended.
void StopTextRun(NView *window);
// After the run's loop: unless the window is closing or the program ending, the
// test (the speed, the characters sent, kind) is appended and the solution window
// opened on it and the text, beside the training window.
void RecordTextRun(NView *window, uint8_t kind, const std::string &text);

// The trainer's settings with their defaults, the named character combinations and
// the directory of the text-file dialog. Everything here is kept in the statistics
// file; the settings pages change the values in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "support/collection.h"

// The speed scale: Tempo counts characters per minute of a text like this one.
extern std::string TestText;
extern int16_t Tempo;     // characters per minute of TestText
extern int16_t CharPause; // pause between characters in Morse units
extern int16_t TonePitch; // Hz
// The characters chosen for training.
extern std::string CharSet;
// Names of the named combinations and their characters: two parallel collections,
// entry i of one belongs to entry i of the other.
extern std::unique_ptr<NCollection> CharSetNames;
extern std::unique_ptr<NCollection> CharSetTexts;
constexpr int CharSetCapacity = 256;
// True when CharSet holds characters; otherwise shows the three-line message that
// asks the user to choose some first and returns false.
bool CharSetChosen();
// Directory in which the text-file dialog starts ("" until it is first used).
extern std::string TextFileDir;

// The ranges the settings dialogs keep.
constexpr int16_t MinTempo = 5, MaxTempo = 300;
constexpr int16_t MinCharPause = 1, MaxCharPause = 10;
constexpr int16_t MinTonePitch = 0, MaxTonePitch = 3000;

// Every setting at its default, UnitMicros computed, the four predefined combinations,
// CharSet = "Alle Zeichen".
void SetDefaultSettings();

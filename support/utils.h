// Small routines used by every subsystem: integers and flag words, the shared
// random generator, random bit sets, paths, byte files, and the fatal-error hook.
#pragma once

#include <cstdint>
#include <string>

// --- errors ---
// Every unit reports an error it cannot handle here. halt = true: the program ends.
using FatalErrorProc = void (*)(const std::string& message, bool halt);
extern FatalErrorProc FatalErrorHook;
// Prints "###" + message (or the generic run-time error text) on standard output;
// with halt the program ends with exit code 1.
void ConsoleFatalError(const std::string& message, bool halt);

// --- integers and flags ---
inline int16_t IMax(int16_t a, int16_t b) { return a > b ? a : b; }
inline int16_t IMin(int16_t a, int16_t b) { return a < b ? a : b; }

// --- the program's one random generator, seeded once at start-up ---
void SeedRandom(uint32_t seed);
// Uniform whole number 0 <= r < bound (0 for bound <= 0).
int32_t RandomBelow(int32_t bound);

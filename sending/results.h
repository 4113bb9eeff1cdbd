// The results of sending runs over time, kept in the side file as one record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sending/timing.h"

// What was sent: free sending (nothing shown) or one of the exercises' texts.
enum class NSendExercise : uint8_t { Free, Characters, Groups, Words, Callsigns, TextFile };
// How it was keyed.
enum class NSendKeying : uint8_t { Straight, IambicA, IambicB, Ultimatic, Bug };

struct NSendResult {
  uint32_t Seconds = 0; // when the run ended, seconds since 1970 (UTC)
  NSendExercise Exercise = NSendExercise::Free;
  NSendKeying Keying = NSendKeying::Straight;
  uint16_t Chars = 0;  // characters shown (or decoded, when sending freely)
  uint16_t Errors = 0; // wrong, missing and extra against the shown text
  uint32_t UnitMicros = 0;
  uint16_t DashDotMillis = 0; // dash/dot ratio x 1000
  // Per element kind (NElementKind order), in tenths of a per cent of the ideal length
  // at the run's speed: the mean's deviation and the spread.
  std::array<int16_t, ElementKinds> Deviation{};
  std::array<int16_t, ElementKinds> Spread{};
  bool operator==(const NSendResult &) const = default;
};

// The result of a run from its counts and timing figures (values beyond a field's
// range kept at its end).
NSendResult MakeSendResult(uint32_t seconds, NSendExercise exercise, NSendKeying keying, int chars,
                           int errors, const NTimingFigures &figures);

// The side file's record of results: entries of 36 bytes, oldest first, numbers
// little-endian: Seconds (4), Exercise (1), Keying (1), Chars (2), Errors (2),
// UnitMicros (4), DashDotMillis (2), Deviation (5 x 2, signed), Spread (5 x 2).
// At most MaxSendResults entries, the oldest dropped first.
constexpr const char *SendResultsTag = "SEND";
constexpr size_t SendResultBytes = 36;
constexpr size_t MaxSendResults = 1000;
// The entries of a record (a cut last entry is left out).
std::vector<NSendResult> DecodeSendResults(std::string_view record);
// The record with result added.
std::string AddSendResult(std::string_view record, const NSendResult &result);

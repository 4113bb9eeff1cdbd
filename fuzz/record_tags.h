// The side file's records in the order the first byte of a records fuzz input
// chooses them (that byte modulo their count).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "app/extras.h"
#include "app/speedpage.h"
#include "course/confusions.h"
#include "course/course.h"
#include "course/recent.h"
#include "engine/bandsettings.h"
#include "sending/results.h"
#include "sending/sendsettings.h"
#include "training/materialchoice.h"

inline constexpr std::array<std::string_view, 10> RecordTags = {
    ExtrasTag,  RecentTag,   CourseTag, DrillTag,       ConfusionTag,
    SpacingTag, MaterialTag, BandTag,   SendResultsTag, SendSettingsTag};

// The index of tag in RecordTags (RecordTags.size() for none).
constexpr size_t RecordIndex(std::string_view tag) {
  size_t i = 0;
  while (i < RecordTags.size() && RecordTags[i] != tag) ++i;
  return i;
}

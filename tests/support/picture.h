// Screens kept for looking at: with ZIRPEL_PICTURES naming a directory, a test saves
// its screen there as name.png; otherwise nothing is written.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless_platform.h"

inline void KeepPicture(NHeadlessPlatform &machine, const std::string &name) {
  if (const char *dir = std::getenv("ZIRPEL_PICTURES")) {
    EXPECT_TRUE(machine.SavePng((std::filesystem::path(dir) / (name + ".png")).string()));
  }
}
